// The game's scene factory: the match, title and mode-select scenes over the
// game's match art; the scenes that set up a match come from their own factory.
#pragma once

#include <memory>

#include "app/team_scene_factory.h"  // the scenes that set up a match

#include "app/match_scene.h"
#include "app/match_world.h"
#include "app/mode_select_scene.h"
#include "app/placeholder_scenes.h"
#include "app/title_scene.h"

namespace qx {

class TGameSceneFactory final : public TSceneFactory {
 public:
  // World gives the match art once its objects exist; Net may be null (offline).
  TGameSceneFactory(const TMenuServices& Services, TMatchWorld& World, TMatchNet* Net = nullptr)
      : services_(Services), world_(World), net_(Net), placeholders_(Services, World) {}

  std::unique_ptr<TGenScene> CreateScene(TSceneNo SceneNo, const TSceneLinks& Links) override {
    TMenuServices services = services_;
    TMatchTextureArt* art = world_.Art();
    if (services.Painter == nullptr) {
      services.Painter = art;
    }
    switch (SceneNo) {
      case scMatch:
        return std::make_unique<TQXScene>(Links, services, art, net_);
      case scTitle:
        return std::make_unique<TQXOPScene>(Links, services, art,
                                            [this] { world_.ShuffleRostersAndAssign(); });
      case scModeSelect:
        return std::make_unique<TQXMSLScene>(Links, services, art);
      default:
        return placeholders_.CreateScene(SceneNo, Links);
    }
  }

 private:
  const TMenuServices services_;
  TMatchWorld& world_;
  TMatchNet* net_;
  TTeamSceneFactory placeholders_;  // the set-up scenes, then placeholders
};

}  // namespace qx

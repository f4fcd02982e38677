// The game's scene factory: the match scene over the game's match art, and
// placeholders for the screens whose own code is not in the game yet.
#pragma once

#include <memory>

#include "app/team_scene_factory.h"  // the scenes that set up a match

#include "app/match_scene.h"
#include "app/match_world.h"
#include "app/placeholder_scenes.h"

namespace qx {

class TGameSceneFactory final : public TSceneFactory {
 public:
  // World gives the match art once its objects exist; Net may be null (offline).
  TGameSceneFactory(const TMenuServices& Services, TMatchWorld& World, TMatchNet* Net = nullptr)
      : services_(Services), world_(World), net_(Net), placeholders_(Services, World) {}

  std::unique_ptr<TGenScene> CreateScene(TSceneNo SceneNo, const TSceneLinks& Links) override {
    if (SceneNo != scMatch) {
      return placeholders_.CreateScene(SceneNo, Links);
    }
    TMenuServices services = services_;
    TMatchTextureArt* art = world_.Art();
    if (services.Painter == nullptr) {
      services.Painter = art;
    }
    return std::make_unique<TQXScene>(Links, services, art, net_);
  }

 private:
  const TMenuServices services_;
  TMatchWorld& world_;
  TMatchNet* net_;
  TTeamSceneFactory placeholders_;  // the set-up scenes, then placeholders
};

}  // namespace qx

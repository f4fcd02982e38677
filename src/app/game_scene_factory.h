// The game's scene factory: the match scene over the game's match art, and
// placeholders for the screens whose own code is not in the game yet.
#pragma once

#include <memory>

#include "app/match_scene.h"
#include "app/match_world.h"
#include "app/option_scene.h"
#include "app/placeholder_scenes.h"
#include "app/pos_select_scene.h"
#include "app/roster_art.h"
#include "app/team_select_scene.h"
#include "app/versus_scene.h"

namespace qx {

class TGameSceneFactory final : public TSceneFactory {
 public:
  // World gives the match art once its objects exist; Net may be null (offline).
  TGameSceneFactory(const TMenuServices& Services, TMatchWorld& World, TMatchNet* Net = nullptr)
      : services_(Services), world_(World), net_(Net), placeholders_(Services) {}

  std::unique_ptr<TGenScene> CreateScene(TSceneNo SceneNo, const TSceneLinks& Links) override {
    if (auto team_scene = CreateTeamScene(SceneNo, Links)) {
      return team_scene;
    }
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
  // The team select, the versus card, the position select and the options, over the match
  // art's text and the rosters' pictures; null for the other numbers.
  std::unique_ptr<TGenScene> CreateTeamScene(TSceneNo SceneNo, const TSceneLinks& Links) {
    if (SceneNo < scVersus || SceneNo > scOption) {
      return nullptr;
    }
    TMenuServices services = services_;
    if (services.Painter == nullptr) {
      services.Painter = world_.Art();
    }
    TMatchTextureSet* tex = world_.Textures();
    if (roster_ == nullptr && tex != nullptr && world_.Drawer() != nullptr &&
        world_.AllObTx() != nullptr) {
      roster_ = std::make_unique<TRosterArt>(*world_.Drawer(), tex->Shared, tex->Chars,
                                             *world_.AllObTx());
    }
    if (services.Roster == nullptr) {
      services.Roster = roster_.get();
    }
    switch (SceneNo) {
      case scVersus:
        return std::make_unique<TQXVSScene>(Links, services);
      case scTeamSelect:
        return std::make_unique<TQXTSLScene>(Links, services);
      case scPosSelect:
        return std::make_unique<TQXPSLScene>(Links, services);
      default:
        return std::make_unique<TQXOptionScene>(Links, services);
    }
  }

  std::unique_ptr<TRosterArt> roster_;
  const TMenuServices services_;
  TMatchWorld& world_;
  TMatchNet* net_;
  TPlaceholderSceneFactory placeholders_;
};

}  // namespace qx

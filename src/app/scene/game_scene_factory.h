// The game's scene factory: the match, title, mode-select and connection scenes over
// the game's match art; the scenes that set up a match come from their own factory.
#pragma once

#include <memory>

#include "app/scene/team_scene_factory.h"  // the scenes that set up a match

#include "app/net/room_net.h"
#include "app/scene/scene_factory.h"
#include "app/scenes/connect/login_scene.h"
#include "app/scenes/connect/logout_scene.h"
#include "app/scenes/match/match_scene.h"
#include "app/scenes/match/match_world.h"
#include "app/scenes/mode_select/mode_select_scene.h"
#include "app/scenes/title/title_scene.h"

namespace qx {

class TGameSceneFactory final : public TSceneFactory {
 public:
  // World gives the match art once its objects exist; Net, the network object, may be null
  // (the scenes are then never in a room).
  TGameSceneFactory(const TMenuServices& services, TMatchWorld& world, TPeerNet* net = nullptr)
      : services_(services), world_(world), net_(net), set_up_scenes_(services, world) {}

  std::unique_ptr<TGenScene> CreateScene(TSceneNo scene_no, const TSceneLinks& links) override {
    TMenuServices services = services_;
    TMatchTextureArt* art = world_.Art();
    if (services.Painter == nullptr) {
      services.Painter = art;
    }
    switch (scene_no) {
      case scMatch:
        return std::make_unique<TQXScene>(links, services, art, net_);
      case scTitle:
        return std::make_unique<TQXOPScene>(links, services, art,
                                            [this] { world_.ShuffleRostersAndAssign(); });
      case scModeSelect:
        return std::make_unique<TQXMSLScene>(links, services, art, net_);
      case scLogin:
        return std::make_unique<TQXLoginScene>(links, services);
      case scLogout:
        return std::make_unique<TQXLogoutScene>(links, services, net_);
      default:
        return set_up_scenes_.CreateScene(scene_no, links);
    }
  }

 private:
  const TMenuServices services_;
  TMatchWorld& world_;
  TPeerNet* net_;
  TTeamSceneFactory set_up_scenes_;  // the scenes that set up a match
};

}  // namespace qx

// The scenes that set up a match (team select, versus card, position select,
// options) over the match world's text and roster pictures.
#pragma once

#include <memory>

#include "app/scene/scene_factory.h"
#include "app/scenes/match/match_world.h"
#include "app/scenes/options/font_glyphs.h"
#include "app/scenes/options/option_scene.h"
#include "app/scenes/pos_select/pos_select_scene.h"
#include "app/scenes/team_screens/roster_art.h"
#include "app/scenes/team_select/team_select_scene.h"
#include "app/scenes/versus/versus_scene.h"

namespace qx {

class TTeamSceneFactory final : public TSceneFactory {
 public:
  // World gives the pictures once its objects exist.
  TTeamSceneFactory(const TMenuServices& services, TMatchWorld& world)
      : services_(services), world_(world) {}

  // Null for a number that is none of these scenes'.
  std::unique_ptr<TGenScene> CreateScene(TSceneNo scene_no, const TSceneLinks& links) override {
    if (scene_no < scVersus || scene_no > scOption) {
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
    if (glyphs_ == nullptr && tex != nullptr) {
      glyphs_ = std::make_unique<TFontGlyphs>(tex->Font);
    }
    if (services.Glyphs == nullptr) {
      services.Glyphs = glyphs_.get();
    }
    switch (scene_no) {
      case scVersus:
        return std::make_unique<TQXVSScene>(links, services);
      case scTeamSelect:
        return std::make_unique<TQXTSLScene>(links, services);
      case scPosSelect:
        return std::make_unique<TQXPSLScene>(links, services);
      default:
        return std::make_unique<TQXOptionScene>(links, services);
    }
  }

 private:
  const TMenuServices services_;
  TMatchWorld& world_;
  std::unique_ptr<TRosterArt> roster_;   // made with the first of these scenes
  std::unique_ptr<TFontGlyphs> glyphs_;  // likewise
};

}  // namespace qx

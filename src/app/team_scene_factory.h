// The scenes that set up a match (team select, versus card, position select,
// options) over the match world's text and roster pictures; every other
// number gets a placeholder.
#pragma once

#include <memory>

#include "app/font_glyphs.h"
#include "app/match_world.h"
#include "app/option_scene.h"
#include "app/placeholder_scenes.h"
#include "app/pos_select_scene.h"
#include "app/roster_art.h"
#include "app/team_select_scene.h"
#include "app/versus_scene.h"

namespace qx {

class TTeamSceneFactory final : public TSceneFactory {
 public:
  // World gives the pictures once its objects exist.
  TTeamSceneFactory(const TMenuServices& Services, TMatchWorld& World)
      : services_(Services), world_(World), placeholders_(Services) {}

  std::unique_ptr<TGenScene> CreateScene(TSceneNo SceneNo, const TSceneLinks& Links) override {
    if (SceneNo < scVersus || SceneNo > scOption) {
      return placeholders_.CreateScene(SceneNo, Links);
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

 private:
  const TMenuServices services_;
  TMatchWorld& world_;
  std::unique_ptr<TRosterArt> roster_;   // made with the first of these scenes
  std::unique_ptr<TFontGlyphs> glyphs_;  // likewise
  TPlaceholderSceneFactory placeholders_;
};

}  // namespace qx

// The match's pictures from the game's texture sets: the character drawer's
// textures, the court, the title picture, faces, life gauges, text and the
// floating numbers, as the match scene asks for them.
#pragma once

#include "app/scene/menu_services.h"
#include "app/scenes/match/match_scene.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/bg_ctrl_vek.h"
#include "graphics/font_draw.h"
#include "match/all_ob_tx.h"
#include "match/char_draw.h"

namespace qx {

class TGlobal;
class TGrpData;
class TAlpha32VEK;
class TAllObTx;
class TSceneData;

// The character texture set as the roster registers its characters with it.
class TCharFaceLoader final : public TCharFaceSink {
 public:
  explicit TCharFaceLoader(TALLtxChar& chars) : chars_(chars) {}
  // Row arguments as the roster passes them: A, the row set E, rows 2, 1 and 3, F, the face.
  void LoadAllFace(int32_t team, int32_t member, int32_t a, int32_t row_set, int32_t row2,
                   int32_t row1, int32_t row3, int32_t f, int32_t face) override;
  void SwapChars(int32_t index_a, int32_t index_b) override;

 private:
  TALLtxChar& chars_;
};

// Before every match: forgets the cached bodies, loads each side's seven players (colours from
// their roster records, face from their player objects) and the court of the match.
void ReloadMatchTextures(TALLtxChar& chars, TAllTx& shared, TAllObTx& block,
                         const TSceneData& scene);

class TMatchTextureArt final : public TCharTextures, public TMatchSceneArt, public TMenuPainter {
 public:
  // None is owned; Bg and Font may be null (no court, no text or numbers).
  TMatchTextureArt(TAlpha32VEK& drawer, TAllTx& shared, TALLtxChar& chars, TBGCtrlVEK* bg,
                   TFontDraw* font);

  // TCharTextures
  const TALTexture* MatchFace(int32_t side, int32_t member) const override;
  const TALTexture* BodyFor(int32_t side, int32_t member) const override;
  const TALTexture* SingleBody() const override;
  const TALTexture* SingleFace() const override;
  const TALTexture* Item() const override;

  // TMatchSceneArt
  const TCharTextures* CharTextures() const override { return this; }
  void DrawCourt(int32_t court) override;
  void DrawTitlePicture(bool english) override;
  void DrawFace(int32_t side, int32_t position, int32_t x, int32_t y) override;
  void DrawJaw(int32_t side, int32_t position, int32_t x, int32_t y) override;
  void DrawLifeGauge(int32_t x, int32_t y, int32_t width) override;
  void ClearNumbers() override;
  void StepNumbers() override;
  void DrawNumbers() override;

  // TMenuPainter
  void DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text,
                int32_t colour_variant) override;
  void DrawNumber(int32_t x, int32_t y, int32_t layer, int32_t value,
                  int32_t colour_variant) override;
  void DrawCursor(int32_t x, int32_t y, int32_t layer) override;
  int32_t BandWidth(int32_t style) const override;
  void DrawBand(int32_t style, int32_t x, int32_t y, int32_t layer) override;
  void DrawItem(const sheet::Place& piece, int32_t x, int32_t y, int32_t layer) override;

 private:
  TAlpha32VEK& drawer_;
  TAllTx& shared_;
  TALLtxChar& chars_;
  TBGCtrlVEK* bg_;
  TFontDraw* font_;
};

// The texture sets a drawn match needs, built together as the game's start-up builds them:
// the shared set (loaded at once), the court background, the character set, the font and
// the match art over them.
struct TMatchTextureSet {
  TMatchTextureSet(TAlpha32VEK& drawer, TGlobal& glb, TGrpData* grp);
  // The jaw sheets, then every roster character's face and colours registered.
  void LoadJawsAndAssign(const TAllObTx& block);

  TAllTx Shared;
  TBGCtrlVEK Bg;
  TALLtxChar Chars;
  TFontDraw Font;
  TMatchTextureArt Art;
};

}  // namespace qx

// The match's pictures from the game's texture sets: the character drawer's
// textures, the court, the title picture, faces, life gauges, text and the
// floating numbers, as the match scene asks for them.
#pragma once

#include "app/match_scene.h"
#include "app/menu_services.h"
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
  explicit TCharFaceLoader(TALLtxChar& Chars) : chars_(Chars) {}
  // Row arguments as the roster passes them: A, the row set E, rows 2, 1 and 3, F, the face.
  void LoadAllFace(int32_t Team, int32_t Member, int32_t A, int32_t RowSet, int32_t Row2,
                   int32_t Row1, int32_t Row3, int32_t F, int32_t Face) override;
  void SwapChars(int32_t IndexA, int32_t IndexB) override;

 private:
  TALLtxChar& chars_;
};

// Before every match: forgets the cached bodies, loads each side's seven players (colours from
// their roster records, face from their player objects) and the court of the match.
void ReloadMatchTextures(TALLtxChar& Chars, TAllTx& Shared, TAllObTx& Block,
                         const TSceneData& Scene);

class TMatchTextureArt final : public TCharTextures, public TMatchSceneArt, public TMenuPainter {
 public:
  // None is owned; Bg and Font may be null (no court, no text or numbers).
  TMatchTextureArt(TAlpha32VEK& Drawer, TAllTx& Shared, TALLtxChar& Chars, TBGCtrlVEK* Bg,
                   TFontDraw* Font);

  // TCharTextures
  const TALTexture* MatchFace(int32_t Side, int32_t Member) const override;
  const TALTexture* BodyFor(int32_t Side, int32_t Member) const override;
  const TALTexture* SingleBody() const override;
  const TALTexture* SingleFace() const override;
  const TALTexture* Item() const override;

  // TMatchSceneArt
  const TCharTextures* CharTextures() const override { return this; }
  void DrawCourt(int32_t Court) override;
  void DrawTitlePicture(bool English) override;
  void DrawFace(int32_t Side, int32_t Position, int32_t X, int32_t Y) override;
  void DrawJaw(int32_t Side, int32_t Position, int32_t X, int32_t Y) override;
  void DrawLifeGauge(int32_t X, int32_t Y, int32_t Width) override;
  void ClearNumbers() override;
  void StepNumbers() override;
  void DrawNumbers() override;

  // TMenuPainter
  void DrawText(int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                int32_t ColourVariant) override;
  void DrawNumber(int32_t X, int32_t Y, int32_t Layer, int32_t Value,
                  int32_t ColourVariant) override;
  void DrawCursor(int32_t X, int32_t Y, int32_t Layer) override;
  int32_t BandWidth(int32_t Style) const override;
  void DrawBand(int32_t Style, int32_t X, int32_t Y, int32_t Layer) override;
  void DrawItem(const sheet::Place& Piece, int32_t X, int32_t Y, int32_t Layer) override;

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
  TMatchTextureSet(TAlpha32VEK& Drawer, TGlobal& Glb, TGrpData* Grp);
  // The jaw sheets, then every roster character's face and colours registered.
  void LoadJawsAndAssign(const TAllObTx& Block);

  TAllTx Shared;
  TBGCtrlVEK Bg;
  TALLtxChar Chars;
  TFontDraw Font;
  TMatchTextureArt Art;
};

}  // namespace qx

/*
 * Adapts the character and shared texture sets to the interfaces that the match and the menus draw
 * through. TMatchTextureArt answers TCharTextures, TMatchSceneArt and TMenuPainter calls by
 * drawing pieces of those sets through one drawer. TCharFaceLoader passes the roster's face
 * registrations on to the character set, and ReloadMatchTextures refills the per-match bodies and
 * the court. TMatchTextureSet owns all of these; its members are built in declaration order, so
 * Shared exists before Bg and Chars, and Art, built last, refers to the others.
 */
#include "app/scenes/match/match_art.h"

#include "data/scene_data.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/alpha32_vek.h"
#include "graphics/bg_ctrl_vek.h"
#include "graphics/font_draw.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/char_draw.h"

namespace qx {

namespace {

constexpr int32_t kBands = 3;

// Guards the per-side, per-member array lookups below; an input out of range gives null or no
// drawing.
bool InMatch(int32_t side, int32_t member) {
  return side >= 0 && side <= 1 && member >= 0 && member < kCharMembers;
}

}  // namespace

void TCharFaceLoader::LoadAllFace(int32_t team, int32_t member, int32_t a, int32_t row_set,
                                  int32_t row2, int32_t row1, int32_t row3, int32_t f,
                                  int32_t face) {
  chars_.LoadRosterFace(team, member, a, row_set, row2, row1, row3, f, face);
}

void TCharFaceLoader::SwapChars(int32_t, int32_t) {
  // The roster is shuffled while it loads, before any character is registered here: the
  // registration that follows already sees every character at its new place.
}

void ReloadMatchTextures(TALLtxChar& chars, TAllTx& shared, TAllObTx& block,
                         const TSceneData& scene) {
  const TQXSceneSettings& s = scene.Settings;
  // Clearing first means each slot below is filled for this match alone.
  chars.ResetBodySlots();
  // Settings from a file or a peer are kept inside the roster.
  const auto team_of = [&s](int side) { return s.Team[side] < kRosterTeams ? s.Team[side] : 0; };
  // A team that meets itself: side 1 wears the away kit, so the sides are told apart.
  const bool mirror = team_of(0) == team_of(1);
  for (int side = 0; side < 2; ++side) {
    const int32_t team = team_of(side);
    for (int pos = 0; pos < kCharMembers; ++pos) {
      const int32_t order = s.MemberOfSlot[side][pos];
      // An out-of-range order falls back to member 0 instead of indexing past the side's records.
      const int32_t m = (order >= 0 && order < kSideMembers) ? order : 0;
      const TQXCharRec& c = block.ActiveChar(side, team, m);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&c);
      // The face comes from the player object when the block has one, and otherwise from the
      // roster record.
      const int32_t face = block.AllObj != nullptr ? block.AllObj->Player(side, pos).Face : c.Face;
      chars.LoadMatchMember(side, pos, face, team, m,
                            std::span<const uint8_t>(bytes + 128, sizeof(TQXCharRec) - 128),
                            mirror && side == 1);
    }
  }
  // Court numbers outside 0..4 load court 0.
  shared.LoadCourt((s.Court >= 0 && s.Court <= 4) ? s.Court : 0);
}

TMatchTextureArt::TMatchTextureArt(TAlpha32VEK& drawer, TAllTx& shared, TALLtxChar& chars,
                                   TBGCtrlVEK* bg, TFontDraw* font)
    : drawer_(drawer), shared_(shared), chars_(chars), bg_(bg), font_(font) {}

const TALTexture* TMatchTextureArt::MatchFace(int32_t side, int32_t member) const {
  // Points into the set's own array; BodyFor instead returns the stored pointer, which may itself
  // be null.
  return InMatch(side, member) ? &chars_.MatchFaces[side][member] : nullptr;
}

const TALTexture* TMatchTextureArt::BodyFor(int32_t side, int32_t member) const {
  return InMatch(side, member) ? chars_.BodyFor[side][member] : nullptr;
}

const TALTexture* TMatchTextureArt::SingleBody() const {
  return &chars_.SingleBody;
}

const TALTexture* TMatchTextureArt::SingleFace() const {
  return &chars_.SingleFace;
}

const TALTexture* TMatchTextureArt::Item() const {
  return &shared_.Item;
}

void TMatchTextureArt::DrawCourt(int32_t) {
  // The court texture of the coming match is loaded before it starts.
  if (bg_ != nullptr) {
    bg_->Draw();
  }
}

void TMatchTextureArt::DrawTitlePicture(bool english) {
  drawer_.DrawWhole(english ? shared_.Ope : shared_.Op, 12, 255, kWhite, 0);
}

void TMatchTextureArt::DrawFace(int32_t side, int32_t position, int32_t x, int32_t y) {
  if (const TALTexture* face = MatchFace(side, position)) {
    drawer_.DrawAt(*face, 0, 0, 16, 10, x, y, kHudLayer, 255, kWhite, 0, 0, 0);
  }
}

void TMatchTextureArt::DrawJaw(int32_t side, int32_t position, int32_t x, int32_t y) {
  // The jaw under the face, in the colouring of the position.
  const int32_t colouring = (side * 4 + position) % 16;
  if (InMatch(side, position)) {
    const sheet::Place& jaw = sheet::kJawPiece;
    drawer_.DrawAt(chars_.Jaws[static_cast<size_t>(colouring)], jaw.X, jaw.Y, jaw.W, jaw.H, x, y,
                   kHudLayer, 255, kWhite, 0, 0, 0);
  }
}

void TMatchTextureArt::DrawLifeGauge(int32_t x, int32_t y, int32_t width) {
  // The gauge strip sits on the shared item sheet, beside the menu cursor.
  const sheet::Place& gauge = sheet::kLifeGauge;
  // The width argument replaces the piece's own width, so the strip is drawn cut to that width.
  drawer_.DrawAt(shared_.Item, gauge.X, gauge.Y, width, gauge.H, x, y, kHudLayer, 255, kWhite, 0, 0,
                 0);
}

void TMatchTextureArt::ClearNumbers() {
  if (font_ != nullptr) {
    font_->ClearNumbers();
  }
}

void TMatchTextureArt::StepNumbers() {
  if (font_ != nullptr) {
    font_->StepNumbers();
  }
}

void TMatchTextureArt::DrawNumbers() {
  if (font_ != nullptr) {
    font_->DrawNumbers(0, 0);
  }
}

void TMatchTextureArt::DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text,
                                int32_t colour_variant) {
  if (font_ != nullptr) {
    // colour_variant is narrowed to uint8_t, so only values 0..255 pass through unchanged.
    font_->DrawText(x, y, layer, text, static_cast<uint8_t>(colour_variant), false, 255, kWhite);
  }
}

void TMatchTextureArt::DrawNumber(int32_t x, int32_t y, int32_t layer, int32_t value,
                                  int32_t colour_variant) {
  if (font_ != nullptr) {
    font_->DrawNumber(x, y, layer, value, 0, static_cast<uint8_t>(colour_variant), false, 255,
                      kWhite);
  }
}

TMatchTextureSet::TMatchTextureSet(TAlpha32VEK& drawer, TGlobal& glb, TGrpData* grp)
    : Shared(drawer, glb),
      Bg(drawer, Shared),
      Chars(drawer, glb, grp),
      Font(drawer, "data\\"),
      Art(drawer, Shared, Chars, &Bg, &Font) {}

void TMatchTextureSet::LoadJawsAndAssign(const TAllObTx& block) {
  // The jaws load before the assignment, and the loader is local to this call, so a reference kept
  // by the block past the call would dangle.
  Chars.LoadJaws();
  TCharFaceLoader faces(Chars);
  block.AssignCharTextures(faces);
}

void TMatchTextureArt::DrawCursor(int32_t x, int32_t y, int32_t layer) {
  DrawItem(sheet::kMenuCursor, x, y, layer);
}

// The menu bands are the three background sheets, one per connection kind.
int32_t TMatchTextureArt::BandWidth(int32_t style) const {
  // An unknown style has width 0, and DrawBand draws nothing for it.
  return (style >= 0 && style < kBands) ? shared_.BG[static_cast<size_t>(style)].ImageWidth : 0;
}

void TMatchTextureArt::DrawBand(int32_t style, int32_t x, int32_t y, int32_t layer) {
  if (style < 0 || style >= kBands) {
    return;
  }
  const TALTexture& band = shared_.BG[static_cast<size_t>(style)];
  // The whole sheet is drawn at full alpha with a white tint.
  drawer_.DrawAt(band, 0, 0, band.ImageWidth, band.ImageHeight, x, y, layer, 255, kWhite, 0, 0, 0);
}

void TMatchTextureArt::DrawItem(const sheet::Place& piece, int32_t x, int32_t y, int32_t layer) {
  // The piece is a rectangle of the shared item sheet; DrawCursor also draws through here.
  drawer_.DrawAt(shared_.Item, piece.X, piece.Y, piece.W, piece.H, x, y, layer, 255, kWhite, 0, 0,
                 0);
}

}  // namespace qx

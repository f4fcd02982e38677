/*
 * Loads and draws the match's textures. ReloadMatchTextures refills the character set for both
 * sides' slots and then the court from the scene settings, clamping indexes read from them.
 * TMatchTextureSet builds the shared sheets, background, character textures and font together. Its
 * TMatchTextureArt draws from these, giving no texture for an out-of-range side or member and
 * skipping font calls when no font was given. TCharFaceLoader lets the object block push roster
 * faces into the character set during LoadJawsAndAssign.
 */
#include "app/match_art.h"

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

// Valid indexes: side 0 or 1, member 0 up to kCharMembers - 1.
bool InMatch(int32_t side, int32_t member) {
  return side >= 0 && side <= 1 && member >= 0 && member < kCharMembers;
}

}  // namespace

void TCharFaceLoader::LoadAllFace(int32_t Team, int32_t Member, int32_t A, int32_t RowSet,
                                  int32_t Row2, int32_t Row1, int32_t Row3, int32_t F,
                                  int32_t Face) {
  chars_.LoadRosterFace(Team, Member, A, RowSet, Row2, Row1, Row3, F, Face);
}

void TCharFaceLoader::SwapChars(int32_t, int32_t) {
  // The roster is shuffled while it loads, before any character is registered here: the
  // registration that follows already sees every character at its new place.
}

void ReloadMatchTextures(TALLtxChar& Chars, TAllTx& Shared, TAllObTx& Block,
                         const TSceneData& Scene) {
  const TQXSceneSettings& s = Scene.Settings;
  Chars.ResetBodySlots();
  for (int side = 0; side < 2; ++side) {
    // Settings from a file or a peer are kept inside the roster.
    const int32_t team = s.Team[side] < kRosterTeams ? s.Team[side] : 0;
    for (int pos = 0; pos < kCharMembers; ++pos) {
      const int32_t order = s.MemberOfSlot[side][pos];
      // Slot orders outside 0..6 fall back to member 0; an order of 9, for example, loads member
      // 0.
      const int32_t m = (order >= 0 && order <= 6) ? order : 0;
      const TQXCharRec& c = Block.ActiveChar(side, team, m);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&c);
      // The face comes from the match's player object when AllObj exists, else from the character
      // record.
      const int32_t face = Block.AllObj != nullptr ? Block.AllObj->Player(side, pos).Face : c.Face;
      // Only the record's bytes after its first 128 are passed on.
      Chars.LoadMatchMember(side, pos, face, team, m,
                            std::span<const uint8_t>(bytes + 128, sizeof(TQXCharRec) - 128));
    }
  }
  // A court outside 0..4 loads court 0.
  Shared.LoadCourt((s.Court >= 0 && s.Court <= 4) ? s.Court : 0);
}

TMatchTextureArt::TMatchTextureArt(TAlpha32VEK& Drawer, TAllTx& Shared, TALLtxChar& Chars,
                                   TBGCtrlVEK* Bg, TFontDraw* Font)
    : drawer_(Drawer), shared_(Shared), chars_(Chars), bg_(Bg), font_(Font) {}

const TALTexture* TMatchTextureArt::MatchFace(int32_t Side, int32_t Member) const {
  // Returns the address of the stored face, or null for an index outside the match.
  return InMatch(Side, Member) ? &chars_.MatchFaces[Side][Member] : nullptr;
}

const TALTexture* TMatchTextureArt::BodyFor(int32_t Side, int32_t Member) const {
  // Unlike MatchFace, this returns the stored pointer itself, and null for a bad index.
  return InMatch(Side, Member) ? chars_.BodyFor[Side][Member] : nullptr;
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

void TMatchTextureArt::DrawTitlePicture(bool English) {
  drawer_.DrawWhole(English ? shared_.Ope : shared_.Op, 12, 255, kWhite, 0);
}

void TMatchTextureArt::DrawFace(int32_t Side, int32_t Position, int32_t X, int32_t Y) {
  if (const TALTexture* face = MatchFace(Side, Position)) {
    // Draws the 16 by 10 region at the face texture's origin; a bad index draws nothing.
    drawer_.DrawAt(*face, 0, 0, 16, 10, X, Y, kHudLayer, 255, kWhite, 0, 0, 0);
  }
}

void TMatchTextureArt::DrawJaw(int32_t Side, int32_t Position, int32_t X, int32_t Y) {
  // The jaw under the face, in the colouring of the position.
  const int32_t colouring = (Side * 4 + Position) % 16;
  if (InMatch(Side, Position)) {
    const sheet::Place& jaw = sheet::kJawPiece;
    drawer_.DrawAt(chars_.Jaws[static_cast<size_t>(colouring)], jaw.X, jaw.Y, jaw.W, jaw.H, X, Y,
                   kHudLayer, 255, kWhite, 0, 0, 0);
  }
}

void TMatchTextureArt::DrawLifeGauge(int32_t X, int32_t Y, int32_t Width) {
  // The gauge strip sits on the shared item sheet, beside the menu cursor.
  const sheet::Place& gauge = sheet::kLifeGauge;
  // The width comes from the caller, so the gauge can be drawn shorter than its sheet piece; the
  // source origin and height come from the sheet place.
  drawer_.DrawAt(shared_.Item, gauge.X, gauge.Y, Width, gauge.H, X, Y, kHudLayer, 255, kWhite, 0, 0,
                 0);
}

void TMatchTextureArt::ClearNumbers() {
  // Each font call is skipped when the art was built without a font.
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

void TMatchTextureArt::DrawText(int32_t X, int32_t Y, int32_t Layer, std::string_view Text,
                                int32_t ColourVariant) {
  if (font_ != nullptr) {
    font_->DrawText(X, Y, Layer, Text, static_cast<uint8_t>(ColourVariant), false, 255, kWhite);
  }
}

void TMatchTextureArt::DrawNumber(int32_t X, int32_t Y, int32_t Layer, int32_t Value,
                                  int32_t ColourVariant) {
  if (font_ != nullptr) {
    font_->DrawNumber(X, Y, Layer, Value, 0, static_cast<uint8_t>(ColourVariant), false, 255,
                      kWhite);
  }
}

// Bg takes Shared, and Art takes Shared, Chars, Bg and Font, so those members must be constructed
// before the ones that refer to them.
TMatchTextureSet::TMatchTextureSet(TAlpha32VEK& Drawer, TGlobal& Glb, TGrpData* Grp)
    : Shared(Drawer, Glb),
      Bg(Drawer, Shared),
      Chars(Drawer, Glb, Grp),
      Font(Drawer, "data\\"),
      Art(Drawer, Shared, Chars, &Bg, &Font) {}

void TMatchTextureSet::LoadJawsAndAssign(const TAllObTx& Block) {
  // Jaws are loaded before the block assigns the character textures through the face loader.
  Chars.LoadJaws();
  TCharFaceLoader faces(Chars);
  Block.AssignCharTextures(faces);
}

void TMatchTextureArt::DrawCursor(int32_t X, int32_t Y, int32_t Layer) {
  DrawItem(sheet::kMenuCursor, X, Y, Layer);
}

// The menu bands are the three background sheets, one per connection kind.
int32_t TMatchTextureArt::BandWidth(int32_t Style) const {
  // A style outside 0..2 reports width 0.
  return (Style >= 0 && Style < kBands) ? shared_.BG[static_cast<size_t>(Style)].ImageWidth : 0;
}

void TMatchTextureArt::DrawBand(int32_t Style, int32_t X, int32_t Y, int32_t Layer) {
  // A style outside 0..2 draws nothing.
  if (Style < 0 || Style >= kBands) {
    return;
  }
  const TALTexture& band = shared_.BG[static_cast<size_t>(Style)];
  // Draws the whole sheet at its own size.
  drawer_.DrawAt(band, 0, 0, band.ImageWidth, band.ImageHeight, X, Y, Layer, 255, kWhite, 0, 0, 0);
}

void TMatchTextureArt::DrawItem(const sheet::Place& Piece, int32_t X, int32_t Y, int32_t Layer) {
  // Cuts the piece from the shared item sheet at the place's own size.
  drawer_.DrawAt(shared_.Item, Piece.X, Piece.Y, Piece.W, Piece.H, X, Y, Layer, 255, kWhite, 0, 0,
                 0);
}

}  // namespace qx

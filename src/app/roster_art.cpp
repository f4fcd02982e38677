/*
 * Implements the roster view over the match-state block and the character textures. Ability, Name,
 * DrawHead and DrawBody first check side 0..1, team and member against the roster bounds, and
 * outside them answer null or empty or draw nothing. ShotName checks the shot number against the
 * shot table instead. Names come from the active character record's two 8-byte fields through the
 * kana converters. All pictures go through the one sprite drawer, with side 1 mirrored.
 */
#include "app/roster_art.h"

#include <cstring>
#include <span>

#include "data/urnq_lib.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/alpha32_vek.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"

namespace qx {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kFirstShot = 2;  // shot numbers 0 and 1 are "none"; n stands for record n - 2
// Face modulo this picks the jaw texture, e.g. Face 35 gives colouring 3.
constexpr int32_t kJawColourings = 16;
constexpr int32_t kEnglishNameLast = 5;
constexpr int32_t kJapaneseNameLast = 7;

// Every upper bound is exclusive: side 2, team kRosterTeams or member kRosterMembers already
// fails.
bool InRoster(int32_t Side, int32_t Team, int32_t Member) {
  return Side >= 0 && Side <= 1 && Team >= 0 && Team < kRosterTeams && Member >= 0 &&
         Member < kRosterMembers;
}

// The bytes of a text field up to its first NUL, never past the field.
std::string FieldText(const char* Field, size_t Size) {
  // memchr reads at most Size bytes, so an 8-byte field "AB\0..." gives "AB" and one with no NUL
  // gives all 8 bytes.
  const void* nul = std::memchr(Field, 0, Size);
  return std::string(
      Field, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - Field) : Size);
}

}  // namespace

TRosterArt::TRosterArt(TAlpha32VEK& Drawer, TAllTx& Shared, TALLtxChar& Chars, TAllObTx& Block)
    : drawer_(Drawer), shared_(Shared), chars_(Chars), block_(Block) {}

const TQXCharAbility* TRosterArt::Ability(int32_t Side, int32_t Team, int32_t Member) const {
  // The pointer points into the match-state block, so it stays valid only as long as that block
  // does.
  return InRoster(Side, Team, Member) ? &block_.ActiveAbility(Side, Team, Member) : nullptr;
}

std::string TRosterArt::Name(int32_t Side, int32_t Team, int32_t Member, bool English) const {
  if (!InRoster(Side, Team, Member)) {
    return {};
  }
  const TQXCharRec& c = block_.ActiveChar(Side, Team, Member);
  // Both spans view 8 bytes of the record; English pairs the Unread8 bytes (passed first) with
  // Name, Japanese reads Name alone.
  const std::span<const uint8_t, 8> first(c.Name, 8);
  const std::span<const uint8_t, 8> second(c.Unread8, 8);
  return English ? KanaCodePairToName(second, first, kEnglishNameLast)
                 : KanaCodeToName(first, kJapaneseNameLast);
}

std::string TRosterArt::ShotName(int32_t Shot, bool English) const {
  // Shots 0 and 1 and any number at or past kFirstShot + kShotRecCount answer empty.
  if (Shot < kFirstShot || Shot - kFirstShot >= kShotRecCount) {
    return {};
  }
  const TQXShotRec& rec = block_.ShotTable[Shot - kFirstShot];
  // Never past the field, whatever the table holds.
  return English ? FieldText(rec.Name2, sizeof(rec.Name2)) : FieldText(rec.Name, sizeof(rec.Name));
}

void TRosterArt::DrawHead(int32_t Side, int32_t Team, int32_t Member, int32_t X, int32_t Y,
                          int32_t Layer, bool WithJaw) {
  if (!InRoster(Side, Team, Member)) {
    return;
  }
  // Side 1 faces the other way, so its face and jaw are drawn with mirror 1.
  const uint8_t mirror = Side == 1 ? 1 : 0;
  // The face is the 16 x 10 cell at the texture's origin, drawn at full alpha with a white tint.
  drawer_.DrawAt(chars_.AllFaces[Team][Member], 0, 0, 16, 10, X, Y, Layer, 255, kWhite, 0, mirror,
                 0);
  if (WithJaw) {
    const sheet::Place& jaw = sheet::kJawPiece;
    const int32_t colouring = block_.ActiveChar(Side, Team, Member).Face % kJawColourings;
    // The jaw goes 3 pixels right and 10 down, directly under the 10-pixel-high face.
    drawer_.DrawAt(chars_.Jaws[static_cast<size_t>(colouring)], jaw.X, jaw.Y, jaw.W, jaw.H, X + 3,
                   Y + 10, Layer, 255, kWhite, 0, mirror, 0);
  }
}

void TRosterArt::DrawBody(int32_t Side, int32_t Team, int32_t X, int32_t Y, int32_t Layer) {
  // Only side and team are checked, because the figure is one per team.
  if (Side < 0 || Side > 1 || Team < 0 || Team >= kRosterTeams) {
    return;
  }
  const sheet::Place& body = sheet::kAllBodyFigure;
  drawer_.DrawAt(chars_.AllBodies[Team], body.X, body.Y, body.W, body.H, X, Y, Layer, 255, kWhite,
                 0, Side == 1 ? 1 : 0, 0);
}

void TRosterArt::DrawItem(int32_t SrcX, int32_t SrcY, int32_t W, int32_t H, int32_t X, int32_t Y,
                          int32_t Layer, bool Mirrored) {
  // Nothing is range-checked here; the source rectangle goes straight to the drawer.
  drawer_.DrawAt(shared_.Item, SrcX, SrcY, W, H, X, Y, Layer, 255, kWhite, 0, Mirrored ? 1 : 0, 0);
}

}  // namespace qx

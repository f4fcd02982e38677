/*
 * Implements the roster view the team screens draw through, reading names, shot names and
 * abilities from the match-state block and drawing pictures from the character and shared texture
 * sets. Each roster lookup first checks side, team and member against the roster bounds. An
 * out-of-range request gives null, an empty string or no drawing, so callers can pass numbers
 * straight from settings or peers. Side 1's pictures are drawn mirrored.
 */
#include "app/scenes/team_screens/roster_art.h"

#include <cstring>
#include <span>

#include "data/kana_name.h"
#include "graphics/all_tx.h"
#include "graphics/all_tx_char.h"
#include "graphics/alpha32_vek.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"

namespace qx {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kFirstShot = 2;  // shot numbers 0 and 1 are "none"; n stands for record n - 2
constexpr int32_t kJawColourings = 16;
constexpr int32_t kEnglishNameLast = 5;
constexpr int32_t kJapaneseNameLast = 7;

// Side must be 0 or 1, and team and member must fall inside the kRosterTeams by kRosterMembers
// grid.
bool InRoster(int32_t side, int32_t team, int32_t member) {
  return side >= 0 && side <= 1 && team >= 0 && team < kRosterTeams && member >= 0 &&
         member < kRosterMembers;
}

// The bytes of a text field up to its first NUL, never past the field.
std::string FieldText(const char* field, size_t size) {
  // memchr never looks past size, so a field with no NUL yields all of its size bytes rather than
  // running on into the next field.
  const void* nul = std::memchr(field, 0, size);
  return std::string(
      field, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

}  // namespace

TRosterArt::TRosterArt(TAlpha32VEK& drawer, TAllTx& shared, TALLtxChar& chars, TAllObTx& block)
    : drawer_(drawer), shared_(shared), chars_(chars), block_(block) {}

const TQXCharAbility* TRosterArt::Ability(int32_t side, int32_t team, int32_t member) const {
  // Out-of-range requests get null instead of the address of what ActiveAbility returns.
  return InRoster(side, team, member) ? &block_.ActiveAbility(side, team, member) : nullptr;
}

std::string TRosterArt::Name(int32_t side, int32_t team, int32_t member, bool english) const {
  if (!InRoster(side, team, member)) {
    return {};
  }
  const TQXCharRec& c = block_.ActiveChar(side, team, member);
  // English names pass both eight-byte fields, Unread8 ahead of Name, with kEnglishNameLast, while
  // Japanese names pass Name alone with kJapaneseNameLast.
  const std::span<const uint8_t, 8> first(c.Name, 8);
  const std::span<const uint8_t, 8> second(c.Unread8, 8);
  return english ? KanaCodePairToName(second, first, kEnglishNameLast)
                 : KanaCodeToName(first, kJapaneseNameLast);
}

std::string TRosterArt::ShotName(int32_t shot, bool english) const {
  // Example: shot 2 reads record 0, and shot 2 + kShotRecCount is already past the table, so it
  // returns empty, as shots 0 and 1 do.
  if (shot < kFirstShot || shot - kFirstShot >= kShotRecCount) {
    return {};
  }
  const TQXShotRec& rec = block_.ShotTable[shot - kFirstShot];
  // Never past the field, whatever the table holds.
  return english ? FieldText(rec.Name2, sizeof(rec.Name2)) : FieldText(rec.Name, sizeof(rec.Name));
}

void TRosterArt::DrawHead(int32_t side, int32_t team, int32_t member, int32_t x, int32_t y,
                          int32_t layer, bool with_jaw) {
  if (!InRoster(side, team, member)) {
    return;
  }
  // The mirror flag is shared by the head and the jaw, so both face the other way on side 1.
  const uint8_t mirror = side == 1 ? 1 : 0;
  drawer_.DrawAt(chars_.AllFaces[team][member], 0, 0, 16, 10, x, y, layer, 255, kWhite, 0, mirror,
                 0);
  if (with_jaw) {
    const sheet::Place& jaw = sheet::kJawPiece;
    // Face is reduced modulo 16 to choose the jaw texture; for example, Face 18 uses colouring 2.
    const int32_t colouring = block_.ActiveChar(side, team, member).Face % kJawColourings;
    // The jaw is drawn 3 right of the head and 10 below its top, just under the 16x10 face cell.
    drawer_.DrawAt(chars_.Jaws[static_cast<size_t>(colouring)], jaw.X, jaw.Y, jaw.W, jaw.H, x + 3,
                   y + 10, layer, 255, kWhite, 0, mirror, 0);
  }
}

void TRosterArt::DrawBody(int32_t side, int32_t team, int32_t x, int32_t y, int32_t layer) {
  // Only side and team are checked, because bodies are looked up per team, not per member.
  if (side < 0 || side > 1 || team < 0 || team >= kRosterTeams) {
    return;
  }
  const sheet::Place& body = sheet::kAllBodyFigure;
  drawer_.DrawAt(chars_.AllBodies[team], body.X, body.Y, body.W, body.H, x, y, layer, 255, kWhite,
                 0, side == 1 ? 1 : 0, 0);
}

void TRosterArt::DrawItem(int32_t src_x, int32_t src_y, int32_t w, int32_t h, int32_t x, int32_t y,
                          int32_t layer, bool mirrored) {
  // Unlike the other draws, nothing is range-checked here, and the source rectangle on the shared
  // item sheet is used as given.
  drawer_.DrawAt(shared_.Item, src_x, src_y, w, h, x, y, layer, 255, kWhite, 0, mirrored ? 1 : 0,
                 0);
}

}  // namespace qx

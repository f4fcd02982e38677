// The player record and the per-match result block: the unit of the record
// file, of the room members' records and of the player-record peer message.
// Both are raw little-endian byte images, identical on every peer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/field_text.h"

namespace qx {

#pragma pack(push, 1)
// One match from one side's point of view; all counters u16.
// A finished match's result for one side (a team record's Result, a history entry's Result).
enum TMatchOutcome : uint8_t {
  moNone = 0,  // still playing; in a history, the empty entry that ends it
  moWon = 1,
  moLost = 2,
  moDraw = 3,
};

struct TQXMatchResult {
  char OpponentName[64];       // +0   opponent member's record name, Shift-JIS, zero-padded
  uint32_t OpponentSeed;       // +64  opponent member's Seed
  uint16_t Result;             // +68  TMatchOutcome
  uint16_t KnockedOut;         // +70  opponents knocked out
  uint16_t Lost;               // +72  own players knocked out
  uint16_t Shots;              // +74  own shots
  uint16_t NiceShots;          // +76  of them nice shots
  uint16_t SpecialShots;       // +78  special shots
  uint16_t OutfieldShots;      // +80  shots from the outfield
  uint16_t JumpShots;          // +82  jump shots
  uint16_t HoldTime;           // +84  ball-holding time, whole seconds
  uint16_t Passes;             // +86  passes
  uint16_t Intercepts;         // +88  opponent passes intercepted
  uint16_t Catches;            // +90  opponent shots caught
  uint16_t HitsTaken;          // +92  times hit by an opponent shot
  uint16_t HitsTakenNice;      // +94  of them by nice shots
  uint16_t HitsTakenSpecial;   // +96  by special shots
  uint16_t HitsTakenOutfield;  // +98  by outfield shots
  uint16_t HitsTakenJump;      // +100 by jump shots
  uint16_t ShotHits;           // +102 own shots that hit
  uint16_t Intercepted;        // +104 own passes intercepted
  uint16_t OppShots;           // +106 opponent shots
  uint16_t OppNiceShots;       // +108 opponent nice shots
  uint16_t OppSpecialShots;    // +110 opponent special shots
  uint16_t OppOutfieldShots;   // +112 opponent outfield shots
  uint16_t OppJumpShots;       // +114 opponent jump shots
  uint8_t Reserved[16];        // +116 zero
};
static_assert(sizeof(TQXMatchResult) == 132);

// Indexes into TQXGameRecord::Totals.
enum TRecordTotal : int {
  kTotalMatches = 0,
  kTotalWins = 1,
  kTotalLongestStreak = 2,
  kTotalStreak = 3,  // signed: wins in a row (> 0) or losses in a row (< 0)
  kTotalShutouts = 4,
  kTotalWordSums = 5,   // 5..26: sums of the result words at +70..+100 and +104..+114
  kTotalShotHits = 27,  // sum of the word at +102
  kTotalCount = 46,
};

// The player record, 13,460 bytes.
struct TQXGameRecord {
  char Name[64];                 // +0     Shift-JIS, zero-padded (may lack a NUL when received)
  uint32_t Seed;                 // +64    random identity, lobby player id; 0 = absent member
  uint32_t Rating;               // +68    1..99
  uint32_t Valid;                // +72    1 in a stored record
  TQXMatchResult History[100];   // +76    last 100 matches, newest first
  uint32_t Totals[kTotalCount];  // +13276 running totals (see TRecordTotal); [28..45] zero
};
static_assert(sizeof(TQXGameRecord) == 13460);
#pragma pack(pop)

inline constexpr uint32_t kGameRecordSize = sizeof(TQXGameRecord);

// The current streak: the u32 slot read as a signed value (the file bytes are the same).
inline int32_t GetStreak(const TQXGameRecord& r) {
  return static_cast<int32_t>(r.Totals[kTotalStreak]);
}
inline void SetStreak(TQXGameRecord& r, int32_t streak) {
  r.Totals[kTotalStreak] = static_cast<uint32_t>(streak);
}

// A 64-byte name field as text, stopping at the first NUL or the end of the
// field, so a name without a terminator never reads past its record.
inline std::string NameText(const char (&name)[64]) {
  return FieldText(name);
}

// Copies text into a 64-byte name field: at most 63 bytes, zero-padded, never
// splitting a Shift-JIS double-byte character.
void SetNameText(char (&name)[64], std::string_view text);

// The record as the player-record message carries it: its bytes, packed.
std::vector<uint8_t> PackedRecord(const TQXGameRecord& record);

}  // namespace qx

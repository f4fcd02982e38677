// What the menu scenes hand to the match: the 140-byte match settings (game
// mode, who controls which side, teams, formations, batting orders, court) and
// the option record that the options screen edits and "data\qxoption.vek"
// stores, with the one rule every option load follows (OptionRanges).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/file_io.h"

namespace qx {

#pragma pack(push, 1)

// The match settings, 140 bytes, copied whole into the match snapshot.
// Snapshot: every field. Hash: none of them (MarkerBlink is moved by the draw
// on the window thread, which catch-up steps skip, so peers may differ there).
// Who plays the match's sides (the settings' Control byte).
enum TMatchControl : std::uint8_t {
  mcBothHuman = 0,
  mcSide1Cpu = 1,
  mcBothCpu = 2,
};

// What kind of match the settings describe (the settings' Mode byte).
enum TMatchMode : std::uint8_t {
  mmTournament = 0,
  mmOneToOne = 1,
  mmWatch = 2,
  mmOneTeam = 3,
};

struct TQXSceneSettings {
  std::uint8_t Mode;                // 0: TMatchMode
  std::uint8_t NetMatch;            // 1: 1 when started from an online room
  std::uint8_t DataVariant;         // 2: 1 selects the second constant and rank tables (stays 0)
  std::uint8_t Control;             // 3: TMatchControl
  std::uint8_t GreetingPending;     // 4: 1 asks the mode select to greet once
  std::uint8_t Pad5[3];             // 5: padding
  std::int32_t GreetingKind;        // 8: 0 none, 1 or 2
  std::uint8_t Team[2];             // 12: team number 0..23 per side
  std::uint8_t Formation[2];        // 14: formation 0..3 per side
  std::uint8_t TeamSelectFresh;     // 16: 1 while the team select's choice is fresh
  std::uint8_t Pad17[3];            // 17: padding
  std::int32_t SlotOfMember[2][7];  // 20: per side and roster member, its slot 0..6; -1 unset
  std::int32_t MemberOfSlot[2][7];  // 76: per side and slot, its roster member 0..6; -1 unset
  std::int32_t MarkerBlink;         // 132: blink counter of the side marker, frames
  std::int32_t Court;               // 136: court number 0..4
};
static_assert(sizeof(TQXSceneSettings) == 140);
static_assert(offsetof(TQXSceneSettings, GreetingKind) == 8);
static_assert(offsetof(TQXSceneSettings, SlotOfMember) == 20);
static_assert(offsetof(TQXSceneSettings, MemberOfSlot) == 76);
static_assert(offsetof(TQXSceneSettings, Court) == 136);

// The computer's level (ComLevel), weakest to strongest.
enum TComLevel : std::int32_t {
  kLevelVeryEasy = 0,
  kLevelEasy = 1,
  kLevelNormal = 2,
  kLevelHard = 3,
  kLevelVeryHard = 4,
};

// The option record, 136 bytes: the contents of "data\qxoption.vek".
// Fields named Unused* keep their place and defaults; nothing reads them.
// Not part of the snapshot or the hash (the match reads record 0 live).
struct TQXOptionRec {
  std::uint32_t Version;            // 0: 20500 on every save; not checked on load
  std::uint8_t TitleCursor;         // 4: title menu cursor (connection choice 0..2)
  std::uint8_t Pad5[3];             // 5: padding
  std::int32_t ComLevel;            // 8: CPU difficulty, TComLevel
  std::uint8_t UnusedPracticeTime;  // 12: unused (0)
  std::uint8_t UnusedOutSwap;       // 13: unused (0)
  std::uint8_t Pad14[2];            // 14: padding
  std::int32_t GameTime;            // 16: index into the game-time table 0..16; 0 no limit
  std::int32_t UnusedEndRule;       // 20: unused (0)
  std::int32_t BallTime;            // 24: holding time in units of 300 frames; 0 no limit
  std::int32_t UnusedRules28[3];    // 28: unused (0)
  std::int32_t UnusedStatus[10];    // 40: unused (ten status corrections)
  std::int32_t ShotSpeed;           // 80: shot speed grade 0..4
  std::int32_t UnusedJump[2];       // 84: unused (2)
  std::int32_t Gravity;             // 92: gravity grade 0..4
  std::int32_t UnusedSurface;       // 96: unused (2)
  std::int32_t ShotRule;            // 100: 0 reversed, 1 none, 2 normal, 3 all special, 4 random
  std::int32_t SuprTrig;            // 104: special-shot timing grade 0..4
  std::int32_t SuprRng;             // 108: special-shot window grade 0..4
  std::int32_t NiceTrig;            // 112: nice-shot timing grade 0..4
  std::int32_t NiceRng;             // 116: nice-shot window grade 0..4
  std::int32_t UnusedRules120[4];   // 120: unused (0)
};
static_assert(sizeof(TQXOptionRec) == 136);
static_assert(offsetof(TQXOptionRec, GameTime) == 16);
static_assert(offsetof(TQXOptionRec, BallTime) == 24);
static_assert(offsetof(TQXOptionRec, ShotSpeed) == 80);
static_assert(offsetof(TQXOptionRec, Gravity) == 92);
static_assert(offsetof(TQXOptionRec, NiceRng) == 116);

#pragma pack(pop)

// The value every save writes into Version.
inline constexpr std::uint32_t kOptionVersion = 20500;

// Minutes of match time by GameTime index 0..16 (0: no limit).
inline constexpr std::array<std::int32_t, 17> kGameTimeMinutes = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                                  9, 10, 15, 20, 25, 30, 45, 60};
// Frames of match time for a GameTime index; 0 for no limit or an index out of range.
std::int32_t GameTimeFrames(std::int32_t game_time);

// The range of one option field and the value it takes when a loaded file
// holds something outside it. Defaults follow the edition (AltPresetMode).
struct TOptionRange {
  const char* Name;
  std::size_t Offset;  // byte offset in TQXOptionRec
  std::size_t Size;    // 1 or 4 bytes
  std::int32_t Min;
  std::int32_t Max;
  std::int32_t Default;
};
// Largest BallTime whose frame count (x 300) still fits a 32-bit integer.
inline constexpr std::int32_t kBallTimeMax = 2147483647 / 300;
extern const std::array<TOptionRange, 11> OptionRanges;

// Every field of the record outside its range takes its default. Returns how
// many fields were changed.
int ClampOptionRec(TQXOptionRec& rec);

// The match settings and the two option records (the scene controller's one).
class TSceneData {
 public:
  // Record 1 and then record 0 get the defaults; record 0 is current; the
  // settings start all zero.
  TSceneData();

  // The current option record := record 0 or record 1 (any other value: 1).
  void SelectSide(std::int32_t side);
  // DefaultRules, DefaultLevels, then ComLevel := kLevelNormal, on the current record.
  void SetDefaults();
  // The rule fields of the current record (edition dependent BallTime).
  void DefaultRules();
  // The ten level words from 80 and the four words from 120 (edition dependent).
  void DefaultLevels();
  bool IsOneTeamMode() const { return Settings.Mode == mmOneTeam; }

  // The current option record.
  TQXOptionRec& Opt() { return Options[current_]; }
  const TQXOptionRec& Opt() const { return Options[current_]; }
  std::int32_t CurrentSide() const { return current_; }

  TQXSceneSettings Settings{};            // the 140-byte match settings
  std::array<TQXOptionRec, 2> Options{};  // record 0 is the one in use

 private:
  std::int32_t current_ = 0;
};

// The option load of the scene controller: selects record 0, zeroes it and
// reads up to 136 bytes of the file into it (a short file leaves the rest
// zero; the version is not checked), or gives it the defaults when the file
// does not exist; then every field out of range takes its default. Fails only
// when an existing file cannot be read (the record then holds the defaults).
platform::FileResult LoadOptionFile(TSceneData& data, const std::filesystem::path& file);

// The option save: Version := 20500 on the current record, then its 136 bytes
// replace the file (written beside it and renamed over it). When the file
// cannot be written the old file is untouched.
platform::FileResult SaveOptionFile(TSceneData& data, const std::filesystem::path& file);

}  // namespace qx

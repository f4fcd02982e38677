/*
 * Holds the two option records and the match settings of TSceneData, fills option records with
 * defaults, and loads and saves the option file. Each field's range and load default lives in
 * OptionRanges, which ClampOptionRec walks by byte offset through ReadRecordField and
 * WriteRecordField after every load. SetDefaults, DefaultRules and DefaultLevels act on whichever
 * record SelectSide made current, so the side is selected before calling them.
 */
#include "data/scene_data.h"

#include <cstring>

#include "data/edition.h"
#include "data/record_field.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v >= lo && v <= hi;
}

}  // namespace

// Each Size must match the field's width (TitleCursor is the only byte field), and each Default
// equals what DefaultRules or DefaultLevels gives, so a clamped field looks freshly defaulted.
const std::array<TOptionRange, 11> OptionRanges = {{
    {"TitleCursor", offsetof(TQXOptionRec, TitleCursor), 1, 0, 2, 0},
    {"ComLevel", offsetof(TQXOptionRec, ComLevel), 4, kLevelVeryEasy, kLevelVeryHard, kLevelNormal},
    {"GameTime", offsetof(TQXOptionRec, GameTime), 4, 0, 16, 10},
    {"BallTime", offsetof(TQXOptionRec, BallTime), 4, 0, kBallTimeMax, AltPresetMode ? 0 : 3},
    {"ShotSpeed", offsetof(TQXOptionRec, ShotSpeed), 4, 0, 4, 2},
    {"Gravity", offsetof(TQXOptionRec, Gravity), 4, 0, 4, 2},
    {"ShotRule", offsetof(TQXOptionRec, ShotRule), 4, 0, 4, 2},
    {"SuprTrig", offsetof(TQXOptionRec, SuprTrig), 4, 0, 4, AltPresetMode ? 1 : 2},
    {"SuprRng", offsetof(TQXOptionRec, SuprRng), 4, 0, 4, AltPresetMode ? 4 : 2},
    {"NiceTrig", offsetof(TQXOptionRec, NiceTrig), 4, 0, 4, AltPresetMode ? 1 : 2},
    {"NiceRng", offsetof(TQXOptionRec, NiceRng), 4, 0, 4, AltPresetMode ? 4 : 2},
}};

std::int32_t GameTimeFrames(std::int32_t game_time) {
  if (!InRange(game_time, 0, static_cast<std::int32_t>(kGameTimeMinutes.size()) - 1)) {
    return 0;
  }
  // 3600 frames per minute: index 11 is 15 minutes, 54,000 frames; the largest, 60 minutes, is
  // 216,000.
  return kGameTimeMinutes[static_cast<std::size_t>(game_time)] * 3600;
}

// Version, padding and the Unused* fields have no range and are never changed here.
int ClampOptionRec(TQXOptionRec& rec) {
  int changed = 0;
  for (const TOptionRange& r : OptionRanges) {
    if (!InRange(ReadRecordField(rec, r.Offset, r.Size), r.Min, r.Max)) {
      WriteRecordField(rec, r.Offset, r.Size, r.Default);
      ++changed;
    }
  }
  return changed;
}

// Record 1 is done first so that record 0 ends up current.
TSceneData::TSceneData() {
  SelectSide(1);
  SetDefaults();
  SelectSide(0);
  SetDefaults();
}

void TSceneData::SelectSide(std::int32_t side) {
  current_ = side == 0 ? 0 : 1;
}

void TSceneData::SetDefaults() {
  DefaultRules();
  DefaultLevels();
  // TitleCursor, Version and UnusedStatus are not set by the defaults; after the zeroing in
  // LoadOptionFile they stay 0.
  Opt().ComLevel = kLevelNormal;
}

void TSceneData::DefaultRules() {
  TQXOptionRec& o = Opt();
  o.UnusedPracticeTime = 0;
  o.UnusedOutSwap = 0;
  o.GameTime = 10;
  o.UnusedEndRule = 0;
  o.BallTime = AltPresetMode ? 0 : 3;
  for (std::int32_t& w : o.UnusedRules28) {
    w = 0;
  }
}

void TSceneData::DefaultLevels() {
  TQXOptionRec& o = Opt();
  o.ShotSpeed = 2;
  o.UnusedJump[0] = 2;
  o.UnusedJump[1] = 2;
  o.Gravity = 2;
  o.UnusedSurface = 2;
  o.ShotRule = 2;
  o.SuprTrig = AltPresetMode ? 1 : 2;
  o.SuprRng = AltPresetMode ? 4 : 2;
  o.NiceTrig = AltPresetMode ? 1 : 2;
  o.NiceRng = AltPresetMode ? 4 : 2;
  for (std::int32_t& w : o.UnusedRules120) {
    w = 0;
  }
}

platform::FileResult LoadOptionFile(TSceneData& data, const std::filesystem::path& file) {
  data.SelectSide(0);
  TQXOptionRec& rec = data.Opt();
  rec = TQXOptionRec{};
  std::error_code ec;
  // An error while checking counts as no file, which gives the defaults and success.
  if (!std::filesystem::exists(file, ec)) {
    data.SetDefaults();
    return {};
  }
  const platform::FileBytes read =
      platform::ReadFile(file, sizeof(TQXOptionRec), platform::SizeRule::kPrefix);
  if (!read.ok()) {
    data.SetDefaults();
    return read;
  }
  const std::vector<std::uint8_t>& bytes = read.bytes;
  if (!bytes.empty()) {
    std::memcpy(&rec, bytes.data(), bytes.size());
  }
  // How many fields were clamped is not passed back to the caller.
  ClampOptionRec(rec);
  return {};
}

platform::FileResult SaveOptionFile(TSceneData& data, const std::filesystem::path& file) {
  TQXOptionRec& rec = data.Opt();
  // Version is stamped into the in-memory record even when the write then fails. The current
  // record is what gets saved, which is record 0 only while it is selected.
  rec.Version = kOptionVersion;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&rec);
  return platform::WriteFileAtomic(file, std::span<const std::uint8_t>(bytes, sizeof rec));
}

}  // namespace qx

/*
 * Loads the match's game data into the state block, the constant and cell tables and the scene
 * settings, in a fixed order with a progress yield after each table. The rosters come from a
 * checked archive; in some editions the user's team files then overwrite single slots. After that
 * the rosters are packed and selected. The rank and special-shot tables are read either from an
 * archive member or, in the developer mode, from CSV files. Every character record and every table
 * passes a range check before it reaches the block. A refused table leaves its target untouched.
 */
#include "match/game_data_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "data/edition.h"
#include "data/game_data_archive.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/grp_data.h"
#include "data/qd_arc.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/dev_tables_csv.h"
#include "match/shot_rec.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// The palette builder's colour rows 0..31.
constexpr uint8_t kColourRowCount = 32;
// The caption's dots while the match data loads, one yield after each table.
constexpr int32_t kDataLoadProgress = 5;

// Names an archive member by its roster index, e.g. k = 7 gives "def007.qxch".
std::string RosterMemberName(int k) {
  char name[32];
  std::snprintf(name, sizeof(name), "def%03d.qxch", k);
  return name;
}

// Both tables are filled from the same record, so the ability table always matches the first 15
// ability bytes of the character table.
void TakeCharRecord(TAllObTx& block, int team, int pos, const uint8_t* record256) {
  std::memcpy(&block.CharTable[team][pos], record256, sizeof(TQXCharRec));
  std::memcpy(&block.AbilityTable[team][pos], block.CharTable[team][pos].AbilityBytes, 15);
}

}  // namespace

// Copies the record into locals before reading it, so the 256-byte buffer needs no alignment; any
// value out of range refuses the whole record.
bool CharRecordInRange(const uint8_t* record256) {
  TQXCharRec c;
  std::memcpy(&c, record256, sizeof(c));
  // The palette builder has 32 colour rows.
  for (const uint8_t row : {c.ColourRow1, c.ColourRow2, c.ColourRow3}) {
    if (row >= kColourRowCount) {
      return false;
    }
  }
  TQXCharAbility a{};
  std::memcpy(&a, c.AbilityBytes, 15);
  for (const uint8_t r : a.Ratings) {
    if (r > 15) {
      return false;
    }
  }
  for (const uint8_t l : a.Levels) {
    if (l > 6) {
      return false;
    }
  }
  for (const uint8_t s : a.Specials) {
    // A special may be as high as kShotRecCount + 1.
    if (s > kShotRecCount + 1) {
      return false;
    }
  }
  return true;
}

TGameDataLoader::TGameDataLoader(TGlbConst& glb_const, TGrpData& grp, TAllObTx& block,
                                 TSceneData& scene, TGlobalVEK& glb)
    : TeamDataFolder(platform::ProgramFolder() / "teamdata"),
      const_(glb_const),
      grp_(grp),
      block_(block),
      scene_(scene),
      glb_(glb) {}

// Runs the steps in order and stops at the first that fails, leaving that step's text as the
// error. A failed constant load is the exception: it only records its reason, so callers must
// check the error text as well as the result.
bool TGameDataLoader::LoadGameData() {
  const_.GameFolder = GameFolder;
  grp_.GameFolder = GameFolder;
  if (const GameDataResult loaded = const_.LoadSaveConst(true, scene_.Settings.DataVariant);
      !loaded.ok()) {
    glb_.SetError(loaded.reason);
  }
  if (!QXCharDataLoad()) {
    glb_.SetError("QXCharDataLoad NG");
    return false;
  }
  glb_.ShowProgress(kDataLoadProgress);
  // The user's team files are read only in edition 0 or in the developer data mode.
  if constexpr (RegionalEdition == 0 || DevDataMode == 1) {
    if (!QXQXCHDataLoad()) {
      glb_.SetError("QXQXCHDataLoad NG");
      return false;
    }
    glb_.ShowProgress(kDataLoadProgress);
  }
  // Packing and selection come after both roster sources, so they see any slots the team files
  // replaced.
  block_.PackRosters();
  block_.SelectRosters(true);
  if (!QXRankDataLoad()) {
    glb_.SetError("QXRankDataLoad NG");
    return false;
  }
  glb_.ShowProgress(kDataLoadProgress);
  if (!QXShootDataLoad()) {
    glb_.SetError("QXShootDataLoad NG");
    return false;
  }
  glb_.ShowProgress(kDataLoadProgress);
  if (!grp_.LoadDt().ok()) {
    glb_.SetError("GDtLoadDt NG");
    return false;
  }
  glb_.ShowProgress(kDataLoadProgress);
  return true;
}

// Both opens go into the same stream, so in edition 0 the members are read from the second archive
// and the first is only checked.
bool TGameDataLoader::QXCharDataLoad() {
  constexpr const char* kName = "QXCharDataLoad";
  // Both archives must be there and pass their checks, even where only the second is read.
  TQDAStream archive;
  const QdaResult def =
      QdaOpenChecked(archive, GameFilePath(GameFolder, "data\\defteam.nk2"), "DEFT", 0, 2, 0);
  if (!def.ok()) {
    glb_.ReportError(QdaErrorKind(def.error), kName);
    return false;
  }
  if constexpr (RegionalEdition == 0) {
    const QdaResult fix =
        QdaOpenChecked(archive, GameFilePath(GameFolder, "data\\fixteam.nk2"), "FIXT", 0, 0, 0);
    if (!fix.ok()) {
      glb_.ReportError(QdaErrorKind(fix.error), kName);
      return false;
    }
  }
  // The table is zeroed first, so teams past the archive's entry count stay blank.
  std::memset(static_cast<void*>(block_.CharTable), 0, sizeof(block_.CharTable));
  // The unsigned entry count is capped before the cast, so a huge header cannot turn negative.
  const int32_t count =
      static_cast<int32_t>(std::min<uint32_t>(archive.Header().EntryCount, 0x7FFFFFFF));
  block_.LoadedCount = std::min(count, kRosterCount);
  // The loop ends at the entry count, or once the team index k / kRosterMembers would pass the
  // last team.
  for (int32_t k = 0; k < count && k / kRosterMembers <= kRosterTeams - 1; ++k) {
    const QdaBytes member = archive.GetStream(RosterMemberName(k));
    if (!member.ok()) {
      // Every announced member must be there: a damaged archive is refused whole.
      glb_.ReportError(TErrorKind::kFileVerErr, kName);
      return false;
    }
    std::array<uint8_t, sizeof(TQXCharRec)> record{};
    const auto raw = QdaReadRaw(member.bytes);
    std::copy(raw.begin(), raw.end(), record.begin());
    if (!CharRecordInRange(record.data())) {
      glb_.AddLog("roster member out of range: " + RosterMemberName(k));
      glb_.ReportError(TErrorKind::kFileVerErr, kName);
      return false;
    }
    TakeCharRecord(block_, k / kRosterMembers, k % kRosterMembers, record.data());
  }
  // The shuffle draws from the random generator, so the order depends on the seed in force at load
  // time.
  block_.ShuffleRosters(nullptr);
  return true;
}

// Fills roster slots from the ".qxch" files under teamdata/teamNN, matching the extension in any
// case. When the root folder is missing, edition 0 creates the team folders and nothing is read.
// Filesystem errors are swallowed through ec and never fail the load.
bool TGameDataLoader::QXQXCHDataLoad() {
  std::error_code ec;
  if (!std::filesystem::is_directory(TeamDataFolder, ec)) {
    if constexpr (RegionalEdition == 0) {
      for (int t = 0; t < kRosterTeams; ++t) {
        char sub[16];
        // For example, t = 3 gives the folder "team03".
        std::snprintf(sub, sizeof(sub), "team%02d", t);
        std::filesystem::create_directories(TeamDataFolder / sub, ec);
      }
    }
    return true;
  }
  for (int t = 0; t < kRosterTeams; ++t) {
    char sub[16];
    std::snprintf(sub, sizeof(sub), "team%02d", t);
    const std::filesystem::path folder = TeamDataFolder / sub;
    if (!std::filesystem::is_directory(folder, ec)) {
      std::filesystem::create_directories(folder, ec);
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string ext = entry.path().extension().string();
      std::string lower = ext;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      if (entry.is_regular_file(ec) && lower == ".qxch") {
        files.push_back(entry.path());
      }
    }
    // The listing order of a folder differs between file systems; name order is the same
    // on every machine, so every peer reads the same teams.
    std::sort(files.begin(), files.end());
    int pos = 0;
    for (const auto& f : files) {
      if (pos >= kRosterMembers) {
        break;
      }
      // The slot is used up before the file is read, so a skipped file keeps the archive's
      // character at its position and later files do not move up.
      const int here = pos++;
      const QdaBytes body =
          QdaLoadPackedRecordFile(f, sizeof(TQXCharRec), platform::SizeRule::kRefuse);
      if (!body.ok()) {
        glb_.AddLog("team file skipped (" + body.reason + ")");
        continue;
      }
      std::array<uint8_t, sizeof(TQXCharRec)> record{};
      // A short body leaves the rest of the record zero, and a longer one is cut to the record's
      // size.
      std::copy_n(body.bytes.begin(), std::min(body.bytes.size(), record.size()), record.begin());
      if (!CharRecordInRange(record.data())) {
        glb_.AddLog("team file skipped (values out of range): " + f.filename().string());
        continue;
      }
      TakeCharRecord(block_, t, here, record.data());
    }
  }
  return true;
}

// Reads one archive member into a zeroed buffer the size of the target, padding or cutting it to
// fit. The check runs on that buffer, and the target is written only after it passes.
bool TGameDataLoader::LoadTableMember(const char* loader, const char* member,
                                      std::span<uint8_t> target, const TTableCheck& check,
                                      const char* csv, const TCsvParse& parse) {
  if constexpr (DevDataMode == 1) {
    return LoadTableCsv(loader, csv, member, target, check, parse);
  }
  const TGameDataMembers read = ReadGameDataMembers({member}, GameFolder);
  if (!read.ok()) {
    glb_.ReportError(QdaErrorKind(read.error), loader);
    return false;
  }
  const std::vector<uint8_t>& got = read.members[0];
  std::vector<uint8_t> table(target.size(), 0);
  std::copy_n(got.begin(), std::min(got.size(), table.size()), table.begin());
  const TRangeCheck checked = check(table);
  if (!checked.ok()) {
    glb_.AddLog(std::string(loader) + ": " + checked.reason);
    glb_.ReportError(TErrorKind::kFileVerErr, loader);
    return false;
  }
  std::copy(table.begin(), table.end(), target.begin());
  return true;
}

// Reads at most 1 MiB and refuses larger files. The parse fills a zeroed buffer, which is checked
// and copied into the target. That buffer is then written as the member file into the game folder,
// or the program folder when the game folder is empty.
bool TGameDataLoader::LoadTableCsv(const char* loader, const char* csv, const char* member,
                                   std::span<uint8_t> target, const TTableCheck& check,
                                   const TCsvParse& parse) {
  constexpr size_t kMaxCsvBytes = 1 << 20;
  const platform::FileBytes read =
      platform::ReadFile(GameFilePath(GameFolder, csv), kMaxCsvBytes, platform::SizeRule::kRefuse);
  if (!read.ok()) {
    glb_.AddLog(std::string(loader) + ": " + csv +
                (read.error == platform::FileError::kMissing ? " is missing" : " " + read.reason));
    return false;
  }
  std::vector<uint8_t> table(target.size(), 0);
  parse(std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()),
        table);
  const TRangeCheck checked = check(table);
  if (!checked.ok()) {
    glb_.AddLog(std::string(loader) + ": " + checked.reason);
    glb_.ReportError(TErrorKind::kFileVerErr, loader);
    return false;
  }
  std::copy(table.begin(), table.end(), target.begin());
  const platform::FileResult written = platform::WriteFileAtomic(
      GameFolder.empty() ? platform::ProgramFolder() / member : GameFolder / member, table);
  if (!written.ok()) {
    glb_.AddLog(std::string(loader) + ": " +
                written.reason);  // the loose copy only; the load stands
  }
  return true;
}

bool TGameDataLoader::QXRankDataLoad() {
  // Data variant 0 uses the first rank table, and any other variant uses the second, for both the
  // archive member and the CSV.
  const bool first = scene_.Settings.DataVariant == 0;
  const char* member = first ? "QXRankdata.vek" : "QXRankdata2.vek";
  return LoadTableMember(
      "QXRankDataLoad", member,
      {reinterpret_cast<uint8_t*>(block_.RankTable), sizeof(block_.RankTable)},
      // Players select rows 0..6: a row there that would divide by zero is refused, and every
      // value must keep the match's arithmetic inside 32 bits.
      [](std::span<const uint8_t> table) { return CheckRankTable(table); },
      first ? kDevRankCsv : kDevRank2Csv,
      [](std::string_view text, std::span<uint8_t> table) {
        // The rows are parsed into a local array and then copied byte for byte into the zeroed
        // table buffer.
        TQXRankRow rows[kRankRows];
        ParseRankCsv(text, rows);
        std::memcpy(table.data(), rows, sizeof rows);
      });
}

bool TGameDataLoader::QXShootDataLoad() {
  return LoadTableMember(
      "QXShootDataLoad", "QXShootdata.vek",
      {reinterpret_cast<uint8_t*>(block_.ShotTable), sizeof(block_.ShotTable)},
      [](std::span<const uint8_t> table) {
        std::array<TQXShotRec, kShotRecCount> shots{};
        // The check reads the bytes as shot records through a local copy.
        std::memcpy(shots.data(), table.data(), sizeof(shots));
        return CheckShotTable(shots);
      },
      kDevShotCsv,
      [](std::string_view text, std::span<uint8_t> table) {
        TQXShotRec shots[kShotRecCount];
        ParseShotCsv(text, shots);
        std::memcpy(table.data(), shots, sizeof shots);
      });
}

}  // namespace qx

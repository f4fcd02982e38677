// The data pack built from the repository's sources opens with the game's
// own loaders, and a rebuild leaves the player's files alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "data/btl_msg.h"
#include "data/cfg_rec.h"
#include "data/edition.h"
#include "data/glb_const.h"
#include "data/grp_data.h"
#include "data/kana_name.h"
#include "data/qd_arc.h"
#include "data_error.h"
#include "data_pack.h"
#include "match/char_rec.h"
#include "match/shot_rec.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "roster_source.h"
#include "sound_banks.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

using testing::RepoSources;
using testing::ScratchFolder;

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so a file can be placed deep in an empty scratch folder.
void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class BuiltPack : public ::testing::Test {
 protected:
  // Each test installs the pack into its own scratch folder. Data resolves a file name under that
  // folder's data directory.
  void SetUp() override { pack_ = testing::InstallRepoPack(folder_.Path()); }
  std::filesystem::path Data(const char* name) const { return folder_.Path() / "data" / name; }

  ScratchFolder folder_;
  DataPack pack_;
};

TEST_F(BuiltPack, ConstantsAndMotionTablesLoadThroughTheGame) {
  // The constants object is built without loading, then loaded explicitly, so the result of each
  // load can be checked and its reason reported.
  qx::TGlbConst constants{qx::TGlbConst::NoLoad{}};
  ASSERT_TRUE(constants.LoadSaveConst(true, 0).ok()) << constants.LastLoad().reason;
  const qx::TQXConstBlock& k = constants.Block;
  EXPECT_TRUE(qx::DivisorsPositive(k));
  // The listed defaults, with the nice-shot multipliers in percent.
  EXPECT_EQ(k.QXSHOOT.NSRATE, 200);
  EXPECT_EQ(k.QXSHOOT.NNSRATE, 300);
  EXPECT_EQ(k.QXJP.BY, 420);
  EXPECT_EQ(k.QXDAM.DEFKURAIX, -8);
  EXPECT_EQ(k.QXCPU.ACTWAITG, 10);
  EXPECT_EQ(k.QXDBG.KESOTIME, 180);
  ASSERT_TRUE(constants.LoadSaveConst(true, 1).ok())
      << constants.LastLoad().reason;  // "qxini2.vek"

  qx::TGrpData grp;
  ASSERT_TRUE(grp.LoadDt().ok());
  // Stand, front view: held for ever on a real cell with a hurt box.
  const qx::TQXMotionFrame& stand = grp.Frame(0, 0);
  EXPECT_EQ(stand.LoopCode, 3);
  EXPECT_GT(stand.HurtW, 0);
  EXPECT_EQ(grp.Cell(stand.CellIndex).FacePose, 1);
  // The shot from the side releases the ball on an event frame.
  bool event = false;
  // An event frame is looked for among frames 0..7 of motion 13.
  for (uint32_t f = 0; f < 8; ++f) {
    event = event || grp.Frame(13, f).EventFrame != 0;
  }
  EXPECT_TRUE(event);
  // Nothing asks the blit path to flip a body upside down.
  for (uint32_t m = 0; m < qx::TGrpData::kMotionCount; ++m) {
    for (uint32_t f = 0; f < 8; ++f) {
      EXPECT_EQ(grp.Frame(m, f).FlipY, 0) << m << "/" << f;
    }
  }
}

TEST_F(BuiltPack, RankAndShotTablesHaveTheirSizesAndRules) {
  qx::TQDAStream arc;
  // The archive is opened only when its tag is "QXDT" and its version is 0.5.0.
  ASSERT_TRUE(qx::QdaOpenChecked(arc, Data("QXData.nk2"), "QXDT", 0, 5, 0).ok());
  for (const char* name : {"QXRankdata.vek", "QXRankdata2.vek"}) {
    const qx::QdaBytes rank = arc.GetStream(name);
    ASSERT_TRUE(rank.ok()) << name;
    // The stream must be exactly kRankRows rows before the memcpy, so the copy fills the array
    // from the stream's own bytes.
    ASSERT_EQ(rank.bytes.size(), sizeof(qx::TQXRankRow) * qx::kRankRows);
    qx::TQXRankRow rows[qx::kRankRows];
    std::memcpy(rows, rank.bytes.data(), sizeof rows);
    // The least-attack column must rise strictly from row 1 to row 6, and the divisor column must
    // be positive in every row.
    for (int r = 2; r <= 6; ++r) {
      EXPECT_GT(rows[r].Col[qx::kRankLeastAttack], rows[r - 1].Col[qx::kRankLeastAttack]) << r;
    }
    for (int r = 0; r < qx::kRankRows; ++r) {
      EXPECT_GT(rows[r].Col[qx::kRankDivisorColumn], 0) << r;
    }
  }
  const qx::QdaBytes shot = arc.GetStream("QXShootdata.vek");
  ASSERT_TRUE(shot.ok());
  ASSERT_EQ(shot.bytes.size(), sizeof(qx::TQXShotRec) * qx::kShotRecCount);
  qx::TQXShotRec shots[qx::kShotRecCount];
  std::memcpy(shots, shot.bytes.data(), sizeof shots);
  for (int s = 0; s < qx::kShotRecCount; ++s) {
    EXPECT_GT(shots[s].Speed, 0) << s;
    EXPECT_NE(shots[s].Name[0], 0) << s;
    EXPECT_LE(shots[s].Sound, qx::kShotSoundMax) << s;
  }
  EXPECT_LT(std::abs(shots[10].Param[1]), 80);
}

TEST_F(BuiltPack, ArchivesCarryTheTagAndVersionTheGameDemands) {
  const struct {
    const char* file;
    const char* tag;
    uint8_t v1;
  } archives[] = {{"QXData.nk2", "QXDT", 5},
                  {"pal.nk2", "PAL", 1},
                  {"defteam.nk2", "DEFT", 2},
                  {"fixteam.nk2", "FIXT", 0}};
  for (const auto& a : archives) {
    qx::TQDAStream arc;
    // Each archive is opened with version 0.v1.0 and must accept its listed tag.
    const qx::QdaResult opened = qx::QdaOpenChecked(arc, Data(a.file), a.tag, 0, a.v1, 0);
    EXPECT_TRUE(opened.ok()) << a.file << ": " << opened.reason;
  }
}

TEST_F(BuiltPack, RosterArchivesHoldTheTwentyFourTeams) {
  for (const auto& [file, tag, v1] :
       {std::tuple{"defteam.nk2", "DEFT", 2}, std::tuple{"fixteam.nk2", "FIXT", 0}}) {
    qx::TQDAStream arc;
    ASSERT_TRUE(qx::QdaOpenChecked(arc, Data(file), tag, 0, static_cast<uint8_t>(v1), 0).ok())
        << file;
    ASSERT_EQ(arc.Header().EntryCount, static_cast<uint32_t>(qx::kRosterCount));
    // Member def007 is team 1, slot 0; the loader copies bytes 200..214 of its
    // record into the ability record.
    const qx::QdaBytes member = arc.GetStream("def007.qxch");
    ASSERT_TRUE(member.ok());
    const auto raw = qx::QdaReadRaw(member.bytes);
    qx::TQXCharRec rec{};
    std::memcpy(&rec, raw.data(), raw.size());
    EXPECT_GT(rec.AbilityBytes[0], 0);  // life
    EXPECT_EQ(rec.Face, 7);
    // No member named def168 may exist. Members are numbered from def000, and the loop below
    // expects kRosterCount of them.
    EXPECT_FALSE(arc.GetStream("def168.qxch").ok());

    // The names as the match display reads them: the kana name in Japanese,
    // six codes of the second name at byte 8 in English.
    const std::span<const uint8_t, 8> first(rec.Name, 8);
    const std::span<const uint8_t, 8> second(rec.Unread8, 8);
    EXPECT_EQ(platform::Cp932ToUtf8(qx::KanaCodeToName(first, 3)), "けんいち");
    EXPECT_EQ(platform::Cp932ToUtf8(qx::KanaCodePairToName(second, first, 5)), "ＫＥＮＩＴＩ");
    for (int k = 0; k < qx::kRosterCount; ++k) {
      char name[16];
      // "def%03d.qxch" is 11 characters plus the terminator, well inside the 16-byte buffer.
      std::snprintf(name, sizeof name, "def%03d.qxch", k);
      const auto bytes = qx::QdaReadRaw(arc.GetStream(name).bytes);
      ASSERT_GT(bytes.size(), 16u) << name;
      EXPECT_NE(bytes[0], 0) << name;
      EXPECT_NE(bytes[8], 0) << name << ": no English name";
      // Bytes 8..15 hold the English name codes, but only six are shown, so bytes 14 and 15 must
      // be zero.
      EXPECT_EQ(bytes[14] | bytes[15], 0) << name << ": English name past the six shown";
    }
  }
  const Rosters rosters =
      BuildRosters(TextTable::Parse("teams.txt", RepoSources().Text("teams.txt")),
                   TextTable::Parse("members.txt", RepoSources().Text("members.txt")));
  // The packed rosters must fit within kTeamPayloadMax.
  EXPECT_LE(PackRosters(rosters).size(), kTeamPayloadMax);
}

TEST_F(BuiltPack, DefaultConfigurationLeavesTheLanguageToTheFirstStart) {
  const std::vector<uint8_t> bytes = ReadAll(Data("qxcfg.vek"));
  // The file must be exactly one configuration record, so the memcpy fills the record from the
  // file's own bytes.
  ASSERT_EQ(bytes.size(), sizeof(qx::TQXCfgRec));
  qx::TQXCfgRec cfg{};
  std::memcpy(&cfg, bytes.data(), sizeof cfg);
  EXPECT_EQ(cfg.Language, qx::kLanguageNotChosen);
  EXPECT_EQ(cfg.WindowSize, 0);  // double size
  EXPECT_EQ(cfg.KeyCodes[0], 0xC8);
  for (const uint16_t key : cfg.KeyCodes) {
    EXPECT_NE(key, 0);
  }
}

TEST_F(BuiltPack, MessageFileIsShiftJis) {
  const std::vector<uint8_t> bytes = ReadAll(Data("qxmsg.txt"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\x82\xCF\x82\xB7"), std::string::npos);  // "ぱす" in Shift-JIS
  EXPECT_NE(platform::Cp932ToUtf8(text).find("ないす＿きゃっち！"), std::string::npos);

  // The game's loader keeps the ten messages, each with its end mark, and the
  // closing comment as it stands.
  qx::TBtlMsg messages;
  const std::vector<std::string>& lines = messages.Lines();
  // The loader must keep 11 lines: ten messages ending in a backslash and e, then a closing line
  // starting with '/'.
  ASSERT_EQ(lines.size(), 11u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "\\e") << i;
  }
  EXPECT_EQ(lines[10][0], '/');
}

// Files that belong to the player are written first. The rebuild must leave them as they are,
// while the stale archive is replaced.
TEST(PackRebuild, KeepsThePlayersFilesAndRewritesTheRest) {
  ScratchFolder folder;
  const std::filesystem::path root = folder.Path();
  WriteAll(root / "data/qxcfg.vek", "player's keys");
  WriteAll(root / "data/qxoption.vek", "player's options");
  WriteAll(root / "data/qxrecord.nk2", "player's record");
  WriteAll(root / "teamdata/team03/mine.qxch", "player's team");
  WriteAll(root / "data/QXData.nk2", "stale");

  const DataPack pack = MakeDataPack(RepoSources());
  const WriteReport report = WriteDataPack(pack, root);
  ASSERT_EQ(report.kept.size(), 1u);
  // Only qxcfg.vek is reported as kept, yet the options, record and team files must also come
  // through untouched.
  EXPECT_EQ(report.kept[0], "data/qxcfg.vek");
  auto text = [&](const char* p) {
    const std::vector<uint8_t> b = ReadAll(root / p);
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(text("data/qxcfg.vek"), "player's keys");
  EXPECT_EQ(text("data/qxoption.vek"), "player's options");
  EXPECT_EQ(text("data/qxrecord.nk2"), "player's record");
  EXPECT_EQ(text("teamdata/team03/mine.qxch"), "player's team");
  EXPECT_NE(text("data/QXData.nk2"), "stale");

  // A second build gives the same bytes.
  const std::vector<uint8_t> first = ReadAll(root / "data/QXData.nk2");
  // Rebuilding into the same folder must reproduce the archive byte for byte.
  WriteDataPack(MakeDataPack(RepoSources()), root);
  EXPECT_EQ(ReadAll(root / "data/QXData.nk2"), first);
}

// The developer edition reads its tables from loose files beside the pack: its data build
// makes them where they are missing and keeps the ones the developer edited; the other
// editions never see them.
TEST(PackRebuild, TheDeveloperEditionsLooseTablesComeWithThePackAndEditsStay) {
  ScratchFolder folder;
  const std::filesystem::path root = folder.Path();
  const std::filesystem::path rank_csv = root / "data/dbg/QXRankData.csv";
  WriteDataPack(MakeDataPack(RepoSources()), root);
  const std::vector<const char*> loose = {"data/dbg/qx.ini",          "data/dbg/qx2.ini",
                                          "data/dbg/QXRankData.csv",  "data/dbg/QXRankData2.csv",
                                          "data/dbg/QXShootData.csv", "data/QXBMPData.vek",
                                          "data/QXMotionData.vek"};
  for (const char* name : loose) {
    // The loose tables exist exactly when DevDataMode is 1. Any other edition returns here, after
    // checking they are absent.
    EXPECT_EQ(std::filesystem::exists(root / name), qx::DevDataMode == 1) << name;
  }
  if constexpr (qx::DevDataMode != 1) {
    return;
  }
  // The game's own load takes them.
  platform::SetProgramFolder(root);
  qx::TGrpData grp;
  ASSERT_TRUE(grp.LoadDt().ok());
  const auto* cells = reinterpret_cast<const uint8_t*>(grp.Cells.data());
  // At least one byte of the loaded cells must be non-zero.
  EXPECT_TRUE(std::any_of(cells, cells + sizeof grp.Cells, [](uint8_t b) { return b != 0; }))
      << "the players would have no faces";
  // After the developer edits the rank table, a rebuild must report it as kept and leave its text
  // unchanged.
  WriteAll(rank_csv, "/ the developer's own rows\r\n");
  const WriteReport report = WriteDataPack(MakeDataPack(RepoSources()), root);
  EXPECT_NE(std::find(report.kept.begin(), report.kept.end(), "data/dbg/QXRankData.csv"),
            report.kept.end());
  const std::vector<uint8_t> kept = ReadAll(rank_csv);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "/ the developer's own rows\r\n");
}

// Two builds of the whole pack, sound banks included (their tunes rendered side by side on
// several threads), give every file byte for byte the same.
TEST(PackRebuild, EveryFileComesOutTheSameInEveryBuild) {
  // Two file lists must match in length, and each file must have the same path and bytes as its
  // counterpart.
  const auto same = [](const std::vector<PackFile>& a, const std::vector<PackFile>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].path, b[i].path);
      EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].path;
    }
  };
  same(MakeDataPack(RepoSources()).files, MakeDataPack(RepoSources()).files);
  // Sound sources are read from QX_SOURCE_DIR when it is set, otherwise from the current
  // directory.
  const char* root = std::getenv("QX_SOURCE_DIR");
  SoundBuildOptions options;
  // The banks are built with four threads, so matching output shows the render gives the same
  // bytes however the work is split.
  options.threads = 4;
  const SoundSources sounds = ReadSoundSources(
      std::filesystem::path(root != nullptr ? root : ".") / "data-src" / "sound", options);
  same(MakeSoundBanks(sounds, options), MakeSoundBanks(sounds, options));
}

TEST(PackRebuild, RefusedSourceWritesNothing) {
  ScratchFolder folder;
  PackSources sources = RepoSources();
  // SetCell must change at least one cell, so the value 0 really reaches the GRV constant.
  ASSERT_GT(testing::SetCell(sources, "constants.txt", {"QXJP", "GRV"}, "value", "0"), 0);
  EXPECT_THROW(WriteDataPack(MakeDataPack(sources), folder.Path()), DataError);
  // The refused build must not create even the data folder.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data"));
}

}  // namespace
}  // namespace qxdata

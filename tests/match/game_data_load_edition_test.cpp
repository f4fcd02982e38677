// The game-data load from hand-made archives: how many roster members are
// read and where they go, the ability bytes, the rank-table variant, the
// user's team files, and the texts a failed load leaves.
#include "match/game_data_load.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/edition.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "data/grp_data.h"
#include "data/qd_arc.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "match/support/hand_data_pack.h"
#include "platform/paths.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// Writes the bytes as given into a new or truncated file; the team-file test uses it to place
// hand-built record files.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A character record whose name byte 0 and ability byte 0 (record byte 200) carry k.
std::vector<uint8_t> CharRecord(int k) {
  std::vector<uint8_t> rec(256, 0);
  // Both marker bytes hold k % 250 + 1, so they are never zero (k 0 gives 1, k 249 gives 250, k
  // 250 wraps to 1), which lets FilledCount treat a zero name byte as an empty roster entry.
  rec[0] = static_cast<uint8_t>(k % 250 + 1);
  rec[200] = static_cast<uint8_t>(k % 250 + 1);
  return rec;
}

// Builds `members` records numbered 0 upward and writes them as the roster archives in `data`,
// replacing the ones the hand-made pack wrote.
void WriteRoster(const fs::path& data, int members) {
  std::vector<std::vector<uint8_t>> records;
  for (int k = 0; k < members; ++k) {
    records.push_back(CharRecord(k));
  }
  test::WriteRosterArchives(data, records);
}

struct TLoadRig {
  // Dir is declared first, so the temp folder exists before the pack, the roster and the program
  // folder are set up inside it.
  explicit TLoadRig(int members) : Dir(test::FreshTempDir("qxload")) {
    test::THandDataPack{}.Write(Dir);
    WriteRoster(Dir / "data", members);
    platform::SetProgramFolder(Dir);
    // The environment must point at the rig's own constant, group and scene tables before TAllObTx
    // is built from it on the next lines.
    Env.Const = &Const.Block;
    Env.GrpData = &Grp;
    Env.SceneData = &Scene;
    Block = std::make_unique<TAllObTx>(Env);
  }
  ~TLoadRig() { fs::remove_all(Dir); }
  // Each call returns a fresh loader bound to the rig's tables, so successive loads in one test
  // all write into the same block and the same error text.
  TGameDataLoader Loader() {
    TGameDataLoader l(Const, Grp, *Block, Scene, Glb);
    l.TeamDataFolder = Dir / "teamdata";
    return l;
  }
  fs::path Dir;
  TGlbConst Const{TGlbConst::NoLoad{}};
  TGrpData Grp;
  TSceneData Scene;
  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  TMatchEnv Env;
  std::unique_ptr<TAllObTx> Block;
};

// Which roster entries hold a record (name byte 0 set), before any shuffle.
int FilledCount(const TAllObTx& b) {
  int n = 0;
  for (const auto& team : b.CharTable) {
    for (const auto& c : team) {
      n += c.Name[0] != 0 ? 1 : 0;
    }
  }
  return n;
}

// 168 is the roster's capacity: 10 records fill 10 entries, while 168 and 170 both fill 168, the
// extra two records being ignored.
TEST(GameDataLoadTest, MemberCountsFillTheRosterInOrder) {
  for (const int members : {10, 168, 170}) {
    TLoadRig r(members);
    // The shared seed is fixed before the load so every run of this test sees the same random
    // draws.
    RandSeed = 1;
    ASSERT_TRUE(r.Loader().QXCharDataLoad()) << r.Glb.ErrMsg();
    EXPECT_EQ(FilledCount(*r.Block), std::min(members, 168)) << members;
    EXPECT_EQ(r.Block->LoadedCount, std::min(members, 168)) << members;
    // Every character's ability bytes are its own record's bytes 200 on.
    for (int t = 0; t < kRosterTeams; ++t) {
      for (int p = 0; p < kRosterMembers; ++p) {
        // CharRecord put k % 250 + 1 at record byte 200, so each entry's Life must equal the first
        // ability byte copied from its own record.
        EXPECT_EQ(r.Block->AbilityTable[t][p].Life, r.Block->CharTable[t][p].AbilityBytes[0]);
      }
    }
    if constexpr (RegionalEdition == 0) {
      if (members == 10) {
        EXPECT_NE(r.Block->CharTable[1][2].Name[0], 0);
        EXPECT_EQ(r.Block->CharTable[1][3].Name[0], 0);
      }
      // Team 1 member 0 holds record k = 7, and CharRecord(7) stores 7 % 250 + 1 = 8 at byte 200.
      EXPECT_EQ(r.Block->AbilityTable[1][0].Life, 8) << "def007's byte 200";
    }
  }
}

TEST(GameDataLoadTest, RankVariantAndRefusedRows) {
  TLoadRig r(14);
  // Variant 1 makes the rank load read the alternative table; a positive divisor in row 0 shows a
  // table was really loaded.
  r.Scene.Settings.DataVariant = 1;
  EXPECT_TRUE(r.Loader().QXRankDataLoad());
  EXPECT_GT(r.Block->RankTable[0].Col[kRankDivisorColumn], 0);
  if constexpr (DevDataMode == 1) {
    // The developer edition reads the CSV files: a missing one answers false, without a text.
    fs::remove(r.Dir / "data" / "dbg" / "QXRankData2.csv");
    r.Glb.SetError("");
    EXPECT_FALSE(r.Loader().QXRankDataLoad());
    EXPECT_EQ(r.Glb.ErrMsg(), "");
    return;
  }
  // A variant member that is missing is refused.
  const auto qx = r.Dir / "data" / "QXData.nk2";
  fs::remove(qx);
  // Clearing the text first means the check below sees only what this load left.
  r.Glb.SetError("");
  EXPECT_FALSE(r.Loader().QXRankDataLoad()) << "a missing archive is a failed load";
  EXPECT_EQ(r.Glb.ErrMsg(), "File Not Found : QXRankDataLoad");
  // The shot load reads the same archive, so it fails the same way with its own name in the text.
  EXPECT_FALSE(r.Loader().QXShootDataLoad());
  EXPECT_EQ(r.Glb.ErrMsg(), "File Not Found : QXShootDataLoad");
}

TEST(GameDataLoadTest, TablesTheMatchCannotUseAreRefused) {
  struct TCase {
    bool ZeroDivisorRow;  // a rank row the dash divides by zero with
    bool ZeroShotPeriod;  // a shot pattern with a zero period
    const char* Loader;
  };
  for (const TCase c :
       {TCase{true, false, "QXRankDataLoad"}, TCase{false, true, "QXShootDataLoad"}}) {
    TLoadRig r(7);
    test::THandDataPack p;
    p.ZeroDivisorRow = c.ZeroDivisorRow;
    p.ZeroShotPeriod = c.ZeroShotPeriod;
    p.Write(r.Dir);
    // Writing the pack again replaced the rig's roster, so the seven records are written back.
    WriteRoster(r.Dir / "data", 7);
    // These 1234 markers prove a refused table load leaves the block's tables untouched.
    r.Block->RankTable[0].Col[kRankLeastAttack] = 1234;
    r.Block->ShotTable[0].Param[0] = 1234;
    const bool loaded =
        c.ZeroDivisorRow ? r.Loader().QXRankDataLoad() : r.Loader().QXShootDataLoad();
    EXPECT_FALSE(loaded) << c.Loader;
    EXPECT_EQ(r.Glb.ErrMsg(), std::string("File Ver Err : ") + c.Loader);
    EXPECT_EQ(r.Block->RankTable[0].Col[kRankLeastAttack], 1234) << "the table is left as it was";
    EXPECT_EQ(r.Block->ShotTable[0].Param[0], 1234) << "the table is left as it was";
    EXPECT_FALSE(r.Loader().LoadGameData());
    // The whole load stops at the refused table and reports it as the loader's name followed by
    // NG.
    EXPECT_EQ(r.Glb.ErrMsg(), std::string(c.Loader) + " NG");
  }
}

TEST(GameDataLoadTest, RefusedRosterArchives) {
  enum TFault { kColourRow, kMissingMember, kNoDefTeam, kNoFixTeam, kDamagedDefTeam };
  struct TCase {
    TFault Fault;
    const char* Error;  // empty: the load succeeds
  };
  const TCase cases[] = {
      {kColourRow, "File Ver Err : QXCharDataLoad"},
      {kMissingMember, "File Ver Err : QXCharDataLoad"},
      {kNoDefTeam, "File Not Found : QXCharDataLoad"},
      // Only the edition with the user's teams reads the second archive.
      {kNoFixTeam, RegionalEdition == 0 ? "File Not Found : QXCharDataLoad" : ""},
      // The first archive is checked even where the second is read.
      {kDamagedDefTeam, "File Ver Err : QXCharDataLoad"},
  };
  for (const TCase& c : cases) {
    TLoadRig r(14);
    std::vector<std::vector<uint8_t>> records;
    for (int k = 0; k < 14; ++k) {
      records.push_back(CharRecord(k));
    }
    if (c.Fault == kColourRow) {
      // CharRecordRanges below shows byte 132 is refused at 32.
      records[9][132] = 32;  // one past the palette's 32 rows
    }
    test::WriteRosterArchives(r.Dir / "data", records, c.Fault == kMissingMember ? 9 : -1);
    const fs::path def = r.Dir / "data" / "defteam.nk2";
    if (c.Fault == kNoDefTeam) {
      fs::remove(def);
    } else if (c.Fault == kNoFixTeam) {
      fs::remove(r.Dir / "data" / "fixteam.nk2");
    } else if (c.Fault == kDamagedDefTeam) {
      // Opening for both reading and writing keeps the file's length; only byte 300 is
      // overwritten.
      std::fstream f(def, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(300);
      f.put('\x5A');
    }
    // An empty expected text marks the one case where the load must succeed.
    EXPECT_EQ(r.Loader().QXCharDataLoad(), c.Error[0] == 0) << c.Fault;
    EXPECT_EQ(r.Glb.ErrMsg(), c.Error) << c.Fault;
  }
}

TEST(GameDataLoadTest, WholeLoadSucceedsWithTheHandMadePack) {
  TLoadRig r(168);
  ASSERT_TRUE(r.Loader().LoadGameData()) << r.Glb.ErrMsg();
  EXPECT_TRUE(r.Glb.ErrMsg().empty()) << r.Glb.ErrMsg();
  EXPECT_TRUE(DivisorsPositive(r.Const.Block));
  EXPECT_FALSE(r.Block->PackedRosters.empty());
}

TEST(GameDataLoadTest, UserTeamFiles) {
  if constexpr (RegionalEdition == 1 && DevDataMode == 0) {
    GTEST_SKIP() << "this edition reads no team files";
  }
  {
    TLoadRig r(168);
    // With no team folders present, the load creates team00 through team23 under the team-data
    // folder and still answers true.
    EXPECT_TRUE(r.Loader().QXQXCHDataLoad());
    for (int t = 0; t < 24; ++t) {
      char sub[16];
      std::snprintf(sub, sizeof(sub), "team%02d", t);
      EXPECT_TRUE(fs::is_directory(r.Dir / "teamdata" / sub)) << sub;
    }
  }
  TLoadRig r(168);
  RandSeed = 5;
  ASSERT_TRUE(r.Loader().QXCharDataLoad());
  const fs::path team = r.Dir / "teamdata" / "team03";
  fs::create_directories(team);
  for (int i = 0; i < 9; ++i) {
    // File i carries CharRecord(100 + i), whose name byte is 101 + i; files 2 and 4 are spoiled
    // below.
    auto rec = CharRecord(100 + i);
    if (i == 4) {
      rec[203] = 16;  // a rating the rank table has no row for
    }
    auto file = QdaBuildRecordFile("QXCH", 0, 0, rec, true).bytes;
    if (i == 2) {
      file[40] ^= 0xFF;  // damaged
    }
    char name[32];
    std::snprintf(name, sizeof(name), "u%d.qxch", i);
    WriteBytes(team / name, file);
  }
  // Slots 2 and 4 are copied before the load so they can be compared byte for byte afterwards.
  const TQXCharRec before2 = r.Block->CharTable[3][2];
  const TQXCharRec before4 = r.Block->CharTable[3][4];
  EXPECT_TRUE(r.Loader().QXQXCHDataLoad());
  const auto& t3 = r.Block->CharTable[3];
  // The good files land in the slot matching their number: u0 gives 101, u1 gives 102, u3 gives
  // 104 and u6 gives 107.
  EXPECT_EQ(t3[0].Name[0], 101);
  EXPECT_EQ(t3[1].Name[0], 102);
  EXPECT_EQ(std::memcmp(&t3[2], &before2, sizeof(TQXCharRec)), 0) << "damaged file skipped";
  EXPECT_EQ(t3[3].Name[0], 104);
  EXPECT_EQ(std::memcmp(&t3[4], &before4, sizeof(TQXCharRec)), 0) << "out-of-range file skipped";
  EXPECT_EQ(t3[6].Name[0], 107);
  EXPECT_EQ(r.Block->AbilityTable[3][6].Life, 107);
  EXPECT_GE(r.Glb.ConnectLog().size(), 2u);
}

TEST(GameDataLoadTest, CharRecordRanges) {
  struct TCase {
    int Byte;
    uint8_t Value;
    bool Ok;
  };
  // The pairs mark each checked byte's last accepted value: 203 up to 15, 208 up to 6, 210 up to
  // 22, and 131 up to 31, while byte 132 at 32 and byte 133 at 255 are refused.
  const TCase cases[] = {{203, 15, true},  {203, 16, false}, {208, 6, true},  {208, 7, false},
                         {210, 22, true},  {210, 23, false}, {131, 31, true}, {131, 32, false},
                         {132, 32, false}, {133, 255, false}};
  for (const TCase& c : cases) {
    std::vector<uint8_t> rec(256, 0);
    rec[static_cast<size_t>(c.Byte)] = c.Value;
    EXPECT_EQ(CharRecordInRange(rec.data()), c.Ok) << c.Byte << "=" << int(c.Value);
  }
}

}  // namespace
}  // namespace qx

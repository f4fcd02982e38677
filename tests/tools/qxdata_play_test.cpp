// The data pack as the game plays it: the match's own game-data load takes
// it, and computer matches on it are won by either side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "data/edition.h"
#include "data/game_data_archive.h"
#include "data/nk_hashed_string_list.h"
#include "data_pack.h"
#include "match/all_ob_tx.h"
#include "match/game_data_load.h"
#include "match/headless_match.h"
#include "match/shot_rec.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

class PlayedPack : public testing::RepoPackSuite {};

// The table the game took holds the archive's member (the rest zero).
template <typename T>
void ExpectMember(const T& table, const std::vector<uint8_t>& member, const char* name) {
  std::vector<uint8_t> expected(sizeof table, 0);
  std::copy_n(member.begin(), std::min(member.size(), expected.size()), expected.begin());
  EXPECT_EQ(std::memcmp(&table, expected.data(), expected.size()), 0) << name;
}

// A name the CSV file carried: the start of the archive's, whole characters only, with room
// for its closing zero.
void ExpectNameFromCsv(const char* got, const char* archive, size_t field, int shot) {
  const size_t n = strnlen(got, field);
  EXPECT_LT(n, field) << "shot " << shot;
  EXPECT_EQ(std::memcmp(got, archive, n), 0) << "shot " << shot;
  size_t at = 0;
  while (at < n) {
    at += qx::IsSjisLeadByte(static_cast<uint8_t>(got[at])) ? 2 : 1;
  }
  EXPECT_EQ(at, n) << "shot " << shot << " ends in half a character";
}

// The developer edition's special shots come from its CSV file: every number is the
// archive's, and each name as much of the archive's as the file can carry.
void ExpectShotsFromCsv(const qx::TQXShotRec (&shots)[qx::kShotRecCount],
                        const std::vector<uint8_t>& member) {
  qx::TQXShotRec archive[qx::kShotRecCount] = {};
  std::memcpy(archive, member.data(), std::min(member.size(), sizeof archive));
  constexpr size_t kValuesAt = offsetof(qx::TQXShotRec, Attack);
  for (int s = 0; s < qx::kShotRecCount; ++s) {
    const auto* got = reinterpret_cast<const uint8_t*>(&shots[s]);
    const auto* want = reinterpret_cast<const uint8_t*>(&archive[s]);
    EXPECT_EQ(std::memcmp(got + kValuesAt, want + kValuesAt, sizeof archive[s] - kValuesAt), 0)
        << "shot " << s;
    ExpectNameFromCsv(shots[s].Name, archive[s].Name, sizeof archive[s].Name, s);
    ExpectNameFromCsv(shots[s].Name2, archive[s].Name2, sizeof archive[s].Name2, s);
  }
}

TEST_F(PlayedPack, TheGamesDataLoadTakesEveryTable) {
  qx::THeadlessMatch m;
  const qx::THeadlessLoad loaded = m.Load(Folder());
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  EXPECT_EQ(m.Block->LoadedCount, qx::kRosterCount);
  EXPECT_EQ(qx::CheckShotTable(m.Block->ShotTable).reason, "");
  for (int t = 0; t < qx::kRosterTeams; ++t) {
    for (int p = 0; p < qx::kRosterMembers; ++p) {
      const auto* rec = reinterpret_cast<const uint8_t*>(&m.Block->CharTable[t][p]);
      EXPECT_TRUE(qx::CharRecordInRange(rec)) << t << "/" << p;
      EXPECT_GT(m.Block->AbilityTable[t][p].Life, 0) << t << "/" << p;
    }
  }
  // In every edition the tables are the archive's: the developer edition takes them from
  // the loose files its data build wrote, and gets the same bytes back.
  const qx::TGameDataMembers read = qx::ReadGameDataMembers(
      {"qxini.vek", "QXRankdata.vek", "QXShootdata.vek", "QXBMPData.vek", "QXMotionData.vek"},
      Folder());
  ASSERT_TRUE(read.ok()) << read.reason;
  ExpectMember(m.Const.Block, read.members[0], "constants");
  ExpectMember(m.Block->RankTable, read.members[1], "ranks");
  if constexpr (qx::DevDataMode == 1) {
    ExpectShotsFromCsv(m.Block->ShotTable, read.members[2]);
  } else {
    ExpectMember(m.Block->ShotTable, read.members[2], "special shots");
  }
  ExpectMember(m.Grp.Cells, read.members[3], "cells");
  ExpectMember(m.Grp.Motion, read.members[4], "motions");
}

TEST_F(PlayedPack, ComputerMatchesAreWonByEitherSide) {
  // Teams drawn from the seed, as qxsim draws them.
  std::set<int> winners;
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    qx::THeadlessMatch m;
    const qx::THeadlessLoad loaded = m.Load(Folder());
    ASSERT_TRUE(loaded.ok()) << loaded.reason;
    m.Start({seed, -1, -1, -1, -1});
    while (!m.Over()) {
      m.Step();
    }
    winners.insert(m.Winner());
  }
  EXPECT_TRUE(winners.count(0) == 1 && winners.count(1) == 1)
      << "one side won every match: the teams are not fair to each other";
}

}  // namespace
}  // namespace qxdata

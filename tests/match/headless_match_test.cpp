// Whole computer-against-computer matches from a hand-made data folder:
// loading, determinism, restores at awkward moments, and matches that end.
#include "match/headless_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "data/edition.h"
#include "data/random.h"
#include "match/match_hash.h"
#include "match/support/hand_data_pack.h"
#include "platform/paths.h"
#include "qxsim/sim_args.h"
#include "qxsim/sim_run.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// All tests in the suite share one data folder, written once in SetUpTestSuite and removed in
// TearDownTestSuite; Dir is a heap-held static so it outlives each test.
class HeadlessMatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new fs::path(test::FreshTempDir("qxsim"));
    test::THandDataPack{}.Write(*Dir);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*Dir);
    delete Dir;
  }
  // Prepends the shared data folder to the extra arguments, runs the simulator in this process and
  // returns its standard output followed by its error text, with the exit code stored only when a
  // pointer is given.
  static std::string Sim(const std::vector<std::string>& extra, int* code = nullptr) {
    std::vector<std::string> args = {"--data", Dir->string()};
    args.insert(args.end(), extra.begin(), extra.end());
    TSimArgs a;
    std::string why;
    // A parse failure is recorded as a test failure, but the run still goes ahead with whatever
    // was parsed.
    EXPECT_TRUE(ParseSimArgs(args, a, why)) << why;
    std::ostringstream out;
    std::ostringstream err;
    const int rc = RunSim(a, out, err);
    if (code != nullptr) {
      *code = rc;
    }
    return out.str() + err.str();
  }
  static fs::path* Dir;
};
fs::path* HeadlessMatchTest::Dir = nullptr;

TEST_F(HeadlessMatchTest, SameSeedSameHashLinesDifferentSeedDiffers) {
  // 1200 frames hashed every 100 frames gives twelve frame lines, from 100 to 1200.
  const std::string a = Sim({"--seed", "5", "--frames", "1200", "--hash-every", "100"});
  const std::string b = Sim({"--seed", "5", "--frames", "1200", "--hash-every", "100"});
  const std::string c = Sim({"--seed", "6", "--frames", "1200", "--hash-every", "100"});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a.find("frame 1200 hash "), std::string::npos) << a;
  // After 1200 frames the match has not ended, so the result line names no winner.
  EXPECT_NE(a.find("result winner=none frames=1200 hash="), std::string::npos) << a;
  // Twelve hash lines and the result line, each hash 16 hex digits.
  std::istringstream lines(a);
  std::string line;
  int hashes = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("frame ", 0) == 0) {
      ++hashes;
      // The hash is the last space-separated word; for example, a line ending in a 16-character
      // word has size - rfind(' ') - 1 == 16.
      EXPECT_EQ(line.size() - line.rfind(' ') - 1, 16u) << line;
    }
  }
  EXPECT_EQ(hashes, 12);
}

TEST_F(HeadlessMatchTest, TwoProcessesAgree) {
  // The sibling tool is located through the Linux /proc link to this test binary, so it is
  // expected in the same build folder.
  const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "qxsim";
  if (!fs::exists(tool)) {
    GTEST_FAIL() << "qxsim not built beside " << tool;
  }
  std::string outs[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path out = *Dir / ("run" + std::to_string(i) + ".txt");
    const std::string cmd = tool.string() + " --data " + Dir->string() +
                            " --seed 11 --frames 900 --hash-every 300 > " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    outs[i] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(outs[0], outs[1]);
  // The separate processes must also match an in-process run with the same arguments.
  EXPECT_EQ(outs[0], Sim({"--seed", "11", "--frames", "900", "--hash-every", "300"}));
}

TEST_F(HeadlessMatchTest, RestoreHoldsAtSeveralFrames) {
  const std::vector<std::string> dumps = {"save0.vek", "save1.vek", "load2.vek", "load3.vek"};
  // Restores are tried at the very first frames and at later points inside the 1500-frame match.
  for (const char* at : {"0", "1", "250", "1000"}) {
    int code = -1;
    const std::string out = Sim({"--seed", "3", "--frames", "1500", "--restore-at", at}, &code);
    EXPECT_EQ(code, 0) << at << "\n" << out;
    EXPECT_NE(out.find("restore ok"), std::string::npos) << at << "\n" << out;
  }
  // Without a dump folder, none of the four dump files may appear in the data folder.
  for (const std::string& name : dumps) {
    EXPECT_FALSE(fs::exists(*Dir / name)) << name << ": no dumps unless asked for";
  }
  // Asked for: the dumps land in the folder named.
  const fs::path out_dir = test::FreshTempDir("qxsim_dumps");
  int code = -1;
  Sim({"--seed", "3", "--frames", "300", "--restore-at", "100", "--dump-dir", out_dir.string()},
      &code);
  EXPECT_EQ(code, 0);
  for (const std::string& name : dumps) {
    EXPECT_TRUE(fs::exists(out_dir / name)) << name;
    EXPECT_FALSE(fs::exists(*Dir / name)) << name;
  }
  fs::remove_all(out_dir);
}

// Plays on from a packed snapshot twice (straight on, and after a restore) and compares.
void ExpectRestoreHolds(THeadlessMatch& m, int frames) {
  // The packed state and the frame number are taken before stepping, so the second pass starts
  // exactly where the first did.
  const std::vector<uint8_t> packed = m.SavePacked();
  const int32_t start = m.Frame();
  std::vector<uint64_t> first;
  for (int i = 0; i < frames; ++i) {
    m.Step();
    first.push_back(m.Hash());
  }
  ASSERT_TRUE(m.RestorePacked(packed));
  EXPECT_EQ(m.Frame(), start);
  for (int i = 0; i < frames; ++i) {
    m.Step();
    // Every frame's hash after the restore must equal the first pass's hash; on return the match
    // is `frames` steps past the start.
    ASSERT_EQ(m.Hash(), first[static_cast<size_t>(i)]) << "frame " << m.Frame();
  }
}

TEST_F(HeadlessMatchTest, RestoreHoldsDuringSpecialShotAndKnockOut) {
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(*Dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  m.Start({21, -1, -1, 3, 1});
  // Every infielder is one hit from out, and the next shot becomes special shot 4.
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 4; ++k) {
      // Members 0 to 3 of both sides get one life each, so the first hit knocks someone out.
      m.Block->PlayerRecs[side][k].Life = 1;
    }
  }
  bool special = false;
  bool knock_out = false;
  while (!m.Over() && m.Frame() < 4000 && !(special && knock_out)) {
    m.Step();
    TQXBallRec& b = m.Block->BallRec;
    // The ball is caught on its second shot frame, and one step after Special is set the restore
    // check runs mid-shot.
    if (!special && b.State == static_cast<uint8_t>(TQXBallState::kShot) && b.Frames == 2) {
      b.Special = 4;
      m.Step();
      special = true;
      // Each check advances the match by 120 frames, and those frames count toward the 4000-frame
      // cap.
      ExpectRestoreHolds(m, 120);
    }
    if (!knock_out && m.Block->ObjRecs[0].State == 1) {
      knock_out = true;
      ExpectRestoreHolds(m, 120);
    }
  }
  EXPECT_TRUE(special);
  EXPECT_TRUE(knock_out);
}

TEST_F(HeadlessMatchTest, LoadAndHashLeaveWhatTheyDoNotOwn) {
  // The program's folder stays where it was; a hash leaves the block's snapshot alone,
  // and the snapshot TakeSnapshot saves hashes to the same value.
  const fs::path before = platform::ProgramFolder();
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(*Dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  EXPECT_EQ(platform::ProgramFolder(), before);
  m.Start({9, -1, -1, 2, 1});
  for (int i = 0; i < 300; ++i) {
    m.Step();
  }
  const auto saved = std::make_unique<TQXSnapshot>(m.TakeSnapshot());
  for (int i = 0; i < 60; ++i) {
    m.Step();
  }
  const uint64_t now = m.Hash();
  // Sixty more steps and a Hash call leave the earlier snapshot's bytes equal to the block's
  // stored snapshot, so neither step nor hash writes there.
  EXPECT_EQ(std::memcmp(saved.get(), &m.Block->Snapshot, sizeof(TQXSnapshot)), 0);
  EXPECT_NE(SnapshotHash(*saved), now);
  // A fresh snapshot hashes to the same value Hash returns, while the older one no longer does.
  EXPECT_EQ(SnapshotHash(m.TakeSnapshot()), now);
}

TEST_F(HeadlessMatchTest, FiftySeedsEndWithinTheirTimeLimit) {
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(*Dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  // One minute of play, the countdown before it and the 450 frames after the whistle.
  const int32_t limit = 3600 + 220 + 450 + 2;
  for (uint32_t seed = 100; seed < 150; ++seed) {
    m.Start({seed, -1, -1, static_cast<int32_t>(seed % 5), 1});
    // Step returns true once the match is over; the frame check stops a match that never ends.
    while (!m.Step() && m.Frame() <= limit) {
    }
    EXPECT_TRUE(m.Over()) << "seed " << seed;
    EXPECT_LE(m.Frame(), limit) << "seed " << seed;
    // Winner stays within 0 to 2.
    EXPECT_GE(m.Winner(), 0) << "seed " << seed;
    EXPECT_LE(m.Winner(), 2) << "seed " << seed;
  }
}

// The ball counts what happens into both sides' result blocks, which the match scene then
// writes into the player's record: one side's shots are the other's opponent shots, and so on.
TEST_F(HeadlessMatchTest, AMatchCountsIntoBothSidesResults) {
  THeadlessMatch m;
  const THeadlessLoad loaded = m.Load(*Dir);
  ASSERT_TRUE(loaded.ok()) << loaded.reason;
  // Dumps are switched off so the finished matches leave no files behind.
  m.Block->WriteDumps = false;
  for (const uint32_t seed : {3u, 11u}) {
    SCOPED_TRACE(seed);
    m.Start({seed, -1, -1, 2, 1});  // a one-minute match
    while (!m.Step()) {
    }
    const TQXMatchResult& a = m.Glb.Records.MatchResult[0];
    const TQXMatchResult& b = m.Glb.Records.MatchResult[1];
    EXPECT_GT(a.Shots + b.Shots, 0);
    EXPECT_GT(a.ShotHits + b.ShotHits, 0);
    EXPECT_GT(a.HoldTime + b.HoldTime, 0);
    // Each pair checks that one side's count is recorded as the other side's matching count.
    EXPECT_EQ(a.Shots, b.OppShots);
    EXPECT_EQ(b.Shots, a.OppShots);
    EXPECT_EQ(a.JumpShots, b.OppJumpShots);
    EXPECT_EQ(a.ShotHits, b.HitsTaken);
    EXPECT_EQ(b.ShotHits, a.HitsTaken);
    EXPECT_EQ(a.Intercepts, b.Intercepted);
    EXPECT_EQ(b.Intercepts, a.Intercepted);
  }
}

TEST_F(HeadlessMatchTest, RefusedDataFolders) {
  struct TCase {
    const char* Name;
    std::function<void(const fs::path&)> Spoil;
    const char* Expect;
  };
  // Each case spoils a fresh folder in one way and names the text the single error line must
  // contain.
  const std::vector<TCase> cases = {
      {"no data folder", [](const fs::path&) {}, "no data folder"},
      {"no roster archive",
       [](const fs::path& d) {
         test::THandDataPack{}.Write(d);
         fs::remove(d / "data" / "defteam.nk2");
         fs::remove(d / "data" / "fixteam.nk2");
       },
       "QXCharDataLoad NG"},
      {"rank row dividing by zero",
       [](const fs::path& d) {
         test::THandDataPack p;
         p.ZeroDivisorRow = true;
         p.Write(d);
       },
       "QXRankDataLoad NG"},
      {"damaged tables",
       [](const fs::path& d) {
         test::THandDataPack{}.Write(d);
         if constexpr (DevDataMode == 1) {
           // The developer edition reads the rank table from its CSV file, not the archive.
           std::ofstream(d / "data" / "dbg" / "QXRankData.csv") << "not a table";
           return;
         }
         std::fstream f(d / "data" / "QXData.nk2", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(400);
         f.put('\x55');
       },
       "NG"},
  };
  for (const TCase& c : cases) {
    const fs::path d = test::FreshTempDir("qxsim-bad");
    c.Spoil(d);
    TSimArgs a;
    a.DataDir = d;
    // The seed is set directly because the options are filled in here without going through the
    // parser.
    a.HaveSeed = true;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunSim(a, out, err), 1) << c.Name;
    const std::string text = err.str();
    EXPECT_NE(text.find(c.Expect), std::string::npos) << c.Name << ": " << text;
    // A refused folder produces exactly one line of error text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.Name;
    fs::remove_all(d);
  }
}

TEST(SimArgsTest, CommandLine) {
  TSimArgs a;
  std::string why;
  // Covers every option once: the largest 32-bit seed is accepted, the teams come as a comma pair,
  // and the trailing bare word becomes the image output path.
  ASSERT_TRUE(ParseSimArgs(
      {"--data", "d", "--seed", "4294967295", "--teams", "0,23", "--level", "4", "--frames", "10",
       "--hash-every", "2", "--restore-at", "3", "--png-every", "5", "out"},
      a, why))
      << why;
  EXPECT_EQ(a.Seed, 4294967295u);
  EXPECT_EQ(a.TeamA, 0);
  EXPECT_EQ(a.TeamB, 23);
  EXPECT_EQ(a.Level, 4);
  EXPECT_EQ(a.Frames, 10);
  EXPECT_EQ(a.HashEvery, 2);
  EXPECT_EQ(a.RestoreAt, 3);
  EXPECT_EQ(a.PngEvery, 5);
  EXPECT_EQ(a.PngOut, "out");
  // Refused in turn: no data folder, no seed, a negative seed, team 24, a single team, level 5, a
  // hash interval of 0, an option with no value and an unknown option.
  const std::vector<std::vector<std::string>> bad = {
      {"--seed", "1"},
      {"--data", "d"},
      {"--data", "d", "--seed", "-1"},
      {"--data", "d", "--seed", "1", "--teams", "0,24"},
      {"--data", "d", "--seed", "1", "--teams", "3"},
      {"--data", "d", "--seed", "1", "--level", "5"},
      {"--data", "d", "--seed", "1", "--hash-every", "0"},
      {"--data", "d", "--seed", "1", "--frames"},
      {"--data", "d", "--seed", "1", "--bogus"},
  };
  for (const auto& args : bad) {
    TSimArgs b;
    EXPECT_FALSE(ParseSimArgs(args, b, why)) << args.back();
  }
}

TEST(SimTeamsTest, TeamsFromTheSeedDiffer) {
  // Includes the lowest and highest 32-bit seeds among the sampled values; each must give two
  // different teams within 0 to 23.
  for (uint32_t seed : {0u, 1u, 23u, 24u, 551u, 552u, 4294967295u}) {
    int32_t a = -1;
    int32_t b = -1;
    THeadlessMatch::TeamsFromSeed(seed, a, b);
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 23);
    EXPECT_GE(b, 0);
    EXPECT_LE(b, 23);
    EXPECT_NE(a, b) << seed;
  }
}

}  // namespace
}  // namespace qx

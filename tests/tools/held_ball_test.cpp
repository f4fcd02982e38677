// Computer matches on the repository's data pack, watched frame by frame for
// two faults of ball keeping: a player who takes the ball and loses it again
// without a throw, over and over, and a held ball outside the walls.
//
// QX_HELD_BALL_MATCHES sets how many seeded matches the long case plays (a
// handful by default; tests/scripts/held_ball.sh runs thousands).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "data_pack.h"
#include "match/court.h"
#include "match/headless_match.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

// What one match showed.
struct TBallKeeping {
  int32_t LongestDropRun = 0;  // most takes-and-drops in a row by one player
  int32_t HeldOutside = 0;     // frames with the held ball outside the walls
  std::string FirstFault;      // where the first fault was seen
};

// Watches the ball's holder from frame to frame. A drop is the ball leaving a player's
// hands without a shot or a pass; a throw, or another player taking the ball, ends the run.
class TKeepingWatch {
 public:
  void Frame(const qx::THeadlessMatch& m, TBallKeeping& out) {
    const qx::TQXBallRec& b = m.Block->BallRec;
    const auto state = static_cast<qx::TQXBallState>(b.State);
    const int32_t holder = state == qx::TQXBallState::kHeld && b.HolderSide >= 0
                               ? b.HolderSide * 7 + b.HolderMember
                               : -1;
    if (holder >= 0) {
      const qx::TZahyou& bp = m.Block->Positions[qx::kBallPosIndex];
      if (bp.X < 0 || bp.X > qx::kCourtLength || bp.Z < 0 || bp.Z > qx::kCourtDepth) {
        Note(m, out, "held ball at x " + std::to_string(bp.X) + " z " + std::to_string(bp.Z));
        out.HeldOutside += 1;
      }
      if (holder != runner_) {
        runner_ = holder;
        run_ = 0;
      }
    } else if (last_ >= 0) {
      if (state == qx::TQXBallState::kShot || state == qx::TQXBallState::kPass) {
        run_ = 0;
      } else {
        run_ += 1;
        if (run_ > out.LongestDropRun) {
          out.LongestDropRun = run_;
          if (run_ > 2) {
            Note(m, out,
                 "player " + std::to_string(last_) + " dropped the ball " + std::to_string(run_) +
                     " times in a row");
          }
        }
      }
    }
    last_ = holder;
  }

 private:
  static void Note(const qx::THeadlessMatch& m, TBallKeeping& out, const std::string& what) {
    if (out.FirstFault.empty()) {
      out.FirstFault = "frame " + std::to_string(m.Frame()) + ": " + what;
    }
  }
  int32_t last_ = -1;
  int32_t runner_ = -1;
  int32_t run_ = 0;
};

class HeldBall : public testing::RepoPackSuite {
 protected:
  static TBallKeeping Play(const qx::TMatchSetup& setup) {
    qx::THeadlessMatch m;
    const qx::THeadlessLoad loaded = m.Load(Folder());
    EXPECT_TRUE(loaded.ok()) << loaded.reason;
    m.Start(setup);
    TBallKeeping out;
    TKeepingWatch watch;
    while (!m.Step()) {
      watch.Frame(m, out);
    }
    return out;
  }
  static std::string Show(const qx::TMatchSetup& s, const TBallKeeping& k) {
    std::ostringstream o;
    o << "seed " << s.Seed << " teams " << s.TeamA << "," << s.TeamB << " level " << s.Level << ": "
      << k.FirstFault;
    return o.str();
  }
};

TEST_F(HeldBall, MatchesThatOnceLoopedKeepTheBallInside) {
  // A computer outfielder once took the ball outside its area, dropped it, chased it and
  // took it again until the shot clock ran out; and a player at a wall held the ball past
  // it (the last two).
  const qx::TMatchSetup cases[] = {{2, 14, 3, 2, -1},     {27, 3, 14, 2, -1},
                                   {112, 3, 14, 2, -1},   {161, 3, 14, 2, -1},
                                   {1099, -1, -1, 4, -1}, {1063, -1, -1, 3, -1}};
  for (const qx::TMatchSetup& s : cases) {
    const TBallKeeping k = Play(s);
    EXPECT_LE(k.LongestDropRun, 2) << Show(s, k);
    EXPECT_EQ(k.HeldOutside, 0) << Show(s, k);
  }
}

TEST_F(HeldBall, SeededMatchesKeepTheBallInside) {
  const char* env = std::getenv("QX_HELD_BALL_MATCHES");
  const int matches = env != nullptr ? std::atoi(env) : 20;
  int32_t longest = 0;
  for (int i = 0; i < matches; ++i) {
    const auto seed = static_cast<uint32_t>(1000 + i);
    const qx::TMatchSetup s{seed, -1, -1, i % 5, -1};
    const TBallKeeping k = Play(s);
    EXPECT_LE(k.LongestDropRun, 2) << Show(s, k);
    EXPECT_EQ(k.HeldOutside, 0) << Show(s, k);
    longest = std::max(longest, k.LongestDropRun);
  }
  RecordProperty("longest_drop_run", longest);
  std::printf("%d matches, longest run of drops by one player: %d\n", matches, longest);
}

}  // namespace
}  // namespace qxdata

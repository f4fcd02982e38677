// Ball flight: exact positions and speeds frame by frame for a fall, a throw,
// floor bounces, the walls at each height band, the ceiling and rest; landing
// prediction, zones, possession and the curve.
#include <gtest/gtest.h>

#include <cstring>

#include "match/support/fake_ball_peers.h"

namespace qx {
namespace {

using testing::BallRig;

struct Vel {
  int32_t x, y, z, dx, dy, dz;
};

void Place(BallRig& r, TQXBallState st, Vel v) {
  r.rec.State = static_cast<uint8_t>(st);
  r.pos.X = v.x;
  r.pos.Y = v.y;
  r.pos.Z = v.z;
  r.pos.DX = v.dx;
  r.pos.DY = v.dy;
  r.pos.DZ = v.dz;
}

void ExpectAt(const BallRig& r, Vel v) {
  EXPECT_EQ(r.pos.X, v.x);
  EXPECT_EQ(r.pos.Y, v.y);
  EXPECT_EQ(r.pos.Z, v.z);
  EXPECT_EQ(r.pos.DX, v.dx);
  EXPECT_EQ(r.pos.DY, v.dy);
  EXPECT_EQ(r.pos.DZ, v.dz);
}

TEST(BallFlight, ServedBallFallsUnderTruncatedGravityAndFirstBounceIsWeak) {
  BallRig r;
  r.ball.DropBallAtCentre(0);
  ExpectAt(r, {17600, 21600, 5600, 0, 0, 0});
  EXPECT_EQ(r.rec.WeakBounce, 1);
  // BWGRV 24 at FCTOVEKMAG 320 is 7.5, truncated to 7 per frame.
  r.ball.Update();
  ExpectAt(r, {17600, 21593, 5600, 0, -7, 0});
  r.ball.Update();
  ExpectAt(r, {17600, 21579, 5600, 0, -14, 0});
  r.ball.Update();
  ExpectAt(r, {17600, 21558, 5600, 0, -21, 0});

  // The first floor contact keeps only a third of the rebound.
  Place(r, TQXBallState::kLoose, {17600, 100, 5600, 0, -300, 0});
  r.ball.Update();
  ExpectAt(r, {17600, 0, 5600, 0, (307 - 60) / 3, 0});
  EXPECT_EQ(r.rec.WeakBounce, 0);
}

TEST(BallFlight, CentreDropParksAtTheCentreLine) {
  BallRig r;
  for (int side : {-1, 0, 1}) {
    r.ball.DropBallAtCentre(side);
    EXPECT_EQ(r.pos.X, side == -1 ? 25600 : (side == 0 ? 17600 : 33600));
    EXPECT_EQ(r.pos.Y, 21600);
    EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
  }
}

TEST(BallFlight, FloorBounceDampsAndRestsAtTheEndSpeed) {
  BallRig r;
  Place(r, TQXBallState::kLoose, {20000, 100, 5000, 1000, -300, -500});
  r.ball.Update();
  // dy -307 reaches the floor: -(dy + BWABSDY) up, x 30 % and z 20 % kept.
  ExpectAt(r, {21000, 0, 4500, 300, 247, -100});
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));

  // Falling at exactly BWENDDY: no bounce, the ball comes to rest.
  Place(r, TQXBallState::kLoose, {20000, 50, 5000, 40, -93, 0});
  r.rec.LandX = 20040;  // the point predicted during the flight
  r.rec.LandZ = 5000;
  r.rec.PossessionSide = 1;
  r.ball.Update();
  ExpectAt(r, {20040, 0, 5000, 0, 0, 0});
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kStopped));
  // At rest inside the left half: possession passes to side 0.
  EXPECT_EQ(r.rec.PossessionSide, 0);

  // A fast fall is limited to BWMAXDY before the bounce.
  Place(r, TQXBallState::kPass, {20000, 100, 5000, 0, -700, 0});
  r.rec.PassGravity = 10;
  r.ball.Update();
  EXPECT_EQ(r.pos.DY, 400 - 60);
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
}

struct WallCase {
  const char* name;
  Vel start;
  Vel expect;
};

TEST(BallFlight, WallsDampByHeightBand) {
  const WallCase cases[] = {
      // side wall, low band (below LOWALLHIGHT): LO keys 10 / 10
      {"right low", {51100, 1007, 5000, 300, 0, 200}, {51200, 1007, 5200, -30, 0, 20}},
      // side wall, plain band: 50 / 40, a rising ball stops rising
      {"left plain", {100, 5000, 5000, -300, 107, 200}, {0, 5107, 5200, 150, 0, 80}},
      // side wall, high band (above HIWALLHIGHT): HI keys, set to 20 / 30 here
      {"right high", {51100, 10007, 5000, 300, 0, -200}, {51200, 10007, 4800, -60, 0, -60}},
      // end wall (z), plain band: x kept 50 %, z reversed at 40 %, dy unchanged
      {"far plain", {20000, 5007, 11100, 300, -5, 200}, {20300, 5002, 11200, 150, -5, -80}},
      // end wall, low band
      {"near low", {20000, 1007, 100, 300, 0, -200}, {20300, 1007, 0, 30, 0, 20}},
  };
  for (const WallCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallRig r;
    r.k.QXB.XWALLABSDXHI = 20;
    r.k.QXB.XWALLABSDZHI = 30;
    Place(r, TQXBallState::kShot, c.start);
    r.rec.Special = -1;
    r.peers.cpu[0] = true;
    r.rec.ThrowerSide = 0;
    r.ball.Update();
    ExpectAt(r, c.expect);
    EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
  }
}

TEST(BallFlight, CeilingStopsShotsButNotLobsLoosesOrPasses) {
  {
    BallRig r;
    Place(r, TQXBallState::kShot, {10000, 39900, 5000, 500, 200, 0});
    r.rec.Special = -1;
    r.peers.cpu[0] = true;
    r.rec.ThrowerSide = 0;
    r.ball.Update();
    ExpectAt(r, {10500, 40000, 5000, 0, 0, 0});
    EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
  }
  {
    BallRig r;  // special 17 keeps flying along the ceiling
    r.shots[17].Param[0] = 0;
    Place(r, TQXBallState::kShot, {10000, 39900, 5000, 500, 200, 0});
    r.rec.Special = 17;
    r.peers.cpu[0] = true;
    r.ball.Update();
    ExpectAt(r, {10500, 40000, 5000, 500, 200, 0});
    EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kShot));
  }
  {
    BallRig r;  // a loose ball is only held at the height
    Place(r, TQXBallState::kLoose, {10000, 39900, 5000, 500, 207, 0});
    r.ball.Update();
    ExpectAt(r, {10500, 40000, 5000, 500, 200, 0});
  }
  {
    BallRig r;  // a pass never meets the ceiling
    Place(r, TQXBallState::kPass, {10000, 39900, 5000, 500, 210, 0});
    r.rec.PassGravity = 10;
    r.rec.PassCountdown = -1;
    r.ball.Update();
    ExpectAt(r, {10500, 40100, 5000, 500, 200, 0});
  }
}

TEST(BallFlight, OrdinaryShotFliesStraightThenReboundsAtShotSpeed) {
  BallRig r;
  r.rank[0].Col[kRankFloorReboundSpeed] = 10;  // ScaleSpeed 32
  Place(r, TQXBallState::kShot, {10000, 3000, 5600, 1200, -100, 0});
  r.rec.Special = -1;
  r.rec.SpinStep = 15;
  r.peers.cpu[0] = true;
  r.rec.ThrowerSide = 0;
  r.ball.Update();
  ExpectAt(r, {11200, 2900, 5600, 1200, -100, 0});
  EXPECT_EQ(r.rec.Frames, 1);
  EXPECT_EQ(r.rec.Spin, 15);
  EXPECT_EQ(r.rec.Predicted, 1);
  EXPECT_EQ(r.rec.LandX, 11200 + 1200 * 29);
  for (int i = 0; i < 29; ++i) {
    r.ball.Update();
  }
  ExpectAt(r, {10000 + 1200 * 30, 0, 5600, 1200, -100, 0});
  r.ball.Update();
  // A 45-degree minimum climb: a = 1200, t = 1697.05..; k = dy = Trunc(32 x 1200 / t) = 22.
  ExpectAt(r, {10000 + 1200 * 31, 0, 5600, 22, 22, 0});
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
}

TEST(BallFlight, PassRisesAndFallsUnderItsOwnGravity) {
  BallRig r;
  Place(r, TQXBallState::kPass, {10000, 1600, 5600, 300, 100, -50});
  r.rec.PassGravity = 12;
  r.rec.PassCountdown = 2;
  r.rec.NoHitCountdown = 1;
  r.ball.Update();
  ExpectAt(r, {10300, 1688, 5550, 300, 88, -50});
  EXPECT_EQ(r.rec.PassCountdown, 1);
  EXPECT_EQ(r.rec.NoHitCountdown, 0);
  // predicted once: t1 = 7, peak 1,688 + 88 x 88 / 24 = 2,010, frames 18 + 7 = 25
  EXPECT_EQ(r.rec.LandX, 10300 + 300 * 25);
  EXPECT_EQ(r.rec.LandZ, 5550 - 50 * 25);
  r.ball.Update();
  ExpectAt(r, {10600, 1764, 5500, 300, 76, -50});
  EXPECT_EQ(r.rec.PassCountdown, 0);
  r.ball.Update();
  EXPECT_EQ(r.rec.PassCountdown, 0);
}

struct HolderCase {
  const char* name;
  TQXBallState before;
  int side, member;
  uint8_t otherKind, ownKind;
  int defences, offences;
  bool targetTimer;    // the target side's position timer restarted (a completed pass)
  bool passerRebuild;  // the passing side asked to rebuild (an interception)
};

TEST(BallFlight, GivingTheBallRebuildsTheFormations) {
  const HolderCase cases[] = {
      {"pick-up by an infielder", TQXBallState::kLoose, 0, 1, 0, 0, 1, 0, false, false},
      {"defence already built", TQXBallState::kLoose, 0, 1, 3, 0, 0, 0, false, false},
      {"outfielder holder", TQXBallState::kLoose, 1, 5, 0, 0, 1, 1, false, false},
      {"outfielder, offence kind 1", TQXBallState::kLoose, 1, 5, 0, 1, 1, 0, false, false},
      {"completed pass", TQXBallState::kPass, 0, 2, 0, 0, 1, 0, true, false},
      {"interception", TQXBallState::kPass, 1, 2, 0, 0, 1, 0, false, true},
  };
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    BallRig r;
    r.rec.State = static_cast<uint8_t>(c.before);
    r.rec.ThrowerSide = 0;
    r.rec.TargetSide = 1;
    r.peers.teams[1 - c.side].FormKind = c.otherKind;
    r.peers.teams[c.side].FormKind = c.ownKind;
    r.peers.teams[0].RebuildReq = 0;
    r.peers.teams[1].RebuildReq = 1;
    r.peers.teams[0].HandOverCount = 5;
    r.pos.DX = 100;
    r.ball.SetHolder(c.side, c.member);
    EXPECT_EQ(r.peers.defences[1 - c.side], c.defences);
    EXPECT_EQ(r.peers.offences[c.side], c.offences);
    EXPECT_EQ(r.peers.teams[0].HandOverCount, 0);
    EXPECT_EQ(r.peers.teams[1].FormTimer, c.targetTimer ? 60 : 0);
    if (c.passerRebuild) {
      EXPECT_EQ(r.peers.teams[0].RebuildReq, 1);
    }
    EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kHeld));
    EXPECT_EQ(r.rec.HolderSide, c.side);
    EXPECT_EQ(r.rec.HolderMember, c.member);
    EXPECT_EQ(r.rec.ThrowerMember, c.member);
    EXPECT_EQ(r.rec.TargetSide, 1 - c.side);
    EXPECT_EQ(r.pos.DX, 0);
  }
}

TEST(BallFlight, ShotWithoutHorizontalSpeedReversesAtTheFloor) {
  BallRig r;
  Place(r, TQXBallState::kShot, {10000, 50, 5600, 0, -100, 0});
  r.rec.Special = -1;
  r.peers.cpu[0] = true;
  r.rec.ThrowerSide = 0;
  r.ball.Update();
  ExpectAt(r, {10000, 0, 5600, 0, 100, 0});
}

TEST(BallFlight, LandingPredictionAndInnerPoint) {
  BallRig r;
  Place(r, TQXBallState::kLoose, {10000, 14400, 5000, 100, 0, -50});
  r.ball.PredictLanding(8);
  // peak 14,400, frames sqrt(3,600) = 60
  EXPECT_EQ(r.rec.LandX, 16000);
  EXPECT_EQ(r.rec.LandZ, 2000);
  EXPECT_EQ(r.rec.InnerZ, 2600);
  EXPECT_EQ(r.rec.InnerX, 10000 + 6000 * 80 / 100);
  EXPECT_EQ(r.rec.InnerMoved, 1);
  EXPECT_EQ(r.rec.PredictionMade, 1);

  // Once per flight; and no gravity predicts nothing.
  r.pos.DX = 0;
  r.ball.PredictLanding(8);
  EXPECT_EQ(r.rec.LandX, 16000);
  r.rec.PredictionMade = 0;
  r.ball.PredictLanding(0);
  EXPECT_EQ(r.rec.PredictionMade, 0);
}

TEST(BallFlight, LandingZonesCountTheOutfieldReachOfTheOtherSideOnlyAtRest) {
  BallRig r;
  // Side 1's near outfielder (member 5) reaches 10 pixels beyond its line.
  r.peers.rows[1][kNearOutfielder].Col[kRankReachFirst + 1] = 10;
  Place(r, TQXBallState::kStopped, {12000, 0, 3000, 0, 0, 0});
  r.ball.Update();
  EXPECT_EQ(r.rec.LandZone, 0);
  EXPECT_EQ(r.rec.LandOwner, 0);
  EXPECT_EQ(r.rec.ReachZone[1], 5);
  EXPECT_EQ(r.rec.ReachOwner[1], 1);
  EXPECT_EQ(r.rec.ReachZone[0], 0);
  // Behind the slanted end line of the left half: zone 6 owned by side 1.
  Place(r, TQXBallState::kStopped, {7000, 0, 5000, 0, 0, 0});
  r.ball.Update();
  EXPECT_EQ(r.rec.LandZone, 6);
  EXPECT_EQ(r.rec.LandOwner, 1);
}

TEST(BallFlight, PossessionExpiresAndReservesOnTheOtherSide) {
  BallRig r;
  r.rec.Phase = 2;
  Place(r, TQXBallState::kHeld, {10000, 0, 5000, 0, 0, 0});
  r.ball.SetPossession(0, true);
  EXPECT_EQ(r.rec.PossessionLeft, 900);
  r.rec.PossessionLeft = 2;
  r.peers.teams[0].Controlled = -1;  // nobody in control: the clock stands
  r.ball.Update();
  EXPECT_EQ(r.rec.PossessionLeft, 2);
  r.peers.teams[0].Controlled = 1;
  r.ball.Update();
  EXPECT_EQ(r.rec.PossessionLeft, 1);
  EXPECT_EQ(r.rec.PossessionLasted, 1);
  r.ball.Update();
  EXPECT_EQ(r.pos.X, 33600);
  EXPECT_EQ(r.rec.State, static_cast<uint8_t>(TQXBallState::kLoose));
  EXPECT_EQ(r.rec.PossessionSide, -1);

  r.opt.BallTime = 0;  // no limit
  r.ball.SetPossession(1, true);
  EXPECT_EQ(r.rec.PossessionLeft, 0);
}

TEST(BallFlight, CurvePushesSidewaysAfterTheLagAndNeverWithoutHorizontalSpeed) {
  BallRig r;
  r.rank[0].Col[kRankCurveSide] = 5;
  Place(r, TQXBallState::kShot, {10000, 5000, 5000, 1000, 0, 0});
  r.rec.Special = -1;
  r.rec.ThrowerSide = 0;
  r.peers.held[0].insert(TPadDir::kDown);  // normal (0, -1): down pushes toward smaller z
  for (int i = 0; i < 9; ++i) {
    r.ball.Update();
    EXPECT_EQ(r.pos.Z, 5000);
  }
  r.ball.Update();
  EXPECT_EQ(r.rec.CurveHoldX, -10);
  EXPECT_EQ(r.rec.ExtraZ, -50);
  EXPECT_EQ(r.pos.Z, 4950);
  EXPECT_EQ(r.pos.DZ, 0);  // the velocity itself never changes

  BallRig still;
  Place(still, TQXBallState::kShot, {10000, 5000, 5000, 0, 0, 0});
  still.rec.Special = -1;
  still.rec.ThrowerSide = 0;
  still.k.QXSHOOT.CRVLAG = 1;
  still.peers.held[0].insert(TPadDir::kLeft);
  still.peers.held[0].insert(TPadDir::kRight);
  still.ball.Update();
  EXPECT_EQ(still.rec.ExtraX, 0);
  EXPECT_EQ(still.rec.ExtraZ, 0);
}

TEST(BallFlight, PictureCellsFollowTheSpecialsKind) {
  BallRig r;
  r.shots[5].Picture = 5;
  r.shots[6].Picture = 6;
  r.shots[6].Param[0] = 1000;
  r.peers.cpu[0] = true;
  Place(r, TQXBallState::kShot, {10000, 5000, 5000, 10, 0, 0});
  r.rec.Special = 5;
  const int32_t kind5[8] = {0, 5, 6, 7, 8, 7, 6, 5};
  for (int f = 1; f <= 48; ++f) {
    r.ball.Update();
    EXPECT_EQ(r.rec.Cell, kind5[(f % 48) / 6]) << f;
  }
  // A hold kind shows its eighth cell from frame 48 on; cell 255 hides the ball.
  BallRig h;
  h.shots[6].Picture = 6;
  h.shots[6].Param[0] = 1000;
  h.peers.cpu[0] = true;
  Place(h, TQXBallState::kShot, {10000, 5000, 5000, 10, 0, 0});
  h.rec.Special = 6;
  h.rec.Frames = 47;
  h.ball.Update();
  EXPECT_EQ(h.rec.Cell, 255);
  EXPECT_EQ(h.rec.Hidden, 1);
  h.ball.Update();
  EXPECT_EQ(h.rec.Cell, 255);
  // Kinds outside 0..8 show the plain ball.
  h.shots[6].Picture = -3;
  h.ball.Update();
  EXPECT_EQ(h.rec.Cell, 0);
}

TEST(BallFlight, BallSoundsFollowTheBallUntilTheLoopEnds) {
  BallRig r;
  testing::FakeBallSound sound;
  r.links.Sound = &sound;
  r.ball.Relink(r.links);
  r.rec.Phase = 2;

  // A looping sound is remembered and re-panned every frame while it plays.
  Place(r, TQXBallState::kPass, {51200, 5000, 5600, 0, 0, 0});
  r.ball.PlayBallSound(28, true);
  EXPECT_EQ(r.rec.LoopSound, 28);
  EXPECT_EQ(r.rec.LoopPlaying, 1);
  ASSERT_EQ(sound.pans.size(), 1u);
  EXPECT_EQ(sound.pans[0], 300);  // the right edge, pan width 1
  r.ball.Update();
  r.ball.Update();
  EXPECT_EQ(sound.adjusted, (std::vector<int32_t>{28, 28}));
  r.ball.StopBallSound();
  EXPECT_EQ(sound.stopped, (std::vector<int32_t>{28}));
  EXPECT_EQ(r.rec.LoopPlaying, 0);
  // What the sound card plays never enters the match record: an effect that has ended on the
  // card leaves the loop flag as the match set it, so peers with and without sound agree.
  r.ball.PlayBallSound(28, true);
  sound.playing = false;
  r.ball.Update();
  EXPECT_EQ(r.rec.LoopPlaying, 1);
  r.ball.StopBallSound();
  EXPECT_EQ(r.rec.LoopPlaying, 0);

  // Every floor contact knocks once.
  sound.played.clear();
  Place(r, TQXBallState::kLoose, {20000, 50, 5600, 0, -300, 0});
  r.ball.Update();
  EXPECT_EQ(sound.played, (std::vector<int32_t>{12}));

  // Numbers outside the sound banks (a bad record or peer) are not played.
  sound.played.clear();
  r.ball.PlayBallSound(128, true);
  r.ball.PlayBallSound(-1, false);
  EXPECT_TRUE(sound.played.empty());
  EXPECT_EQ(r.rec.LoopPlaying, 0);

  // The attract demo is silent.
  r.links.DemoMode = true;
  r.ball.Relink(r.links);
  r.ball.PlayBallSound(13, true);
  EXPECT_TRUE(sound.played.empty());
  EXPECT_EQ(r.rec.LoopPlaying, 0);
}

TEST(BallFlight, RecordsFromAPeerWithWildValuesStepSafely) {
  // A snapshot may carry any bytes; every index taken from the record is checked.
  // Specials -1..20 fly their patterns over an all-zero shot table, whose
  // divisors the patterns must survive too.
  for (uint8_t fill : {0x00, 0x7F, 0x80, 0xFF, 0x41}) {
    for (int i = 0; i < 4 + 22; ++i) {
      const uint8_t state = i < 4 ? static_cast<uint8_t>(i == 2 ? 4 : i) : 2;
      SCOPED_TRACE(int(fill) * 100 + i);
      BallRig r;
      std::memset(&r.rec, fill, sizeof(r.rec));
      r.rec.State = state;
      if (i >= 4) {
        r.rec.Special = static_cast<int8_t>(i - 5);
      }
      if (fill == 0x7F || fill == 0x80) {
        // valid players, wild phases and counters
        r.rec.AimSide = 1;
        r.rec.AimMember = 0;
        r.rec.ThrowerSide = 0;
        r.rec.ThrowerMember = 0;
      }
      r.rec.Phase = 2;
      r.pos.X = 20000;
      r.pos.Y = 3000;
      r.pos.Z = 5000;
      r.pos.DX = 300;
      r.pos.DY = -20;
      for (int f = 0; f < 40; ++f) {
        r.ball.Update();
        r.ball.UpdateHitBox();
        r.ball.CheckCollision();
        ASSERT_TRUE(testing::OnCourt(r.pos));
      }
    }
  }
}

}  // namespace
}  // namespace qx

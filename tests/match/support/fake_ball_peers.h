// A ball with everything it reaches made of plain records: two teams, fourteen
// players with one rank row each, pads as a set of held directions, and logs
// of the calls the ball makes on players.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "data/glb_const.h"
#include "data/scene_data.h"
#include "match/ball_core.h"
#include "match/ball_peers.h"
#include "sound_input/sound_service.h"

namespace qx::testing {

class FakeBallPeers : public TBallPeers {
 public:
  FakeBallPeers() {
    for (int s = 0; s < 2; ++s) {
      teams[s].Controlled = 0;
      teams[s].Receiver = -1;
      teams[s].Receiver2 = -1;
      for (int m = 0; m < 7; ++m) {
        active[s][m] = true;
        players[s][m].CatchTime = -1;
        players[s][m].Life = 50;
        players[s][m].Unhurt = 1;
        players[s][m].Dir8 = -1;
      }
    }
  }

  TQXTeamRec& TeamRec(int side) override { return teams[side]; }
  void PickControlled(int side) override { ++picks[side]; }
  void BuildDefence(int side) override { ++defences[side]; }
  void BuildOffence(int side) override { ++offences[side]; }
  bool IsCpuSide(int side) const override { return cpu[side]; }
  bool IsBeaten(int side) const override { return beaten[side]; }
  void SetControlled(int side, int member) override { teams[side].Controlled = member; }
  bool DirDown(int side, TPadDir d) const override { return held[side].count(d) != 0; }
  bool PlayerActive(int side, int member) const override { return active[side][member]; }
  TQXPlayerRec& PlayerRec(int side, int member) override { return players[side][member]; }
  TZahyou& PlayerPos(int side, int member) override { return pos[side][member]; }
  const TQXRankRow& PlayerRankRow(int side, int member, int) const override {
    return rows[side][member];
  }
  void SetMType(int side, int member, uint8_t type, bool) override {
    players[side][member].MType = type;
  }
  void CatchBall(int side, int member, bool, bool) override { catches.push_back({side, member}); }
  void ShowDamage(const TZahyou&, int32_t dmg) override { damages.push_back(dmg); }
  TQXMatchResult* MatchResult(int side) override { return &results[side]; }

  std::array<TQXTeamRec, 2> teams{};
  TQXPlayerRec players[2][7]{};
  TZahyou pos[2][7]{};
  bool active[2][7]{};
  TQXRankRow rows[2][7]{};
  bool cpu[2]{};
  bool beaten[2]{};
  std::set<TPadDir> held[2];
  int picks[2]{};
  int defences[2]{};
  int offences[2]{};
  std::vector<std::pair<int, int>> catches;
  std::vector<int32_t> damages;
  TQXMatchResult results[2]{};
};

// A sound service that records the effects played, adjusted and stopped; an
// adjusted effect reports itself as still playing while `playing` is set.
class FakeBallSound final : public TSilentSound {
 public:
  FakeBallSound() { SetPanWidth(1); }
  void PlaySE(int32_t n, int32_t pan, int32_t, int32_t, int32_t) override {
    played.push_back(n);
    pans.push_back(pan);
  }
  bool AdjustSE(int32_t n, int32_t, int32_t, int32_t, int32_t) override {
    adjusted.push_back(n);
    return playing;
  }
  void StopSE(int32_t n) override { stopped.push_back(n); }

  bool playing = true;
  std::vector<int32_t> played, pans, adjusted, stopped;
};

// Whether a ball position lies on the court: x 0..51,200, z 0..11,200 and not
// below the floor.
inline ::testing::AssertionResult OnCourt(const TZahyou& p) {
  if (p.X >= 0 && p.X <= 51200 && p.Z >= 0 && p.Z <= 11200 && p.Y >= 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "ball at x " << p.X << ", y " << p.Y << ", z " << p.Z;
}

// A ball over its own record, position, default constants, a rank table and a
// special-shot table, wired to FakeBallPeers.
struct BallRig {
  BallRig() {
    k = DefaultConstBlock();
    opt.ComLevel = kLevelNormal;
    opt.BallTime = 3;
    opt.ShotSpeed = 2;
    opt.Gravity = 2;
    links.Rec = &rec;
    links.Pos = &pos;
    links.Const = &k;
    links.RankTable = rank;
    links.ShotTable = shots;
    links.Option = &opt;
    links.Peers = &peers;
    ball.Relink(links);
  }
  BallRig(const BallRig&) = delete;

  TQXBallRec rec{};
  TZahyou pos{};
  TQXConstBlock k{};
  TQXRankRow rank[kRankRows]{};
  TQXShotRec shots[kShotRecCount]{};
  TQXOptionRec opt{};
  FakeBallPeers peers;
  TBallLinks links;
  TBallCore ball{TBallLinks{}};
};

}  // namespace qx::testing

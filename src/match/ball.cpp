// The ball object: binds TBallCore to the state block and the match, and
// answers the core's questions about teams and players.
#include "match/ball.h"

#include <cassert>

#include <cstring>
#include <memory>

#include "data/glb_const.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/ball_drawer.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/player.h"
#include "match/team.h"
#include "sound_input/di_vek.h"

namespace qx {

namespace {

// Sides and members reach the ball from the match's own records, which the snapshot
// checks keep in range: a bad one is a fault of the match code, loud in a debug build
// and folded into range in a release build.
int CheckedSide(int side) {
  assert((side == 0 || side == 1) && "side out of range");
  return side & 1;
}

}  // namespace

namespace {
const TQXConstBlock kZeroBlock{};
}

TQXBall::TQXBall(TAllObTx& block, TMatchEnv& env, TBallOutputs outputs)
    : TBallObj(block, env), out_(std::move(outputs)), core_(TBallLinks{}) {
  Pos = &all_ob_tx_.PosAt(kBallPosIndex);
}

const TQXConstBlock& TQXBall::K() const {
  return env_.Const != nullptr ? *env_.Const : kZeroBlock;
}

const TQXOptionRec* TQXBall::Option() const {
  return env_.SceneData != nullptr ? &env_.SceneData->Options[0] : nullptr;
}

TBallCore& TQXBall::Core() {
  // The links are taken afresh on every call: the sound service, the demo flag
  // and the option record may be swapped between matches.
  TBallLinks l;
  l.Rec = &all_ob_tx_.BallRec;
  l.Pos = Pos;
  l.Const = &K();
  l.RankTable = all_ob_tx_.RankTable;
  l.ShotTable = all_ob_tx_.ShotTable;
  l.Option = Option();
  l.Peers = this;
  l.Sound = env_.Sound;
  l.DemoMode = env_.DemoMode;
  core_.Relink(l);
  return core_;
}

TQXPlayer& TQXBall::PlayerAt(int side, int member) const {
  return all_ob_tx_.AllObj->Player(side, member);
}

// --- match object ---

void TQXBall::Init() {
  TGenVEKObj::Init();
  all_ob_tx_.BallRec.PosLink = kBallPosIndex;
  Pos = &all_ob_tx_.PosAt(kBallPosIndex);
  Core().Init();
}

void TQXBall::Update() {
  Core().Update();
}
void TQXBall::UpdateHitBox() {
  Core().UpdateHitBox();
}
void TQXBall::CheckCollision() {
  Core().CheckCollision();
}

void TQXBall::SaveCoords() {
  std::memcpy(&all_ob_tx_.Snapshot.BallPos, &all_ob_tx_.PosAt(kBallPosIndex), sizeof(TZahyou));
}

void TQXBall::RestoreCoords() {
  std::memcpy(&all_ob_tx_.PosAt(kBallPosIndex), &all_ob_tx_.Snapshot.BallPos, sizeof(TZahyou));
}

void TQXBall::Draw(TBallDrawer& drawer) {
  drawer.DrawBallShadow();
  drawer.DrawBallSprite(Pos->X, Pos->Y, all_ob_tx_.BallRec.Spin, Pos->Z);
}

// --- the ball ---

void TQXBall::SetBallState(TQXBallState state, bool flag) {
  Core().SetBallState(state, flag);
}
void TQXBall::StopBall() {
  Core().StopBall();
}
void TQXBall::SetHolder(int side, int member) {
  Core().SetHolder(side, member);
}
void TQXBall::DropBallAtCentre(int side) {
  Core().DropBallAtCentre(side);
}
void TQXBall::SetPossession(int side, bool force) {
  Core().SetPossession(side, force);
}
void TQXBall::PredictLanding(int32_t g) {
  Core().PredictLanding(g);
}
void TQXBall::PlayBallSound(int32_t n, bool loop) {
  Core().PlayBallSound(n, loop);
}
void TQXBall::StopBallSound() {
  Core().StopBallSound();
}
int32_t TQXBall::ScaleBallSpeed(int32_t v) {
  return Core().ScaleBallSpeed(v);
}

// --- TBallPeers ---

TQXTeamRec& TQXBall::TeamRec(int side) {
  return all_ob_tx_.TeamRecs[CheckedSide(side)];
}

// The team operations wait for the container: a ball set up before its match
// objects exist has no teams to ask.
void TQXBall::PickControlled(int side) {
  if (all_ob_tx_.AllObj != nullptr) {
    all_ob_tx_.AllObj->Team(CheckedSide(side)).PickControlled(true);
  }
}
void TQXBall::BuildDefence(int side) {
  if (all_ob_tx_.AllObj != nullptr) {
    all_ob_tx_.AllObj->Team(CheckedSide(side)).BuildDefence();
  }
}
void TQXBall::BuildOffence(int side) {
  if (all_ob_tx_.AllObj != nullptr) {
    all_ob_tx_.AllObj->Team(CheckedSide(side)).BuildOffence(false);
  }
}
bool TQXBall::IsCpuSide(int side) const {
  return all_ob_tx_.AllObj != nullptr && all_ob_tx_.AllObj->Team(CheckedSide(side)).IsCpu();
}
bool TQXBall::IsBeaten(int side) const {
  return all_ob_tx_.AllObj != nullptr && all_ob_tx_.AllObj->Team(CheckedSide(side)).IsBeaten();
}
void TQXBall::SetControlled(int side, int member) {
  if (all_ob_tx_.AllObj != nullptr) {
    all_ob_tx_.AllObj->Team(CheckedSide(side)).SetControlled(member);
  }
}

bool TQXBall::DirDown(int side, TPadDir d) const {
  if (all_ob_tx_.AllObj == nullptr) {
    return false;
  }
  const TDIVEK* pad = all_ob_tx_.AllObj->Team(CheckedSide(side)).Input();
  return pad != nullptr && pad->DirDown(d);
}

bool TQXBall::PlayerActive(int side, int member) const {
  return PlayerAt(side, member).Active != 0;
}
TQXPlayerRec& TQXBall::PlayerRec(int side, int member) {
  return *PlayerAt(side, member).Rec;
}
TZahyou& TQXBall::PlayerPos(int side, int member) {
  return *PlayerAt(side, member).Pos;
}

const TQXRankRow& TQXBall::PlayerRankRow(int side, int member, int ability_byte) const {
  return all_ob_tx_.RankTable[AbilityRankRow(PlayerAt(side, member).Ability, ability_byte)];
}

void TQXBall::SetMType(int side, int member, uint8_t type, bool force) {
  PlayerAt(side, member).SetMType(type, force);
}

void TQXBall::CatchBall(int side, int member, bool face, bool quiet) {
  CatchBall(PlayerAt(side, member), face, quiet);
}

void TQXBall::ShowDamage(const TZahyou& at, int32_t dmg) {
  if (out_.DamagePopUp) {
    out_.DamagePopUp(at.X, at.Y, at.Z, dmg);
  }
}

TQXMatchResult* TQXBall::MatchResult(int side) {
  return out_.Results != nullptr ? &(*out_.Results)[CheckedSide(side)] : nullptr;
}

TAllObj::TBallFactory MatchBallFactory(TBallOutputs outputs) {
  return [outputs](TAllObTx& block, TMatchEnv& env) -> std::unique_ptr<TBallObj> {
    return std::make_unique<TQXBall>(block, env, outputs);
  };
}

}  // namespace qx

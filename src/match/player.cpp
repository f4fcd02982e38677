// Player binding, queries, distances, the hand point of a held ball, the hurt
// box, the per-frame stage order and the position record's snapshot slot.
#include "match/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/glb_const.h"
#include "data/int_math.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/match_math.h"
#include "match/team.h"

namespace qx {

namespace {

// Start positions are in pixels; Init multiplies them by 100 into position units.
struct TStartPos {
  int32_t X;
  int32_t Z;
};
// Side 0 start positions in pixels by member.
constexpr TStartPos kStartPos[7] = {{120, 70},  {110, 30}, {200, 70}, {190, 30},
                                    {300, 100}, {320, 8},  {440, 56}};

}  // namespace

// OtherSide is 1 - side, so side must be 0 or 1.
TQXPlayer::TQXPlayer(TAllObTx& block, int member, int side, TMatchEnv& env)
    : TGenVEKObj(block, env),
      OtherSide(static_cast<uint8_t>(1 - side)),
      Member(static_cast<uint8_t>(member)),
      Side(static_cast<uint8_t>(side)) {
  Rec = &block.PlayerRecs[side][member];
  Pos = &block.PosAt(kPlayerPosIndex(side, member));
}

TQXTeam& TQXPlayer::OwnTeam() const {
  return all_ob_tx_.AllObj->Team(Side);
}
TQXTeam& TQXPlayer::OtherTeam() const {
  return all_ob_tx_.AllObj->Team(OtherSide);
}
TBallObj& TQXPlayer::Ball() const {
  return all_ob_tx_.AllObj->Ball();
}

// An order outside 0..kSideMembers-1 falls back to roster slot 0, and a team index at or past
// kRosterTeams falls back to team 0. For each rank group, the loop takes the row the ability
// selects and points at that group's first column in the row.
void TQXPlayer::BindToSettings() {
  const TQXSceneSettings& set = env_.SceneData->Settings;
  const int32_t order = set.MemberOfSlot[Side][Member];
  // An unset order entry would index outside the team; the first character stands in.
  Order = static_cast<uint8_t>((order >= 0 && order < kSideMembers) ? order : 0);
  const int team = set.Team[Side] < kRosterTeams ? set.Team[Side] : 0;
  Ability = &all_ob_tx_.ActiveAbility(Side, team, Order);
  Face = all_ob_tx_.ActiveChar(Side, team, Order).Face;
  for (int g = 0; g < kRankGroups; ++g) {
    const int32_t row = AbilityRankRow(Ability, raSpin + g);
    RankGroup[g] = &all_ob_tx_.RankTable[row].Col[kRankGroupSpans[g].First];
  }
}

// Reads the column relative to the start of its group. For example, a column 2 past the group's
// First reads element 2 of the group pointer.
int32_t TQXPlayer::Rank(int column) const {
  const int g = RankGroupOf(column);
  return RankGroup[g][column - kRankGroupSpans[g].First];
}

void TQXPlayer::Init() {
  TGenVEKObj::Init();
  BindToSettings();
  // Rec and Pos are relinked here because InitWalker points them at side 0 member 0's slots, which
  // another member may have used before.
  Rec = &all_ob_tx_.PlayerRecs[Side][Member];
  Pos = &all_ob_tx_.PosAt(kPlayerPosIndex(Side, Member));
  Pos->Clear();
  // The whole record is zeroed, so every field not set below starts the match at 0.
  std::memset(static_cast<void*>(Rec), 0, sizeof(TQXPlayerRec));
  Rec->PosLink = kPlayerPosIndex(Side, Member);
  Rec->Life = Ability->Life;
  Rec->Unhurt = 1;
  if (Ability->Flags & kAbilityRevives) {
    Rec->Revives = env_.Const->QXDBG.KESOREST;
  }
  Rec->LightJump = (Ability->Flags & kAbilityLightJump) ? 1 : 0;
  Pos->Y = 0;
  // In the demo every member starts at X 0, Z 9200; side 1 then mirrors X to kCourtLength.
  if (env_.DemoMode) {
    Pos->X = 0;
    Pos->Z = 9200;
  } else {
    // For example, member 4 starts at X 30000, Z 10000 before mirroring.
    Pos->X = kStartPos[Member].X * 100;
    Pos->Z = kStartPos[Member].Z * 100;
  }
  Pos->Tie = Member * 10;
  Infield = Member <= kLastInfielder ? 1 : 0;
  // Only the facings: the base facing stays as the cleared record has it until a dash sets it.
  Pos->SetFacingX(Member <= kLastInfielder ? fxRight : fxLeft);
  Pos->SetFacingZ(Member == kFarOutfielder ? fzNear
                                           : (Member == kNearOutfielder ? fzFar : fzAcross));
  // Side 1 mirrors X and flips the facing. For example, member 0 at X 12000 moves to kCourtLength
  // - 12000, facing left.
  if (Side == 1) {
    Pos->X = kCourtLength - Pos->X;
    Pos->SetFacingX(Pos->FacingX == fxLeft ? fxRight : fxLeft);
  }
  TargetBlink = -1;
  SetMType(mtStand, false);
  Rec->CatchTime = -1;
}

// The walker starts left of the court at X -1600 and is forced into a rightward dash.
void TQXPlayer::InitWalker() {
  TGenVEKObj::Init();
  BindToSettings();
  Rec = &all_ob_tx_.PlayerRecs[0][0];
  Pos = &all_ob_tx_.PosAt(kPlayerPosIndex(0, 0));
  Pos->Clear();
  std::memset(static_cast<void*>(Rec), 0, sizeof(TQXPlayerRec));
  Rec->Walker = 1;
  Rec->PosLink = kPlayerPosIndex(0, 0);
  Rec->Life = Ability->Life;
  Rec->Unhurt = 1;
  StopMoving();
  Pos->X = -1600;
  Pos->Y = 0;
  Pos->Z = 8000;
  Pos->Tie = 100;
  Pos->SetFacingX(fxRight);
  SetMType(mtDash, true);
  Rec->CatchTime = -1;
}

bool TQXPlayer::IsControlled() const {
  return OwnTeam().Rec().Controlled == Member;
}

TDIVEK* TQXPlayer::InputDevice() const {
  return env_.Pads[Side];
}

bool TQXPlayer::IsReceiver() const {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  return !IsWalker() && b.State == static_cast<uint8_t>(TQXBallState::kHeld) &&
         b.ReceiverSide == Side && b.ReceiverMember == Member;
}

bool TQXPlayer::IsShotTarget() const {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  return !IsWalker() &&
         (b.State == static_cast<uint8_t>(TQXBallState::kShot) ||
          b.State == static_cast<uint8_t>(TQXBallState::kPass)) &&
         b.AimSide == Side && b.AimMember == Member;
}

// A player is unavailable when inactive, out, recovering, or flagged unable to act or out of play.
// With idle_only, it must also have no action, or only a support, defend or meet-shot action.
bool TQXPlayer::IsAvailable(bool idle_only) const {
  if (Active == 0 || Rec->Out != 0 || IsRecovering() ||
      (Rec->MFlags & (mfCannotAct | mfOutOfPlay)) != 0) {
    return false;
  }
  if (!idle_only) {
    return true;
  }
  const uint8_t a = Rec->Action;
  return a == aaNone || a == aaSupport || a == aaDefend || a == aaMeetShot;
}

bool TQXPlayer::IsCpuSide() const {
  return OwnTeam().IsCpu();
}

TQXMotionFrame& TQXPlayer::FrameRec() const {
  // Out-of-range numbers give the table's zeroed scratch frame, never memory past the table.
  return env_.GrpData->Frame(static_cast<uint32_t>(Rec->Anim), static_cast<uint32_t>(Rec->Frame));
}

// Infielders of side 1 and outfielders of side 0 read kCourtLength - X, so one range of side x
// serves both sides. SetSideX applies the same mirror, so SetSideX(GetSideX()) leaves X unchanged.
int32_t TQXPlayer::GetSideX() const {
  const bool raw = (Infield != 0 && Side == 0) || (Infield == 0 && Side == 1);
  return raw ? Pos->X : kCourtLength - Pos->X;
}

void TQXPlayer::SetSideX(int32_t x) {
  const bool raw = (Infield != 0 && Side == 0) || (Infield == 0 && Side == 1);
  Pos->X = raw ? x : kCourtLength - x;
}

int32_t TQXPlayer::ScaleBallSpeed(int32_t v) const {
  // ShotSpeed option 2 passes 0 to the scaler, and each option step adds or subtracts 25. For
  // example, option 4 passes 50.
  return ScaleShotSpeed(*env_.Const, v, (env_.SceneData->Options[0].ShotSpeed - 2) * 25);
}

void TQXPlayer::StopMoving() {
  Pos->DX = 0;
  Pos->DY = 0;
  Pos->DZ = 0;
  Pos->BrakeCount = 0;
  Rec->HoldTime = 0;
}

// All three distances are -1 for a player that cannot act. DistLanding uses the landing point only
// while a pass or loose ball flies, and otherwise equals DistBall. DistInner copies DistLanding
// until the inner point has moved.
void TQXPlayer::UpdateDistances() {
  const TQXBallRec& b = all_ob_tx_.BallRec;
  const TZahyou& bp = all_ob_tx_.PosAt(kBallPosIndex);
  const bool landing = b.State == static_cast<uint8_t>(TQXBallState::kPass) ||
                       b.State == static_cast<uint8_t>(TQXBallState::kLoose);
  if (!CanAct()) {
    Rec->DistBall = -1;
    Rec->DistLanding = -1;
    Rec->DistInner = -1;
    return;
  }
  Rec->DistBall = DistanceXZ(bp.X - Pos->X, bp.Z - Pos->Z);
  Rec->DistLanding = landing ? DistanceXZ(b.LandX - Pos->X, b.LandZ - Pos->Z) : Rec->DistBall;
  if (b.InnerMoved == 0) {
    Rec->DistInner = Rec->DistLanding;
  } else {
    Rec->DistInner = landing ? DistanceXZ(b.InnerX - Pos->X, b.InnerZ - Pos->Z) : Rec->DistBall;
  }
}

// Runs at most once per flight, since LandingKnown stops later calls. Example with DY 600, Y 0 and
// g 100: t_up = 6, peak = 360000/200 = 1800, fall = 36, and t = 6 + 6 = 12. With DX 200, LandingX
// becomes X + 2400, clamped to 0..kCourtLength.
void TQXPlayer::PredictJumpLanding(int32_t g) {
  if (Rec->LandingKnown != 0) {
    return;
  }
  if (g <= 0) {
    // A refused block never gets here; a zero gravity still must not divide.
    Rec->LandingX = Pos->X;
    Rec->LandingZ = Pos->Z;
    Rec->LandingKnown = 1;
    return;
  }
  // Wide integers: the squares and products of a fast flight (or of a damaged snapshot's speeds)
  // must not overflow; in play every value fits 32 bits and the results are the same.
  const int64_t dy = Pos->DY;
  const int64_t y = Pos->Y;
  const int64_t t_up = dy / g;
  const int64_t peak = dy > 0 ? y + dy * dy / (2 * int64_t{g}) : y + (t_up * t_up * g) / 2;
  const long double fall = 2.0L * static_cast<long double>(peak) / g;
  // Bounded so that speed * t stays inside 64 bits; flights in play last a few hundred frames.
  const int64_t t = std::clamp<int64_t>(
      t_up + static_cast<int64_t>(std::trunc(std::sqrt(fall > 0 ? fall : 0.0L))), -(1 << 30),
      1 << 30);
  // Each axis is clamped into the court, 0..hi.
  const auto land_at = [t](int32_t at, int32_t speed, int32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(at + speed * t, 0, hi));
  };
  Rec->LandingX = land_at(Pos->X, Pos->DX, kCourtLength);
  Rec->LandingZ = land_at(Pos->Z, Pos->DZ, kCourtDepth);
  Rec->LandingKnown = 1;
}

// Both arguments are ignored; the hand point comes only from the current motion frame and its
// cell.
void TQXPlayer::PlaceHeldBall(int32_t, int32_t) {
  if (!HoldsBall()) {
    return;
  }
  const TQXMotionFrame& f = FrameRec();
  const TQXCellRec& c = env_.GrpData->Cell(f.CellIndex);
  const int32_t sign = Pos->FacingX == fxLeft ? -1 : 1;
  // When the player faces left, sign mirrors the body offsets and the hand X is taken as 32 -
  // HandX. Example facing right with BodyDX 2, frame DX 1 and HandX 10: u = -13 and w = -3, so the
  // ball sits 300 units left of the player.
  const int32_t u = (c.BodyDX + f.DX) * sign - 16;
  const int32_t v = c.HandY + c.BodyDY + f.DY + 8;
  const int32_t w = Pos->FacingX != fxLeft ? u + c.HandX : u + (32 - c.HandX);
  TZahyou& bp = all_ob_tx_.PosAt(kBallPosIndex);
  bp.FacingX = Pos->FacingX;
  bp.FacingZ = Pos->FacingZ;
  // A player at a wall holds the ball at the wall, never past it.
  bp.X = ClampInt(Pos->X + w * 100, 0, kCourtLength);
  bp.Y = Pos->Y + (32 - v) * 100;
  bp.Z = Pos->Z;
  // BallBehind places the ball's Tie one below the holder's Tie; otherwise it goes one above.
  bp.Tie = c.BallBehind != 0 ? Pos->Tie - 1 : Pos->Tie + 1;
  all_ob_tx_.BallRec.HandFrame7 = f.FlipX;
  all_ob_tx_.BallRec.HandFrame8 = f.FlipY;
}

// A frame with zero hurt width or height is filled in the table itself by ApplyDefaultHurtBox, and
// later uses of the frame see that box. The box is in pixels, ordered left, low, right, high.
// Facing right with X 15000, HurtX 4 and HurtW 10 gives 154..164; facing left gives 136..146.
void TQXPlayer::UpdateHitBox() {
  TQXMotionFrame& f = FrameRec();
  if (f.HurtW == 0 || f.HurtH == 0) {
    ApplyDefaultHurtBox(f, *env_.Const);
  }
  const int32_t low = Pos->Y / 100 + f.HurtY;
  const int32_t high = low + f.HurtH;
  int32_t left;
  int32_t right;
  if (Pos->FacingX == fxRight) {
    left = Pos->X / 100 + f.HurtX;
    right = left + f.HurtW;
  } else {
    right = Pos->X / 100 - f.HurtX;
    left = right - f.HurtW;
  }
  Rec->HurtRect[0] = left;
  Rec->HurtRect[1] = low;
  Rec->HurtRect[2] = right;
  Rec->HurtRect[3] = high;
}

// Copies the raw position record into this member's snapshot slot; RestoreCoords copies it back.
void TQXPlayer::SaveCoords() {
  std::memcpy(&all_ob_tx_.Snapshot.PlayerPos[Side][Member],
              &all_ob_tx_.PosAt(kPlayerPosIndex(Side, Member)), sizeof(TZahyou));
}

void TQXPlayer::RestoreCoords() {
  std::memcpy(&all_ob_tx_.PosAt(kPlayerPosIndex(Side, Member)),
              &all_ob_tx_.Snapshot.PlayerPos[Side][Member], sizeof(TZahyou));
}

void TQXPlayer::Update() {
  // The context lives for one frame only: nothing of an earlier frame (or of a match before a
  // restore) may leak into this one, since the snapshot does not carry it.
  Ctx = TFrameContext{};
  StepMotion();
  const TQXBallRec& b = all_ob_tx_.BallRec;
  // After the result, each player not out takes the win pose or, on a loss or a draw, the lose
  // pose, and is held on the floor.
  if (b.Phase == mpAfterResult && Rec->Out == 0) {
    const uint8_t result = OwnTeam().Rec().Result;
    if (result == moWon && Rec->MType != mtWinPose) {
      SetMType(mtWinPose, false);
    } else if ((result == moLost || result == moDraw) && Rec->MType != mtLosePose) {
      SetMType(mtLosePose, false);
    }
    Pos->Y = 0;
  }
  UpdateDistances();
  const bool had_action = Rec->Action != aaNone;
  // On a CPU side the last man, if an infielder, thinks as the controlled player even when not
  // selected.
  const bool think_as_controlled =
      IsControlled() || (IsCpuSide() && OwnTeam().IsLastMan() && Infield != 0);
  if (think_as_controlled) {
    if (IsCpuSide()) {
      CpuThink();
    } else {
      HumanThink();
    }
  } else {
    AutoPlay();
  }
  // A holder not in a fixed action re-aims every frame. On the frame its action ends, it aims at
  // any target if none was set, and the other team's control moves to the aimed member.
  if (!IsRecovering() && HoldsBall() && (Rec->MFlags & mfAction) == 0) {
    AimAtTarget(false);
    AimAfterCatch();
    if (had_action && Rec->Action == aaNone) {
      if (all_ob_tx_.BallRec.AimMember == -1) {
        AimAtTarget(true);
      }
      OtherTeam().SetControlled(all_ob_tx_.BallRec.AimMember);
    }
  }
  // Ball handling runs only for a player free to act and not out. A recovering player crouches
  // instead, unless this frame's context holds an action.
  if ((Rec->MFlags & (mfCannotAct | mfOutOfPlay)) == 0 && Rec->Out == 0) {
    if (IsRecovering()) {
      if (Ctx.Action == aaNone) {
        StartCrouch();
      }
    } else {
      HandleBall();
    }
  }
  MovePhysics();
}

}  // namespace qx

// The ball's hit box and the hit-or-catch decision for a flying shot or pass.
#include <algorithm>
#include <cmath>

#include "match/ball_core.h"
#include "match/ball_math.h"
#include "match/match_math.h"

namespace qx {

using namespace ballmath;

namespace {

// The catch sound plays on every catch and the slide sound on a hard slide. kHitSound is for
// passes and ordinary shots, and kSpecialHitSound for other shots.
constexpr int kBallCatchSound = 13;
constexpr int kCatchSlideSound = 14;
constexpr int kHitSound = 6;
constexpr int kSpecialHitSound = 16;

}  // namespace

int TBallCore::BallDirCode(int32_t dx, int32_t dz) {
  // The sector the ball comes from, as a player's direction code; no horizontal
  // motion has no direction.
  if (dx == 0 && dz == 0) {
    return -1;
  }
  // The code is matched against a player's Dir8 in CatchFacingOK.
  return DirectionCode8(-static_cast<int64_t>(dx), -static_cast<int64_t>(dz));
}

void TBallCore::UpdateHitBox() {
  TQXBallRec& r = Rec();
  if (r.Phase == mpAfterResult) {
    return;
  }
  const TConstB& b = K().QXB;
  // The box is in whole pixels, and a stopped ball uses the FREE sizes.
  int32_t w = b.ATARIW, h = b.ATARIH, d = b.ATARID;
  if (State() == TQXBallState::kStopped) {
    w = b.FREEATARIW;
    h = b.FREEATARIH;
    d = b.FREEATARID;
  } else if (State() == TQXBallState::kShot &&
             (r.ThrowerMember == kFarOutfielder || r.ThrowerMember == kNearOutfielder)) {
    // Side outfielders throw along the depth.
    w = b.ZATARIW;
    h = b.ZATARIH;
    d = b.ZATARID;
  }
  const TZahyou& p = Pos();
  // Example: X 25000 with width 16 gives 242..258. The vertical range runs from the ball's height
  // to h above it.
  r.HitLeft = p.X / 100 - w / 2;
  r.HitTop = p.Y / 100;
  r.HitRight = r.HitLeft + w;
  r.HitBottom = p.Y / 100 + h;
  r.HitDepth = d;
  // Found is cleared every frame so that no stale result reaches CheckCollision.
  r.FoundSide = -1;
  r.FoundMember = -1;
}

void TBallCore::CheckCollision() {
  const TQXBallState st = State();
  // Only a flying shot or pass can hit or be caught, and never after the result.
  if ((st != TQXBallState::kShot && st != TQXBallState::kPass) || Rec().Phase == mpAfterResult) {
    return;
  }
  if (FindHitPlayer()) {
    ResolveHit(Rec().FoundSide, Rec().FoundMember);
  }
}

bool TBallCore::CanAct(int side, int member) {
  const TQXPlayerRec& pr = l_.Peers->PlayerRec(side, member);
  // Players who are out or flagged mfCannotAct cannot act.
  return pr.Out == 0 && (pr.MFlags & mfCannotAct) == 0;
}

bool TBallCore::TestHit(int side, int member) {
  TBallPeers& peers = *l_.Peers;
  if (!peers.PlayerActive(side, member)) {
    return false;
  }
  const TQXPlayerRec& pr = peers.PlayerRec(side, member);
  // mfHitTest marks a player the ball cannot touch.
  if (pr.Out != 0 || (pr.MFlags & mfHitTest) != 0) {
    return false;
  }
  TQXBallRec& r = Rec();
  // Rectangles meet only when they overlap: touching edges do not count.
  const int32_t left = Max(r.HitLeft, pr.HurtRect[0]);
  // Example: a ball at 242..258 and a hurt rectangle at 258..270 share only an edge, so there is
  // no hit.
  const int32_t right = Min(r.HitRight, pr.HurtRect[2]);
  const int32_t low = Max(r.HitTop, pr.HurtRect[1]);
  const int32_t high = Min(r.HitBottom, pr.HurtRect[3]);
  if (left >= right || low >= high) {
    return false;
  }
  // Depth is compared in whole pixels. Ball Z 5600 and player Z 5000 give 6, which is a hit only
  // when HitDepth exceeds 6.
  const int32_t dz = Pos().Z / 100 - peers.PlayerPos(side, member).Z / 100;
  if (Abs(dz) >= r.HitDepth) {
    return false;
  }
  // The first player found is stored for ResolveHit.
  r.FoundSide = side;
  r.FoundMember = member;
  return true;
}

bool TBallCore::FindHitPlayer() {
  TQXBallRec& r = Rec();
  TBallPeers& peers = *l_.Peers;
  const bool pass = State() == TQXBallState::kPass;
  // The opposing side, once the ball has left the thrower's reach. Players who
  // are down can still be hit; only their own flags and state decide.
  if (r.NoHitCountdown == 0 && (r.TargetSide == 0 || r.TargetSide == 1)) {
    // Opponents are tested first, in member order, so the lowest member index wins.
    for (int m = 0; m < kSideMembers; ++m) {
      if (TestHit(r.TargetSide, m)) {
        return true;
      }
    }
  }
  const int own = r.ThrowerSide;
  if (own != 0 && own != 1) {
    return false;
  }
  const TQXTeamRec& team = peers.TeamRec(own);
  // Own-side players are tested after the opponents. A pass skips its thrower, and players who
  // cannot act are skipped.
  for (int m = 0; m < kSideMembers; ++m) {
    if (pass && m == r.ThrowerMember) {
      continue;
    }
    if (!peers.PlayerActive(own, m) || !CanAct(own, m)) {
      continue;
    }
    // On a pass, a teammate other than the controlled player counts only if it is the chosen
    // receiver or the team's pick.
    if (pass && m != team.Controlled) {
      const bool chosen = r.ReceiverSide == own && r.ReceiverMember == m;
      // team_pick holds when m is one of the team's receivers, the pass went to a different
      // infielder, and either that receiver or the team's first receiver is the controlled player.
      const bool team_pick =
          (m == team.Receiver || m == team.Receiver2) && r.ReceiverMember >= 0 &&
          r.ReceiverMember <= kLastInfielder && r.ReceiverMember != m &&
          (r.ReceiverMember == team.Controlled || team.Receiver == team.Controlled);
      if (!chosen && !team_pick) {
        continue;
      }
    }
    if (TestHit(own, m)) {
      return true;
    }
  }
  return false;
}

int TBallCore::PowerIndex() const {
  const TQXBallRec& r = *l_.Rec;
  // Returns 0 for a pass, 8 for a heavy special, 7 for other specials, and otherwise PowerRow kept
  // to 0..6. The result picks both rank rows and columns.
  if (static_cast<TQXBallState>(r.State) == TQXBallState::kPass) {
    return 0;
  }
  if (const TQXShotRec* sr = SpecialRec()) {
    return sr->Heavy != 0 ? 8 : 7;
  }
  return Max(Min(r.PowerRow, 6), 0);
}

bool TBallCore::CatchFacingOK(const TQXPlayerRec& pr, const TZahyou& pp, int d) const {
  // A ball without horizontal motion can be caught from any facing.
  if (d == -1) {
    return true;
  }
  const int v = pr.Dir8;
  // A Dir8 equal to the ball's code, or one code below it (mod 8), catches.
  if (v >= 0 && v <= 7 && (d == v || d == Mod8(v - 1))) {
    return true;
  }
  int vf;
  if (pp.FacingZ == fzNear) {
    // Otherwise the facing picks a base code, and that code or either neighbour catches; near and
    // left gives 4, which accepts 3, 4 and 5.
    vf = pp.FacingX == fxLeft ? 4 : 3;
  } else if (pp.FacingZ == fzFar) {
    vf = pp.FacingX == fxLeft ? 7 : 0;
  } else {
    return false;
  }
  return d == vf || d == Mod8(vf - 1) || d == Mod8(vf + 1);
}

void TBallCore::ResolveHit(int side, int member) {
  if (!ValidPlayer(side, member)) {
    return;
  }
  TQXBallRec& r = Rec();
  const TZahyou& bp = Pos();
  TBallPeers& peers = *l_.Peers;
  TQXPlayerRec& pr = peers.PlayerRec(side, member);
  const long double hv = Hypot(bp.DX, bp.DZ);
  const bool zdom = Abs(bp.DZ) > Abs(bp.DX);
  const bool pass = State() == TQXBallState::kPass;

  // When a teammate is found, a pass is caught unless that player ducks or jump-dodges, which lets
  // the ball fly on.
  if (side == r.ThrowerSide) {
    if (pass) {
      if (pr.MType == mtDuck || pr.MType == mtJumpDodge) {
        return;
      }
      pr.JumpShotFlag = 0;
      Catch(side, member, hv);
      return;
    }
    // Returning players let their own side's shot pass.
    if (pr.Action == aaReturn || pr.Action == aaReturn2) {
      return;
    }
    if (r.Special == spBoomerang) {
      // A teammate infielder catches a boomerang only once it is returning. For other shots, the
      // thrower and infielder-to-infielder shots pass through.
      if (r.Sp10Phase < bpReturning || member > kLastInfielder) {
        return;
      }
    } else if (member == r.ThrowerMember ||
               (member <= kLastInfielder && r.ThrowerMember <= kLastInfielder)) {
      return;
    }
    // A side outfielder's shot passes the back outfielder while its aim target is in the hurt
    // pose.
    if ((r.ThrowerMember == kFarOutfielder || r.ThrowerMember == kNearOutfielder) &&
        member == kBackOutfielder && ValidPlayer(r.AimSide, r.AimMember) &&
        (peers.PlayerRec(r.AimSide, r.AimMember).MFlags & mfHurtPose) != 0) {
      return;
    }
    Catch(side, member, hv);
    return;
  }

  // An opponent catches only inside its open catch window and facing the ball.
  const int p = PowerIndex();
  // The window column depends on power. All specials share one column and a pass uses its own,
  // while other shots count down from kRankCatchWindowPower0 by power. The easy level shifts every
  // column by a fixed offset.
  const TQXRankRow& catch_row = peers.PlayerRankRow(side, member, raCatching);
  const int32_t com_level = l_.Option != nullptr ? l_.Option->ComLevel : kLevelNormal;
  const int easy = com_level <= kLevelEasy ? kRankEasyCatchOffset : 0;
  const int base_col =
      easy + (p >= 7 ? kRankCatchWindowSpecial
                     : (p == 0 && pass ? kRankCatchWindowPass : kRankCatchWindowPower0 - p));
  const int min_col = easy + kRankCatchWindowLeast;
  const bool dash = (pr.MFlags & mfDashing) != 0;
  int32_t cut = 0;
  const TQXShotRec* sr = SpecialRec();
  // The cut applies only while the player is in a catch motion. It comes from the special's record
  // or from the power row, with dashing variants.
  if (pr.MType == mtCatch || pr.MType == mtJumpCatch) {
    const bool c24 = pr.MType == mtCatch;
    if (sr != nullptr && !pass) {
      cut = c24 ? (dash ? sr->CatchCut24D : sr->CatchCut24)
                : (dash ? sr->CatchCut25D : sr->CatchCut25);
    } else {
      const TQXRankRow& pw = RankRow(p);
      cut = c24 ? pw.Col[dash ? kRankCatchCutDashing : kRankCatchCut]
                : pw.Col[dash ? kRankJumpCatchCutDashing : kRankJumpCatchCut];
    }
  }
  // Example: base 12, cut 4 and least 5 give a window of 8, so CatchTime 7 catches and 8 is a hit.
  // The window never drops below the least column.
  const int32_t window =
      Max(Sat(static_cast<int64_t>(catch_row.Col[base_col]) - cut), catch_row.Col[min_col]);
  // The direction includes this frame's curve extras.
  const int d = BallDirCode(Sat(static_cast<int64_t>(bp.DX) + r.ExtraX),
                            Sat(static_cast<int64_t>(bp.DZ) + r.ExtraZ));
  // CatchTime -1 means the player has not started catching.
  if (pr.CatchTime != -1 && pr.CatchTime < window &&
      CatchFacingOK(pr, peers.PlayerPos(side, member), d)) {
    Catch(side, member, hv);
    return;
  }
  Hit(side, member, hv, zdom);
}

void TBallCore::Catch(int side, int member, long double hv) {
  TQXBallRec& r = Rec();
  const TZahyou& bp = Pos();
  TBallPeers& peers = *l_.Peers;
  TQXPlayerRec& pr = peers.PlayerRec(side, member);
  TZahyou& pp = peers.PlayerPos(side, member);
  const TQXConstBlock& k = K();
  // The looping shot sound ends before the catch sound starts.
  StopBallSound();
  PlayBallSound(kBallCatchSound, false);
  pr.SlideDirX = 0;
  pr.SlideDirZ = 0;
  // A thrower catching its own ball skips the push and the slide.
  const bool own_ball = side == r.ThrowerSide && member == r.ThrowerMember;
  if (!own_ball) {
    // The slide direction is the ball's horizontal direction scaled to FCTOVEKMAG. Horizontal
    // speed of 1 or less counts as none, except that a meteor pushes along -Z by 100.
    if (hv > 1.0L) {
      pr.SlideDirX = TruncSat(bp.DX * static_cast<long double>(k.QXETC.FCTOVEKMAG) / hv);
      pr.SlideDirZ = TruncSat(bp.DZ * static_cast<long double>(k.QXETC.FCTOVEKMAG) / hv);
    } else if (r.Special == spMeteor) {
      pr.SlideDirZ = -100;
    }
    const TQXRankRow& catch_row = peers.PlayerRankRow(side, member, raCatching);
    const bool dash = (pr.MFlags & mfDashing) != 0;
    // resist comes from the catcher's rank row by motion and dash. A pass pushes nothing.
    const int32_t resist =
        pr.MType == mtCatch ? catch_row.Col[dash ? kRankCatchHoldDashing : kRankCatchHold]
                            : catch_row.Col[dash ? kRankJumpCatchHoldDashing : kRankJumpCatchHold];
    int32_t push = 0;
    if (State() != TQXBallState::kPass) {
      if (const TQXShotRec* sr = SpecialRec()) {
        push = Sat(static_cast<int64_t>(sr->Push) - resist);
      } else {
        push = Sat(static_cast<int64_t>(RankRow(r.PowerRow).Col[kRankCatchPush]) - resist);
      }
    }
    // In the air, the push adds to the velocity and ends the dash.
    if ((pr.MFlags & mfAirborne) != 0) {
      if (push > 0) {
        pp.DX = Sat(pp.DX + static_cast<int64_t>(pr.SlideDirX) * push / 100);
        pp.DZ = Sat(pp.DZ + static_cast<int64_t>(pr.SlideDirZ) * push / 100);
        pr.MFlags &= static_cast<uint16_t>(~mfDashing);
      }
    } else {
      // On the ground the player stops. Without a push, a dash goes on only while the pad still
      // points along the player's base facing; otherwise the player slides with no brake. With a
      // push, the player slides and BrakeCount is set to the push.
      pp.DX = 0;
      pp.DZ = 0;
      if (push <= 0) {
        const TPadDir toward = pp.BaseFacing == fxLeft ? TPadDir::kLeft : TPadDir::kRight;
        if (dash && peers.DirDown(side, toward)) {
          peers.SetMType(side, member, mtDash, false);
        } else {
          peers.SetMType(side, member, mtSlide, false);
          pp.BrakeCount = 0;
        }
      } else {
        peers.SetMType(side, member, mtSlide, false);
        pp.BrakeCount = push;
      }
      // On the dash branch, BrakeCount keeps its earlier value.
      if (pp.BrakeCount >= 40) {
        PlayBallSound(kCatchSlideSound, false);
      }
    }
  }
  // The catch itself goes through CatchBall whichever path ran above.
  peers.CatchBall(side, member, true, false);
}

void TBallCore::SetDownTime(TQXPlayerRec& pr, int side, int member, int p, bool pass) {
  const TQXRankRow& rec = l_.Peers->PlayerRankRow(side, member, raGuts);
  // A hurt player (Unhurt 0) whose Life is below the threshold gets no knock time (-1), and so
  // does a column value below 1.
  if (pr.Unhurt == 0 && pr.Life < rec.Col[kRankNoFlightBelowLife]) {
    pr.KnockTime = -1;
  } else {
    const int32_t v = pass ? rec.Col[kRankFlightPass]
                           : rec.Col[p >= 7 ? kRankFlightSpecial : kRankFlightPower0 - p];
    if (v < 1) {
      pr.KnockTime = -1;
    } else {
      pr.KnockTime = v;
      // A pass that knocks the player lets it act again.
      if (pass) {
        pr.MFlags &= static_cast<uint16_t>(~mfCannotAct);
      }
    }
  }
  // Passes hold for 0. Shots use the push or the power row's slide less the player's cut, never
  // below 0.
  if (pass) {
    pr.HoldTime = 0;
  } else {
    const TQXShotRec* sr = SpecialRec();
    const int32_t base = sr != nullptr ? sr->Push : RankRow(Rec().PowerRow).Col[kRankHitSlide];
    pr.HoldTime = Max(Sat(static_cast<int64_t>(base) - rec.Col[kRankHitSlideCut]), 0);
  }
}

void TBallCore::CountHit(int side) {
  const TQXBallRec& r = Rec();
  TBallPeers& peers = *l_.Peers;
  // h counts the hits taken by the side that was hit, and t the hits scored by the other side.
  // Missing results are skipped.
  TQXMatchResult* h = peers.MatchResult(side);
  TQXMatchResult* t = peers.MatchResult(1 - side);
  if (h != nullptr) {
    h->HitsTaken += 1;
    if (SpecialRec() != nullptr) {
      h->HitsTakenSpecial += 1;
    }
    // An AttackPercent above 100 counts as a nice hit.
    if (r.AttackPercent > 100) {
      h->HitsTakenNice += 1;
    }
    if (r.ThrowerMember > kLastInfielder) {
      h->HitsTakenOutfield += 1;
    }
    if (r.JumpShot != 0) {
      h->HitsTakenJump += 1;
    }
  }
  if (t != nullptr) {
    t->ShotHits += 1;
  }
}

bool TBallCore::HitMotion(int side, int member, bool pass, const TQXShotRec* sr) {
  TQXBallRec& r = Rec();
  const TZahyou& bp = Pos();
  TBallPeers& peers = *l_.Peers;
  const TQXPlayerRec& pr = peers.PlayerRec(side, member);
  const TZahyou& pp = peers.PlayerPos(side, member);
  // behind means the ball travels the way the player faces, so it strikes from behind.
  const bool behind = (pp.FacingX == fxLeft && bp.DX < 0) || (pp.FacingX == fxRight && bp.DX > 0);
  const bool airborne = (pr.MFlags & mfAirborne) != 0;
  bool knock = true;
  if (pass) {
    if (pr.MType != mtGetUp) {
      // A pass picks an airborne knock or a ground motion (10 or 11), and leaves a getting-up
      // player's motion alone.
      const uint8_t t = airborne ? (behind ? mtKnock9 : mtKnock8) : (behind ? mtType11 : mtType10);
      peers.SetMType(side, member, t, false);
    }
    PlayBallSound(kHitSound, false);
  } else {
    // An ordinary shot on a getting-up player plays no knock motion, and the player is held still.
    if (sr == nullptr && pr.MType == mtGetUp) {
      knock = false;
    } else {
      peers.SetMType(side, member, behind ? mtKnock9 : mtKnock8, false);
    }
    PlayBallSound(r.Ordinary != 0 ? kHitSound : kSpecialHitSound, false);
  }
  return knock;
}

void TBallCore::KnockPlayer(TQXPlayerRec& pr, TZahyou& pp, const TKnock& kb, long double hv,
                            bool zdom, bool pass) {
  const TQXBallRec& r = Rec();
  const TZahyou& bp = Pos();
  // A skim special stops the player and marks it carried.
  if (r.Special == spSkim && !pass) {
    pp.DX = pp.DY = pp.DZ = 0;
    pr.Carried = 1;
    return;
  }
  pr.Carried = 0;
  if (!kb.Knock) {
    pp.DX = pp.DY = pp.DZ = 0;
    return;
  }
  // c is the horizontal knock speed. It goes all along Z with DZ's sign when DX is 0, is split
  // along the ball's direction when Z dominates, and otherwise goes all along X.
  const long double c = std::cos(kb.Angle) * kb.Speed;
  if (bp.DX == 0) {
    pp.DX = 0;
    pp.DZ = Sat(static_cast<int64_t>(TruncSat(c)) * Sign(bp.DZ));
  } else if (zdom) {
    // hv is non-zero here, since zdom needs DZ to be non-zero.
    pp.DX = TruncSat(c * bp.DX / hv);
    pp.DZ = TruncSat(c * bp.DZ / hv);
  } else {
    pp.DX = Sat(static_cast<int64_t>(TruncSat(c)) * Sign(bp.DX));
    pp.DZ = 0;
  }
  pp.DY = TruncSat(std::sin(kb.Angle) * kb.Speed);
  // A hit along the depth (or straight along it) carries half as far; once.
  if (zdom || bp.DX == 0) {
    // Example: c 400 with DX 0 and DZ -300 gives DZ -400, which is halved to -200.
    pp.DX = Pct(pp.DX, 50);
    pp.DZ = Pct(pp.DZ, 50);
  }
}

void TBallCore::HurtPlayer(int side, int member, bool pass, bool zdom, const TQXShotRec* sr) {
  const TQXBallRec& r = Rec();
  TBallPeers& peers = *l_.Peers;
  TQXPlayerRec& pr = peers.PlayerRec(side, member);
  TZahyou& pp = peers.PlayerPos(side, member);
  const TQXConstBlock& k = K();
  const TQXRankRow& rec_row = peers.PlayerRankRow(side, member, raGuts);
  if (pass) {
    pr.Wrap = 0;
    pr.DownWait = 0;
  } else {
    // Wrap marks a heavy special. DownWait is set only by X-dominant hits and keeps its value
    // otherwise.
    pr.Wrap = (sr != nullptr && sr->Heavy != 0) ? 1 : 0;
    if (!zdom) {
      pr.DownWait = r.Drag != 0 ? Sat(static_cast<int64_t>(rec_row.Col[kRankDrag]) * 8) : 0;
    }
  }
  // Only shots on infielders deal damage.
  if (!pass && member <= kLastInfielder) {
    const TQXRankRow& def = peers.PlayerRankRow(side, member, raToughness);
    const int64_t base = static_cast<int64_t>(r.Attack) * def.Col[kRankDamagePercent] / 100;
    // Example: Attack 10, a damage percent of 80 and AttackPercent 120 give a base of 8 and
    // 8*120/100 = 9. The damage is at least 1.
    const int32_t dmg = Max(Sat(base * r.AttackPercent / 100), 1);
    if (k.QXDBG.NODAMAGE_F == 0) {
      // Life moves toward 0 from either sign and stops there. NODAMAGE_F leaves Life and Unhurt
      // alone, but the damage is still shown.
      if (pr.Life > 0) {
        pr.Life = Max(Sat(static_cast<int64_t>(pr.Life) - dmg), 0);
      } else if (pr.Life < 0) {
        pr.Life = Min(Sat(static_cast<int64_t>(pr.Life) + dmg), 0);
      }
      pr.Unhurt = 0;
    }
    peers.ShowDamage(pp, dmg);
    // A player getting up with no life left goes out unless its side is already beaten.
    if (pr.MType == mtGetUp && pr.Life == 0 && !peers.IsBeaten(side)) {
      peers.SetMType(side, member, mtOut, false);
    }
  }
}

void TBallCore::SetRecoveryCrouches(int side, int member) {
  TBallPeers& peers = *l_.Peers;
  TQXPlayerRec& pr = peers.PlayerRec(side, member);
  const TQXRankRow& rec_row = peers.PlayerRankRow(side, member, raGuts);
  // Unhurt players need no crouches. Life bands pick the count: negative life falls in the lowest
  // band, and above 16 there are none.
  if (pr.Unhurt != 0) {
    pr.RecoveryCount = 0;
  } else if (pr.Life < 5) {
    pr.RecoveryCount = rec_row.Col[kRankRecoverCrouchesLife0To4];
  } else if (pr.Life <= 8) {
    pr.RecoveryCount = rec_row.Col[kRankRecoverCrouchesLife5To8];
  } else if (pr.Life <= 12) {
    pr.RecoveryCount = rec_row.Col[kRankRecoverCrouchesLife9To12];
  } else if (pr.Life <= 16) {
    pr.RecoveryCount = rec_row.Col[kRankRecoverCrouchesLife13To16];
  } else {
    pr.RecoveryCount = 0;
  }
  // RecoveryValue is written only when crouches are due.
  if (pr.RecoveryCount > 0) {
    pr.RecoveryValue = rec_row.Col[kRankRecoverValue];
  }
}

void TBallCore::ReboundOffPlayer(long double hv, int p, const TQXShotRec* sr) {
  TQXBallRec& r = Rec();
  TZahyou& bp = Pos();
  const TQXConstBlock& k = K();
  // The looping sound stops when the ball rebounds.
  StopBallSound();
  long double b, t;
  // A zigzag special rebounds at its own angle and speed, and a meteor goes straight up at
  // ScaleSpeed of its fifth parameter. Other shots use the power row.
  if (r.Special == spZigzag && sr != nullptr) {
    b = Rad(sr->Param[1]);
    t = ScaleSpeed(k, sr->Param[0]);
  } else if (r.Special == spMeteor && sr != nullptr) {
    b = 0;
    t = 0;
  } else {
    const TQXRankRow& pw = RankRow(p);
    b = Rad(pw.Col[kRankReboundAngle]);
    t = ScaleSpeed(k, pw.Col[kRankReboundSpeed]);
  }
  if (r.Special == spMeteor && sr != nullptr) {
    bp.DY = ScaleSpeed(k, sr->Param[4]);
    bp.DX = 0;
    bp.DZ = 0;
  } else {
    bp.DY = TruncSat(std::sin(b) * t);
    if (hv == 0) {
      bp.DX = 0;
      bp.DZ = 0;
    } else {
      // The horizontal part reverses the ball's direction. Without horizontal motion there is no
      // horizontal part.
      bp.DX = TruncSat(-(bp.DX / hv * std::cos(b) * t));
      bp.DZ = TruncSat(-(bp.DZ / hv * std::cos(b) * t));
    }
  }
  // The ball comes loose, so both teams pick a controlled player and rebuild.
  SetBallState(TQXBallState::kLoose, true);
}

void TBallCore::Hit(int side, int member, long double hv, bool zdom) {
  TQXBallRec& r = Rec();
  TBallPeers& peers = *l_.Peers;
  TQXPlayerRec& pr = peers.PlayerRec(side, member);
  TZahyou& pp = peers.PlayerPos(side, member);
  const TQXConstBlock& k = K();
  const bool pass = State() == TQXBallState::kPass;
  // Passes never use a special record, even when Special is set.
  const TQXShotRec* sr = pass ? nullptr : SpecialRec();
  const int p = PowerIndex();

  // 1. Counters, once per shot.
  if (!pass && r.PierceCount == 0) {
    // Requiring PierceCount 0 limits the counters to the first hit of a piercing shot.
    CountHit(side);
  }

  // 2. Knock-back angle and speed.
  TKnock kb;
  // A special's knock speed is used unscaled, while rank rows go through ScaleSpeed.
  if (sr != nullptr) {
    kb.Angle = Rad(sr->KnockAngle);
    kb.Speed = sr->KnockSpeed;
  } else {
    const TQXRankRow& pw = RankRow(p);
    kb.Angle = Rad(pw.Col[kRankKnockAngle]);
    kb.Speed = ScaleSpeed(k, pw.Col[kRankKnockSpeed]);
  }

  // 3. Motion and sound.
  kb.Knock = HitMotion(side, member, pass, sr);

  // 4..7. Player velocity, special-hit flag, damage, down time.
  if (pr.MType == mtType10 || pr.MType == mtType11) {
    // The ground pass motions 10 and 11 only stop the player, with no knock, damage or down time;
    // the recovery crouches still follow.
    pp.DX = pp.DY = pp.DZ = 0;
  } else {
    KnockPlayer(pr, pp, kb, hv, zdom, pass);
    HurtPlayer(side, member, pass, zdom, sr);
    SetDownTime(pr, side, member, p, pass);
  }

  // 8. Recovery crouches.
  SetRecoveryCrouches(side, member);

  // 9. A piercing special flies on.
  if (sr != nullptr && sr->Piercing != 0) {
    if (r.PierceCount == 0) {
      // FirstPierceFrame keeps the flight frame of the first hit.
      r.FirstPierceFrame = r.Frames;
    }
    Inc(r.PierceCount);
    // Attack moves 2 toward 0 for each pierced player: 5, 3, 1, 0, and -3 gives -1. The ball stays
    // a shot and flies on.
    r.Attack = r.Attack > 2 ? r.Attack - 2 : (r.Attack < -2 ? r.Attack + 2 : 0);
    return;
  }

  // 10. Otherwise the ball bounces back off the player and comes loose.
  ReboundOffPlayer(hv, p, sr);
}

}  // namespace qx

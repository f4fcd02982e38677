// Formations: which infielder stands in which row and place, the business
// zone of the ball, and the holder offence's places.
#include <cstring>

#include "data/glb_const.h"
#include "data/int_math.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/court.h"
#include "match/match_env.h"
#include "match/player.h"
#include "match/team.h"

namespace qx {

namespace {

// Row sizes by formation type: defence (human side, CPU side), offence (plain, around holder).
constexpr int kDefenceHuman[4][3] = {{0, 3, 0}, {1, 2, 0}, {2, 1, 0}, {0, 3, 0}};
// Each row gives the sizes of rows 0, 1 and 2 for a formation type (Formation & 3); the CPU
// defence uses the same sizes for every type.
constexpr int kDefenceCpu[4][3] = {{0, 2, 2}, {0, 2, 2}, {0, 2, 2}, {0, 2, 2}};
constexpr int kOffence[4][3] = {{1, 1, 2}, {2, 1, 1}, {3, 1, 0}, {4, 0, 0}};
constexpr int kOffenceHolder[4][3] = {{0, 1, 2}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0}};

// Rounds toward a: Half(4200, 8800) = 6500, Half(3001, 2600) = 2801.
int32_t Half(int32_t a, int32_t b) {
  return a + (b - a) / 2;
}

}  // namespace

// Outfielders map to member - kLastInfielder; infielders and any other value give zone 0.
int32_t TQXTeam::ZoneOfMember(int32_t member) const {
  return (member >= kFarOutfielder && member <= kBackOutfielder) ? member - kLastInfielder : 0;
}

// An enemy holder or a pass to the other side gives that member's zone; otherwise a ball reached
// by this side uses the enemy thrower's zone, and reach zones 4..6 map to 1..3.
void TQXTeam::ComputeBallZone() {
  TQXTeamRec& r = Rec();
  const TQXBallRec& b = block_.BallRec;
  switch (static_cast<TQXBallState>(b.State)) {
    case TQXBallState::kHeld:
      r.BallZone =
          static_cast<uint8_t>(b.HolderSide == OtherSide ? ZoneOfMember(b.HolderMember) : 0);
      break;
    case TQXBallState::kPass:
      r.BallZone =
          static_cast<uint8_t>(b.ReceiverSide != Side ? ZoneOfMember(b.ReceiverMember) : 0);
      break;
    default:
      if (b.ReachOwner[Side] == Side) {
        r.BallZone =
            static_cast<uint8_t>(b.ThrowerSide != OtherSide ? 0 : ZoneOfMember(b.ThrowerMember));
      } else {
        const int32_t z = b.ReachZone[Side];
        r.BallZone = static_cast<uint8_t>(z >= 4 && z <= 6 ? z - 3 : 0);
      }
      break;
  }
}

// Order: available infielders from 3 down, then standing but unavailable ones, then -1 for each
// out or controlled member; a human side leaves its controlled member out. E.g. 3 and 1 available,
// 2 busy and 0 out give [3, 1, 2, -1].
void TQXTeam::FillCandidates() {
  TQXTeamRec& r = Rec();
  const bool human = !IsCpu();
  int n = 0;
  // The list has four places; the -1 entries only end it, so it stops when full.
  auto add = [&](int32_t v) {
    if (n < 4) {
      r.Candidates[n++] = v;
    }
  };
  for (int m = 3; m >= 0; --m) {
    if (Player(m).IsAvailable(true) && !(human && m == r.Controlled)) {
      add(m);
    }
  }
  for (int m = 3; m >= 0; --m) {
    if (Player(m).Rec->Out == 0 && !Player(m).IsAvailable(true) && !(human && m == r.Controlled)) {
      add(m);
    }
  }
  for (int m = 3; m >= 0; --m) {
    if (Player(m).Rec->Out != 0 || m == r.Controlled) {
      add(-1);
    }
  }
  while (n < 4) {
    r.Candidates[n++] = -1;
  }
}

// Candidates are used in list order, and the first -1 stops every further row. Near the line, a
// low position inserts an empty column before row 0's first member, so MemberCol runs one ahead of
// the Grid index; otherwise an empty column is counted after row 0.
void TQXTeam::PlaceRows(const int rows[3], bool near_line, bool low, bool) {
  TQXTeamRec& r = Rec();
  int next = 0;
  for (int row = 0; row < 3; ++row) {
    r.RowCount[row] = 0;
    for (int i = 0; i < rows[row]; ++i) {
      if (next >= 4 || r.Candidates[next] == -1) {
        break;
      }
      if (row == 0 && i == 0 && near_line && low) {
        r.RowCount[0] += 1;
      }
      const int32_t c = r.Candidates[next];
      r.MemberRow[c] = row;
      r.Grid[row][i] = c;
      r.MemberCol[c] = r.RowCount[row];
      r.RowCount[row] += 1;
      ++next;
    }
    if (row == 0 && near_line && !low) {
      r.RowCount[0] += 1;
    }
  }
}

// Only when row 1 is empty: the last filled row-0 place moves to row 1 place 0.
void TQXTeam::MoveLastToBack() {
  TQXTeamRec& r = Rec();
  if (r.Grid[1][0] != -1) {
    return;
  }
  for (int i = 3; i >= 0; --i) {
    const int32_t c = r.Grid[0][i];
    if (c == -1) {
      continue;
    }
    r.Grid[0][i] = -1;
    r.MemberRow[c] = 1;
    r.MemberCol[c] = 0;
    r.RowCount[0] -= 1;
    r.RowCount[1] += 1;
    r.Grid[1][0] = c;
    return;
  }
}

// New offsets for each infielder on every build, read back by the restore range check.
void TQXTeam::Jitter() {
  TQXTeamRec& r = Rec();
  for (int m = 0; m < kInfielders; ++m) {
    r.JitterX[m] = Random(101) - 50;
    r.JitterZ[m] = Random(101) - 50;
  }
}

// Without a valid controller, near_line and low stay false. Zones 1 and 2 judge the controller's Z
// against 5700; other zones judge its side X against 16500.
void TQXTeam::BuildDefence() {
  TQXTeamRec& r = Rec();
  const TQXConstBlock& k = *env_.Const;
  ComputeBallZone();
  r.FormKind = static_cast<uint8_t>(fkDefence + r.BallZone);
  FillCandidates();
  for (auto& row : r.Grid) {
    for (int32_t& place : row) {
      place = -1;
    }
  }
  bool near_line = false;
  bool low = false;
  if (r.Controlled >= 0 && r.Controlled <= kBackOutfielder) {
    const TQXPlayer& c = Player(r.Controlled);
    if (r.BallZone == 1 || r.BallZone == 2) {
      const int32_t z = c.Pos->Z;
      if (z >= 5700) {
        low = false;
        near_line = z > kSideLineNear - k.QXFORMATION.DFSYOKOCLZ * 100;
      } else {
        low = true;
        near_line = z < k.QXFORMATION.DFSYOKOCLZ * 100 + kSideLineFar;
      }
    } else {
      const int32_t x = c.GetSideX();
      if (x >= 16500) {
        low = false;
        near_line = x > kCourtCentreX - k.QXFORMATION.DFSTATECLX * 100;
      } else {
        low = true;
        near_line = x < k.QXFORMATION.DFSTATECLX * 100 + 7400;
      }
    }
  }
  const int type = env_.SceneData->Settings.Formation[Side] & 3;
  PlaceRows(IsCpu() ? kDefenceCpu[type] : kDefenceHuman[type], near_line, low, true);
  if (type < 3) {
    MoveLastToBack();
  }
  Jitter();
}

// A side down to its last man keeps everyone in row 0.
void TQXTeam::BuildOffence(bool around_holder) {
  TQXTeamRec& r = Rec();
  ComputeBallZone();
  r.FormKind = fkOffence;
  FillCandidates();
  for (auto& row : r.Grid) {
    for (int32_t& place : row) {
      place = -1;
    }
  }
  const int type = env_.SceneData->Settings.Formation[Side] & 3;
  PlaceRows(around_holder ? kOffenceHolder[type] : kOffence[type], false, false, false);
  if (!IsLastMan() && type < 3) {
    MoveLastToBack();
  }
  Jitter();
}

void TQXTeam::BuildHolderOffence() {
  TQXTeamRec& r = Rec();
  const TQXConstBlock& k = *env_.Const;
  const int32_t h = block_.BallRec.HolderMember;
  BuildOffence(true);
  r.FormKind = fkHolderOffence;
  if (h < 0 || h > kLastInfielder) {
    return;
  }
  const TQXPlayer& holder = Player(h);
  const int32_t hx = holder.GetSideX();
  const int32_t hz = holder.Pos->Z;
  auto mirror = [&](int32_t x) { return Side == 1 ? kCourtLength - x : x; };
  // mirror flips X for side 1 so both sides compute in side-0 terms.
  r.BackX = mirror((k.QXFORMATION.OFIBEHLXE - 8) * 100);
  r.BackZ = hz;
  r.BehindX =
      mirror(ClampInt(hx - k.QXFORMATION.OFIBEHDIST * 100, k.QXFORMATION.OFIBEHLXE * 100, 25200));
  r.BehindZ = hz;
  r.WingX = mirror(ClampInt(hx, k.QXFORMATION.OFIWINGLXE * 100, k.QXFORMATION.OFIWINGLXF * 100));
  // Bands are 775 wide from 2600: hz = 4200 is below 2600 + 775 * 3 = 4925 but not 4150, so band
  // 2, giving 8800, 6500, 2600; hz of 8800 or more takes band 8.
  int band = 8;
  for (int kk = 1; kk <= 8; ++kk) {
    if (hz < 2600 + 775 * kk) {
      band = kk - 1;
      break;
    }
  }
  int32_t* w = r.WingZ;
  switch (band) {
    case 0:
    case 1:
      w[0] = 8800;
      w[1] = Half(hz, 8800);
      w[2] = Half(hz, w[1]);
      break;
    case 2:
      w[0] = 8800;
      w[1] = Half(hz, 8800);
      w[2] = 2600;
      break;
    case 3:
      w[0] = 8800;
      w[1] = 2600;
      w[2] = Half(hz, 8800);
      break;
    case 4:
      w[0] = 2600;
      w[1] = 8800;
      w[2] = Half(hz, 2600);
      break;
    case 5:
      w[0] = 2600;
      w[1] = Half(hz, 2600);
      w[2] = 8800;
      break;
    default:
      w[0] = 2600;
      w[1] = Half(hz, 2600);
      w[2] = Half(hz, w[1]);
      break;
  }
  r.MidZ = 5700;
  // Unused supporter slots keep the holder's index; up to three available infielders other than
  // the holder fill the rest in member order.
  for (int32_t& s : r.Supporters) {
    s = h;
  }
  int n = 0;
  for (int m = 0; m < kInfielders && n < 3; ++m) {
    if (m != h && Player(m).IsAvailable(false)) {
      Player(m).Rec->SupportIndex = n;
      r.Supporters[n] = m;
      ++n;
    }
  }
}

}  // namespace qx

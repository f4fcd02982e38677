// The team record: one side's control, formation and timer state. Copied raw
// into the snapshot (all fields) and partly into the frame hash (Controlled,
// through TQXTeam::Checksum).
#pragma once

#include <cstdint>

#include "data/game_record.h"

namespace qx {

// The formation a team stands in (the team record's FormKind).
enum TFormKind : uint8_t {
  fkHolderOffence = 0,  // around the own holder
  fkOffence = 1,        // the own side has or chases the ball
  fkDefence = 2,        // 2 + the ball zone (0..3): against the opposing holder
  fkLastDefence = 5,
};

#pragma pack(push, 1)

struct TQXTeamRec {
  int32_t Controlled;      // 0: controlled member -1..6 (-1 none)
  int32_t Receiver;        // 4: first pass receiver picked, -1 none
  int32_t Receiver2;       // 8: second pick
  uint8_t CentreSet;       // 12: a formation centre has been set
  uint8_t Pad13[3];        // 13
  int32_t CentreX;         // 16: x the formation faces, 1/100 px
  int32_t CentreX2;        // 20: second x of that point (end-line side)
  int32_t CentreZ;         // 24: z of that point
  int32_t CentreTimer;     // 28: frames until the centre is recomputed
  int32_t WingX;           // 32: offence: x of the wing places
  int32_t WingZ[3];        // 36: offence: z of the three wing places
  int32_t MidZ;            // 48: offence: 5,700
  int32_t BehindX;         // 52: offence: the place behind the holder
  int32_t BehindZ;         // 56
  int32_t BackX;           // 60: offence: the rear place
  int32_t BackZ;           // 64
  int32_t Supporters[4];   // 68: the holder, then available infielders
  uint8_t Pad84[4];        // 84
  uint8_t BallZone;        // 88: 0 infield business; 1..3 opposing outfielder 4..6
  uint8_t Pad89[3];        // 89
  int32_t FormTimer;       // 92: frames until the next rebuild request
  int32_t JitterX[4];      // 96: per infielder -50..50
  int32_t JitterZ[4];      // 112: per infielder -50..50
  uint8_t CtrlMark[4];     // 128: per infielder; cleared when control leaves it
  uint8_t FormKind;        // 132: TFormKind
  uint8_t Pad133[3];       // 133
  int32_t MemberRow[4];    // 136: per infielder its formation row
  int32_t Candidates[4];   // 152: infielders in placing order, -1 ends
  int32_t Grid[3][4];      // 168: rows 0..2, member or -1
  int32_t RowCount[3];     // 216: members placed per row
  int32_t MemberCol[4];    // 228: per infielder its place in its row
  uint8_t RebuildReq;      // 244: rebuild the formation this frame
  uint8_t Rebuilt;         // 245: the formation was rebuilt this frame
  uint8_t Pad246[2];       // 246
  int32_t HandOverCount;   // 248: frames the controlled human player idled
  uint8_t ReceiverSwitch;  // 252: always 0
  uint8_t Pad253[7];       // 253
  int32_t PossessionTime;  // 260: frames the side has had the ball, up to 300
  uint8_t Result;          // 264: TMatchOutcome
  uint8_t Pad265[3];       // 265
};
static_assert(sizeof(TQXTeamRec) == 268);

#pragma pack(pop)

}  // namespace qx

/*
 * Runs the knock-out effects, each tied by Index to one record and one position slot in the state
 * block. Spawn fills the first idle effect from this one onward by passing the call along the
 * chain through the match objects; when every later effect is busy the spawn is dropped. Update
 * then drifts the figure upward, swaying side to side, until it goes idle after 600 frames.
 * SaveCoords and RestoreCoords copy the position slot to and from the snapshot.
 */
#include "match/effect.h"

#include <cstring>

#include "match/all_ob_tx.h"
#include "match/all_obj.h"

namespace qx {

TQXObj::TQXObj(TAllObTx& block, TMatchEnv& env, int index) : TGenVEKObj(block, env), Index(index) {}

TQXObjRec& TQXObj::Rec() const {
  return all_ob_tx_.ObjRecs[Index];
}

void TQXObj::Init() {
  TGenVEKObj::Init();
  Pos = &all_ob_tx_.PosAt(kEffectPosBase + Index);
  Pos->Clear();
  Rec() = TQXObjRec{};
  Rec().PosLink = kEffectPosBase + Index;
}

void TQXObj::Spawn(int32_t side, int32_t member, const TZahyou& at) {
  TQXObjRec& r = Rec();
  if (r.State == 0) {
    r.Side = side;
    r.Member = member;
    Pos->DX = 0;
    Pos->DY = 0;
    Pos->DZ = 0;
    Pos->X = at.X;
    Pos->Y = at.Y;
    Pos->Z = at.Z;
    r.State = 1;
    r.Age = 0;
    return;
  }
  if (Index < kEffectCount - 1 && all_ob_tx_.AllObj != nullptr) {
    all_ob_tx_.AllObj->Effect(Index + 1).Spawn(side, member, at);
  }
}

void TQXObj::Update() {
  TQXObjRec& r = Rec();
  if (r.State == 0) {
    return;
  }
  r.Age += 1;
  if (r.Age > 600) {
    r.State = 0;
    r.Age = 0;
  } else {
    // The sway reverses every 45 frames: at Age 1, (1 + 22) % 90 = 23 gives +50; at Age 23 the sum
    // reaches 45 and DX turns to -50; at Age 68 it wraps to 0 and turns back.
    Pos->DX = (r.Age + 22) % 90 < 45 ? 50 : -50;
    Pos->DY = 75;
    Pos->DZ = 0;
  }
  Pos->X += Pos->DX;
  Pos->Y += Pos->DY;
  Pos->Z += Pos->DZ;
}

void TQXObj::SaveCoords() {
  std::memcpy(&all_ob_tx_.Snapshot.EffectPos[Index], &all_ob_tx_.PosAt(kEffectPosBase + Index),
              sizeof(TZahyou));
}

void TQXObj::RestoreCoords() {
  std::memcpy(&all_ob_tx_.PosAt(kEffectPosBase + Index), &all_ob_tx_.Snapshot.EffectPos[Index],
              sizeof(TZahyou));
}

}  // namespace qx

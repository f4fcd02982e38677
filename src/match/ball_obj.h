// The ball as players and teams call it. TQXBall derives from this class; the
// operations on a player that belong to the ball's handling (catching, aiming,
// facing by pad, throwing, the player's positional sound) live here too, so
// that the player's motion machine and control code reach them through one
// narrow seam. The defaults below are the plain behaviours a match needs when
// no ball handling is installed (a headless match without throws); the ball
// overrides every one it defines.
#pragma once

#include <cstdint>

#include "match/ball_rec.h"
#include "match/gen_obj.h"

namespace qx {

class TQXPlayer;

class TBallObj : public TGenVEKObj {
 public:
  // The ball's record in the state block.
  TQXBallRec& Rec();
  const TQXBallRec& Rec() const;

  // --- the ball itself ---

  // Sets the ball's state (the only writer of it); flag as the ball defines it.
  virtual void SetBallState(TQXBallState state, bool flag);
  // Velocity dx, dy, dz := 0.
  virtual void StopBall();

  // --- ball handling of a player ---

  // The player takes the ball (face: turn toward where it came from; quiet: no catch sound).
  virtual void CatchBall(TQXPlayer& p, bool face, bool quiet);
  // Faces the player by pad or stored codes; true when the facing changed.
  virtual bool FaceByPad(TQXPlayer& p, bool by_pad, bool turn_only);
  // Aimed target := the opposing player the holder chooses (any: no facing window).
  virtual void AimAtTarget(TQXPlayer& p, bool any);
  // First pass receiver and pass defender of the holder.
  virtual void AimAfterCatch(TQXPlayer& p);
  // Pad direction codes from the facing.
  virtual void DirCodesFromFacing(TQXPlayer& p);
  // Facing from the pad direction codes; true when it changed.
  virtual bool FacingFromDirCodes(TQXPlayer& p);
  // Sets facing-x, neutral facing-z, resets the base facing; true when it changed.
  virtual bool SetFacingX(TQXPlayer& p, uint8_t dir);
  // The x direction code (0, 1 none, 2) from the pad of a controlled human player, else the
  // stored one (also while an auto-action runs, unless fresh).
  virtual uint8_t PadXCode(TQXPlayer& p, bool fresh);
  // The same for z: up gives 2, down 0.
  virtual uint8_t PadZCode(TQXPlayer& p, bool fresh);
  // Player sound n, panned and mixed by the player's position (silent in the attract demo).
  virtual void PlayPlayerSound(TQXPlayer& p, int32_t n);
  // Releases a shot (or pass) from the player's hand at the frame's event.
  virtual void LaunchShot(TQXPlayer& p, bool jumping);
  virtual void LaunchPass(TQXPlayer& p, bool jumping);

 protected:
  TBallObj(TAllObTx& block, TMatchEnv& env) : TGenVEKObj(block, env) {}
};

}  // namespace qx

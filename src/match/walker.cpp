#include "match/walker.h"

#include <array>

#include "data/random.h"
#include "match/player.h"

namespace qx {

namespace {

void NextPass(TQXPlayer& w) {
  TQXPlayerRec& r = *w.Rec;
  r.WalkerPasses += 1;
  w.SetMType(r.WalkerPasses % 2 == 0 ? mtDash : mtWalker34, false);
}

}  // namespace

void WalkerListen(TQXPlayer& Walker, TMicSource* Mic) {
  std::array<uint8_t, 1000> buffer{};
  if (Mic != nullptr) {
    Mic->ReadLatest(buffer);
  }
  int32_t peak = 0;
  for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
    const auto s = static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8));
    const int32_t a = s < 0 ? -static_cast<int32_t>(s) : s;
    peak = a > peak ? a : peak;
  }
  if (peak / 256 > 64) {
    Walker.Rec->WalkerJump = 1;
  }
}

void UpdateWalker(TQXPlayer& Walker, TMicSource* Mic) {
  TQXPlayer& w = Walker;
  TQXPlayerRec& r = *w.Rec;
  TZahyou& p = *w.Pos;
  w.StepMotion();
  switch (r.MType) {
    case mtDash:
      p.X += 200;
      if (p.X > 25600 && r.WalkerMode == wmNone) {
        w.SetMType(mtWalker36, false);
        r.WalkerMode = wmResumeDash;
      }
      break;
    case mtWalker34:
      if (p.X > 25600 && r.WalkerMode == wmNone) {
        w.SetMType(mtWalker36, false);
        r.WalkerMode = wmResumeStroll;
      }
      break;
    case mtWalker35:
      p.X += 200;
      break;
    case mtWalker36:
    case mtWalker37:
      WalkerListen(w, Mic);
      break;
    case mtWalker39:
      p.Z -= 200;
      break;
    default:
      w.StopMoving();
      break;
  }
  if (p.Z < -3200) {
    p.X = -1600;
    p.Z = 8000;
    r.WalkerMode = wmNone;
    r.WalkerJump = 0;
    NextPass(w);
  }
  if (p.X > 52800) {
    r.WalkerMode += 1;
    if (r.WalkerMode > 180) {
      NextPass(w);
      p.X = -1600;
      r.WalkerMode = wmNone;
      r.WalkerJump = 0;
    } else {
      WalkerListen(w, Mic);
      if (r.WalkerJump != 0) {
        p.X = (Random(448) + 32) * 100;
        p.Z = 32000;
        w.SetMType(mtWalker39, false);
        r.WalkerJump = 0;
      }
    }
  } else if (p.X < -1600) {
    p.X = 52800;
    r.WalkerMode = wmNone;
  }
}

}  // namespace qx

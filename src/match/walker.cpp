/*
 * Runs the mode-select walker one frame at a time. UpdateWalker steps its motion and then moves it
 * according to its motion type. It also wraps or resets it at the screen edges and at the far
 * depth. WalkerListen reads the newest microphone bytes and raises WalkerJump on a loud peak,
 * which the stop states and the right-edge wait turn into a jump off screen. WalkerMode serves two
 * purposes: it holds the state to resume after the middle stop, and past the right edge it counts
 * frames up to 180. WalkerPasses alternates each new pass between dash and stroll.
 */
#include "match/walker.h"

#include <array>

#include "data/random.h"
#include "match/player.h"

namespace qx {

namespace {

// Counts the pass and picks its motion by parity: after the first pass the count is 1 and the
// walker strolls (mtWalker34), after the second it is 2 and it dashes.
void NextPass(TQXPlayer& w) {
  TQXPlayerRec& r = *w.Rec;
  r.WalkerPasses += 1;
  w.SetMType(r.WalkerPasses % 2 == 0 ? mtDash : mtWalker34, false);
}

}  // namespace

void WalkerListen(TQXPlayer& walker, TMicSource* mic) {
  // The buffer starts zeroed, so with no microphone, or a short read, the remaining bytes read as
  // silent samples.
  std::array<uint8_t, 1000> buffer{};
  if (mic != nullptr) {
    mic->ReadLatest(buffer);
  }
  int32_t peak = 0;
  // Each byte pair is one little-endian signed 16-bit sample; the magnitude is taken in 32 bits,
  // so a sample of -32768 gives 32768 without overflow.
  for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
    const auto s = static_cast<int16_t>(buffer[i] | (buffer[i + 1] << 8));
    const int32_t a = s < 0 ? -static_cast<int32_t>(s) : s;
    peak = a > peak ? a : peak;
  }
  // Integer division makes the threshold a peak of at least 65 * 256 = 16,640; a peak of 16,639
  // gives 64 and is not heard.
  if (peak / 256 > 64) {
    walker.Rec->WalkerJump = 1;
  }
}

void UpdateWalker(TQXPlayer& walker, TMicSource* mic) {
  TQXPlayer& w = walker;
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
      WalkerListen(w, mic);
      break;
    case mtWalker39:
      p.Z -= 200;
      break;
    default:
      w.StopMoving();
      break;
  }
  // Once it has jumped and fallen past z -3200, the walker re-enters from x -1600 at depth 8000
  // with its mode and jump cleared, and the next pass begins.
  if (p.Z < -3200) {
    p.X = -1600;
    p.Z = 8000;
    r.WalkerMode = wmNone;
    r.WalkerJump = 0;
    NextPass(w);
  }
  // Past the right edge, WalkerMode counts frames while the walker listens each frame; after 180
  // frames a new pass starts from the left. A loud sound during the wait drops it at depth 32000
  // at x (Random(448) + 32) * 100 in mtWalker39, which moves it 200 nearer per frame.
  if (p.X > 52800) {
    r.WalkerMode += 1;
    if (r.WalkerMode > 180) {
      NextPass(w);
      p.X = -1600;
      r.WalkerMode = wmNone;
      r.WalkerJump = 0;
    } else {
      WalkerListen(w, mic);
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

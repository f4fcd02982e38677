// What changed between two frames. A frame is a list of drawing steps (colour
// fills, then the sorted sprite blits) applied over the last frame's picture;
// a pixel that every step of both lists leaves alone, or that the same steps
// cover in the same order, comes out of the new frame as it went in. Only the
// rectangles where the lists differ need drawing again, and a frame with none
// looks exactly like the one before it.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/draw_rect.h"

namespace qx {

class TDDDDGenSurface;

// One drawing step of a frame.
struct TFrameStep {
  const TDDDDGenSurface* Source = nullptr;  // the sprite's surface; null for a colour fill
  uint64_t SourceVersion = 0;               // the source's Version when queued
  TDrawRect Dest;                           // destination as given (pixels)
  TDrawRect Src;                            // source rectangle (sprites only)
  uint32_t Flags = 0;                       // kBlit* flags (sprites only)
  uint32_t Colour = 0;                      // fill value (fills only)
  TDrawRect Reach;                          // the screen pixels the step can write
  bool operator==(const TFrameStep&) const = default;
};

class TFrameDamage {
 public:
  // The parts of a Width x Height `target` that `steps` may draw differently
  // from the last frame compared; everything when the target is another one,
  // or was written by anyone else since (its Version moved), or after Forget.
  std::vector<TDrawRect> Compare(const std::vector<TFrameStep>& steps,
                                 const TDDDDGenSurface& target);
  // The frame compared last is now drawn on the target.
  void Drawn(std::vector<TFrameStep> steps, const TDDDDGenSurface& target);
  // The next Compare answers everything: the next frame is drawn whole.
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  const TDDDDGenSurface* target_ = nullptr;
  uint64_t target_version_ = 0;
  std::vector<TFrameStep> last_;
};

// The screen pixels a step writes at most: Dest put in order and clipped to Width x Height.
TDrawRect StepReach(const TDrawRect& dest, int32_t width, int32_t height);

}  // namespace qx

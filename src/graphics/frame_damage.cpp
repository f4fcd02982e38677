#include "graphics/frame_damage.h"

#include <algorithm>
#include <utility>

#include "graphics/display_surface.h"

namespace qx {
namespace {

// Past this many separate rectangles one rectangle round them all costs less
// to handle than the list.
constexpr size_t kMaxRects = 16;

bool Empty(const TDrawRect& r) {
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

TDrawRect Around(const TDrawRect& a, const TDrawRect& b) {
  return TDrawRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                   std::max(a.Bottom, b.Bottom)};
}

bool Touching(const TDrawRect& a, const TDrawRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Adds `r` to the list, joining it with rectangles it touches.
void Add(std::vector<TDrawRect>& rects, TDrawRect r) {
  if (Empty(r))
    return;
  for (size_t i = 0; i < rects.size();) {
    if (Touching(rects[i], r)) {
      r = Around(rects[i], r);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;  // the larger rectangle may now touch one passed over
    } else {
      ++i;
    }
  }
  rects.push_back(r);
  if (rects.size() > kMaxRects) {
    TDrawRect all = rects.front();
    for (const TDrawRect& each : rects)
      all = Around(all, each);
    rects.assign(1, all);
  }
}

}  // namespace

TDrawRect StepReach(const TDrawRect& dest, int32_t width, int32_t height) {
  TDrawRect r{std::min(dest.Left, dest.Right), std::min(dest.Top, dest.Bottom),
              std::max(dest.Left, dest.Right), std::max(dest.Top, dest.Bottom)};
  return r.ClippedTo(width, height);
}

std::vector<TDrawRect> TFrameDamage::Compare(const std::vector<TFrameStep>& steps,
                                             const TDDDDGenSurface& target) {
  std::vector<TDrawRect> rects;
  if (!known_ || target_ != &target || target_version_ != target.Version()) {
    Add(rects, TDrawRect{0, 0, target.Width(), target.Height()});
    return rects;
  }
  if (steps.size() == last_.size()) {
    // Step by step: a pixel outside every differing pair is covered by the
    // same steps in the same order in both frames.
    for (size_t i = 0; i < steps.size(); ++i) {
      if (!(steps[i] == last_[i])) {
        Add(rects, steps[i].Reach);
        Add(rects, last_[i].Reach);
      }
    }
    return rects;
  }
  // Steps came or went: what both lists start and end with is shared, the
  // steps between differ.
  const size_t shorter = std::min(steps.size(), last_.size());
  size_t head = 0;
  while (head < shorter && steps[head] == last_[head])
    ++head;
  size_t tail = 0;
  while (tail < shorter - head && steps[steps.size() - 1 - tail] == last_[last_.size() - 1 - tail])
    ++tail;
  for (size_t i = head; i < steps.size() - tail; ++i)
    Add(rects, steps[i].Reach);
  for (size_t i = head; i < last_.size() - tail; ++i)
    Add(rects, last_[i].Reach);
  return rects;
}

void TFrameDamage::Drawn(std::vector<TFrameStep> steps, const TDDDDGenSurface& target) {
  last_ = std::move(steps);
  target_ = &target;
  target_version_ = target.Version();
  known_ = true;
}

}  // namespace qx

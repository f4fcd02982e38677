#include "graphics/display_surface.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "graphics/display.h"

namespace qx {

namespace {

// Largest surface we make: far above any texture or window of the game, and a
// bound on what a damaged image header can make us allocate.
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 26;
// No sane blit has a corner this far out; beyond it the clip arithmetic could overflow.
constexpr int32_t kMaxBlitCoordinate = 1 << 28;

bool Reasonable(const TDrawRect& r) {
  auto ok = [](int32_t v) { return v >= -kMaxBlitCoordinate && v <= kMaxBlitCoordinate; };
  return ok(r.Left) && ok(r.Top) && ok(r.Right) && ok(r.Bottom);
}

void Normalise(TDrawRect& r) {
  if (r.Left > r.Right)
    std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom)
    std::swap(r.Top, r.Bottom);
}

// Clips one axis of the destination [d0, d1) to [c0, c1) and cuts the source
// [s0, s1) in proportion: sizes taken before clipping, divisions truncating,
// so a clipped sprite keeps the same pixels as an unclipped one. False when nothing of the axis is
// left.
bool ClipAxis(int32_t c0, int32_t c1, int32_t& d0, int32_t& d1, int32_t& s0, int32_t& s1) {
  const int64_t src_size = int64_t{s1} - s0;
  const int64_t dest_size = int64_t{d1} - d0;
  if (dest_size == 0)
    return false;
  if (c1 < d0 || c0 > d1)
    return false;
  const int32_t old_s1 = s1;
  const int32_t old_d1 = d1;
  if (c1 < d1) {
    s1 = static_cast<int32_t>((int64_t{c1} - d0) * src_size / dest_size + s0);
    d1 = c1;
  }
  if (c0 > d0) {
    s0 = static_cast<int32_t>(old_s1 - (int64_t{old_d1} - c0) * src_size / dest_size);
    d0 = c0;
  }
  return d1 > d0;
}

// Versions come from one counter, so no two surface states share one.
std::atomic<uint64_t> next_version{1};
std::atomic<uint64_t> losses{0};

}  // namespace

TChannelDesc ChannelFromMask(uint32_t mask) {
  TChannelDesc c;
  c.Mask = mask;
  if (mask == 0) {
    // Packs to nothing: an 8-bit value shifted right by 8 is 0, left by 0 stays 0.
    c.RightShift = 8;
    c.LeftShift = 0;
    return c;
  }
  const int lowest = std::countr_zero(mask);
  const int width = std::countr_one(mask >> lowest);
  // A channel wider than 8 bits takes the 8-bit value in its top bits, so
  // full intensity stays (nearly) full; the low bits stay 0.
  c.LeftShift = lowest + std::max(width - 8, 0);
  c.RightShift = 8 - std::min(width, 8);
  return c;
}

TPixelFormat TPixelFormat::FromMasks(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return TPixelFormat{ChannelFromMask(a), ChannelFromMask(r), ChannelFromMask(g),
                      ChannelFromMask(b)};
}

TPixelFormat TPixelFormat::X8R8G8B8() {
  return FromMasks(0, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
}

uint32_t TPixelFormat::PackColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const {
  auto part = [](const TChannelDesc& c, uint8_t v) -> uint32_t {
    if (c.Mask == 0)
      return 0;
    return (static_cast<uint32_t>(v) >> c.RightShift) << c.LeftShift;
  };
  return part(Alpha, a) | part(Red, r) | part(Green, g) | part(Blue, b);
}

TDDDDGenSurface::TDDDDGenSurface(int32_t width, int32_t height) {
  Resize(width, height);
}

void TDDDDGenSurface::Resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || int64_t{width} * height > kMaxSurfacePixels) {
    width = 0;
    height = 0;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  Touch();
}

void TDDDDGenSurface::Touch() {
  version_.store(next_version.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
}

void TDDDDGenSurface::MarkLost() {
  lost_.store(true);
  Touch();
  losses.fetch_add(1);
}

uint64_t TDDDDGenSurface::LossesSoFar() {
  return losses.load();
}

bool TDDDDGenSurface::Lock() {
  if (IsLost())
    return false;
  locked_ = true;
  Touch();  // the pixels are written through Bits while locked
  return true;
}

void TDDDDGenSurface::Unlock() {
  locked_ = false;
  Touch();
}

void TDDDDGenSurface::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return;
  pixels_[static_cast<size_t>(y) * width_ + x] = value;
  Touch();
}

uint32_t TDDDDGenSurface::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void TDDDDGenSurface::SetColorKey(uint32_t key) {
  colour_key_ = key;
  has_colour_key_ = true;
  Touch();
}

bool TDDDDGenSurface::RestoreIfLost() {
  if (!lost_.exchange(false))
    return false;
  // A restored surface's contents are undefined; ours come back black.
  std::fill(pixels_.begin(), pixels_.end(), 0u);
  restored_.store(1);
  Touch();
  return true;
}

int32_t TDDDDGenSurface::StretchDraw(TDDDDGenSurface& target, TDrawRect dest_rect,
                                     TDrawRect src_rect, uint32_t flags) const {
  return StretchDrawWithin(target, dest_rect, src_rect, flags,
                           TDrawRect{0, 0, target.width_, target.height_});
}

int32_t TDDDDGenSurface::StretchDrawWithin(TDDDDGenSurface& target, TDrawRect dest_rect,
                                           TDrawRect src_rect, uint32_t flags,
                                           const TDrawRect& window) const {
  if (IsLost() || target.IsLost())
    return kSurfaceLost;
  if (!Reasonable(dest_rect) || !Reasonable(src_rect))
    return kSurfaceInvalidRect;
  // A blit never writes outside the target's pixels.
  const TDrawRect clip{0, 0, target.width_, target.height_};
  Normalise(dest_rect);
  Normalise(src_rect);
  TDrawRect& d = dest_rect;
  TDrawRect& s = src_rect;
  if (!ClipAxis(clip.Left, clip.Right, d.Left, d.Right, s.Left, s.Right))
    return kSurfaceOk;
  if (!ClipAxis(clip.Top, clip.Bottom, d.Top, d.Bottom, s.Top, s.Bottom))
    return kSurfaceOk;
  if (flags & kBlitMirrorLeftRight) {
    const int32_t left = width_ - s.Right;
    s.Right = width_ - s.Left;
    s.Left = left;
  }
  if (flags & kBlitMirrorUpDown) {
    const int32_t top = height_ - s.Bottom;
    s.Bottom = height_ - s.Top;
    s.Top = top;
  }
  // The source must lie inside this surface: reading outside it would read
  // past the buffer.
  if (s.Left < 0 || s.Top < 0 || s.Right > width_ || s.Bottom > height_ || s.Right <= s.Left ||
      s.Bottom <= s.Top) {
    return kSurfaceInvalidRect;
  }
  const int64_t sw = s.Width();
  const int64_t sh = s.Height();
  const int64_t dw = d.Width();
  const int64_t dh = d.Height();
  const bool keyed = (flags & kBlitKeySrc) != 0;
  const uint32_t key = colour_key_ & 0x00FFFFFFu;
  const bool flip_x = (flags & kBlitMirrorLeftRight) != 0;
  const bool flip_y = (flags & kBlitMirrorUpDown) != 0;
  // The window only narrows which destination pixels are written; each one
  // still samples the source where the whole blit would.
  const int64_t row_begin = std::max<int64_t>(0, int64_t{window.Top} - d.Top);
  const int64_t row_end = std::min<int64_t>(dh, int64_t{window.Bottom} - d.Top);
  const int64_t column_begin = std::max<int64_t>(0, int64_t{window.Left} - d.Left);
  const int64_t column_end = std::min<int64_t>(dw, int64_t{window.Right} - d.Left);
  if (row_begin >= row_end || column_begin >= column_end)
    return kSurfaceOk;
  target.Touch();
  for (int64_t dy = row_begin; dy < row_end; ++dy) {
    int64_t sy = dy * sh / dh;
    if (flip_y)
      sy = sh - 1 - sy;
    const uint32_t* src_row = pixels_.data() + (s.Top + sy) * width_ + s.Left;
    uint32_t* dst_row = target.pixels_.data() + (d.Top + dy) * target.width_ + d.Left;
    if (sw == dw && !flip_x) {
      if (!keyed) {
        std::copy(src_row + column_begin, src_row + column_end, dst_row + column_begin);
      } else {
        // Written as a select, not a branch, so the loop vectorises.
        for (int64_t dx = column_begin; dx < column_end; ++dx) {
          const uint32_t p = src_row[dx];
          dst_row[dx] = (p & 0x00FFFFFFu) != key ? p : dst_row[dx];
        }
      }
      continue;
    }
    for (int64_t dx = column_begin; dx < column_end; ++dx) {
      int64_t sx = dx * sw / dw;
      if (flip_x)
        sx = sw - 1 - sx;
      const uint32_t p = src_row[sx];
      if (keyed && (p & 0x00FFFFFFu) == key)
        continue;
      dst_row[dx] = p;
    }
  }
  return kSurfaceOk;
}

int32_t TDDDDGenSurface::Fill(TDrawRect rect, uint32_t value) {
  if (IsLost())
    return kSurfaceLost;
  Normalise(rect);
  rect = rect.ClippedTo(width_, height_);
  if (rect.Right <= rect.Left)
    return kSurfaceOk;
  Touch();
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
    std::fill(row + rect.Left, row + rect.Right, value);
  }
  return kSurfaceOk;
}

TDDDDSurface::TDDDDSurface(TDDDD* owner, int32_t width, int32_t height, uint32_t colour_key,
                           std::string name)
    : TDDDDGenSurface(width, height), owner_(owner), name_(std::move(name)) {
  // The key value is there for later blits, but only SetColorKey switches it on.
  SetKeyValue(colour_key);
  if (owner_ != nullptr)
    owner_->AddSurface(this);
}

int32_t TDDDDSurface::Draw(const TDrawRect& dest_rect, const TDrawRect& src_rect,
                           uint32_t flags) const {
  TDDDDGenSurface* back = owner_ != nullptr ? owner_->BackBuffer() : nullptr;
  if (back == nullptr)
    return kSurfaceLost;
  return StretchDraw(*back, dest_rect, src_rect, flags);
}

TDDDDSurface::~TDDDDSurface() {
  if (owner_ != nullptr)
    owner_->RemoveSurface(this);
}

}  // namespace qx

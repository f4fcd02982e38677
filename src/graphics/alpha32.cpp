/*
 * The drawing half of the texture manager turns each draw call into a queued quad whose sort key
 * is layer × capacity plus submission number. Flush sorts the queue and rebuilds the frame as fill
 * steps followed by blit steps. It blits only inside the windows where damage_ reports a change
 * and hands those windows to the display. Queued entries find their texture again through list
 * number and generation, so a texture freed in between is skipped. Draws happen during the frame
 * and Flush runs once before the present; the list and the flush share mutex_.
 */
#include "graphics/alpha32.h"

#include <algorithm>
#include <cmath>

#include "graphics/display.h"

namespace qx {

// Scale and capacity are clamped to at least 1, so queue_ and order_ are never empty and sort keys
// grow with the layer; queue_ and order_ are sized from capacity_, which is initialized before
// them because it is declared before them.
TAlpha32::TAlpha32(TDDDD* display, int32_t pixel_scale, int32_t capacity)
    : display_(display),
      scale_(pixel_scale < 1 ? 1 : pixel_scale),
      capacity_(capacity < 1 ? 1 : capacity),
      queue_(static_cast<size_t>(capacity_)),
      order_(static_cast<size_t>(capacity_)),
      mutex_(display != nullptr ? &display->SurfaceMutex() : &own_mutex_) {
  ClearQueue();
}

// Still-listed textures are not destroyed but lose their Manager pointer, so none of them refers
// to this manager afterwards.
TAlpha32::~TAlpha32() {
  ClearQueue();
  // The textures belong to their owners; they only forget this manager.
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  for (TALTexture* t : textures_) {
    if (t != nullptr)
      t->Manager = nullptr;
  }
  textures_.clear();
}

// Entries stay allocated for reuse; only the used flags and the count go back to zero, and the
// queued fills in fills_ are kept for the next Flush.
void TAlpha32::ClearQueue() {
  for (TALTDrawEntry& e : queue_)
    e.Used = 0;
  count_ = 0;
}

// With w=32, h=16, k=2, scales 1 and x=100, y=50, the centre is 200,100 and the half sizes are 32
// and 16, so modes 0 and 2 give the rectangle 168,84 to 232,116.
void TAlpha32::DrawQuadColoured(const TALTexture& texture, int src_x, int src_y, int w, int h,
                                float x, float y, int layer, uint8_t alpha, int32_t colour,
                                uint8_t blend, uint8_t mirror, [[maybe_unused]] bool no_zoom,
                                float scale_x, float scale_y, uint8_t mode, float angle,
                                const std::array<uint32_t, 4>* vertex_colours) {
  (void)angle;  // rotation belongs to the 3D path
  // Nothing to blit from: queue nothing rather than a quad without a source.
  if (!texture.HasSurface() || texture.ListNumber < 0)
    return;
  const bool from_mirror = mirror == 1;
  if (from_mirror && texture.Mirror == nullptr)
    return;
  const uint32_t argb = (uint32_t{alpha} << 24) | static_cast<uint32_t>(colour);
  const float k = static_cast<float>(texture.PixelScale);
  const float cx = x * k;
  const float cy = y * k;
  const float hw = (static_cast<float>(w) / 2.0f) * k * scale_x;
  const float hh = (static_cast<float>(h) / 2.0f) * k * scale_y;
  float left, top, right, bottom;
  switch (mode) {
    case 0:
    case 2:
      left = cx - hw, top = cy - hh, right = cx + hw, bottom = cy + hh;
      break;
    // Modes 1 and 3 swap the half sizes around the same centre, giving a box turned a quarter.
    case 1:
    case 3:
      left = cx - hh, top = cy - hw, right = cx + hh, bottom = cy + hw;
      break;
    // Modes 5 and 6 keep mode 0's top-left corner but swap the width and height.
    case 5:
    case 6:
      left = cx - hw, top = cy - hh, right = cx - hw + 2 * hh, bottom = cy - hh + 2 * hw;
      break;
    // Any other mode places the box around 0,0 and ignores x and y.
    default:
      left = -hw, top = -hh, right = hw, bottom = hh;
      break;
  }
  float xs[4] = {left, right, left, right};
  float ys[4] = {top, top, bottom, bottom};
  // Edges summed as floats: no pair of caller's integers can overflow here.
  const float src_left = static_cast<float>(src_x);
  const float src_right = src_left + static_cast<float>(w);
  const float st = k * static_cast<float>(src_y);
  const float sb = k * (static_cast<float>(src_y) + static_cast<float>(h));
  float sl = k * src_left;
  float sr = k * src_right;
  // The mirrored copy is flipped left to right, so source edges reflect across its width: mw=64,
  // k=2, src_x=4, w=8 gives 40 to 56 instead of 8 to 24.
  if (from_mirror) {
    const float mw = static_cast<float>(texture.Mirror->Width());
    sl = mw - k * src_right;
    sr = mw - k * src_left;
  }
  // Corners go top-left, top-right, bottom-left, bottom-right; EntryStep reads only corners 0 and
  // 3.
  const float us[4] = {sl, sr, sl, sr};
  const float vs[4] = {st, st, sb, sb};
  EnqueueQuad(texture.ListNumber, texture.Generation, from_mirror, us, vs, xs, ys, layer, argb,
              blend, vertex_colours);
}

void TAlpha32::DrawQuad(const TALTexture& texture, int src_x, int src_y, int w, int h, float x,
                        float y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                        uint8_t mirror, bool no_zoom, float scale_x, float scale_y, uint8_t mode) {
  DrawQuadColoured(texture, src_x, src_y, w, h, x, y, layer, alpha, colour, blend, mirror, no_zoom,
                   scale_x, scale_y, mode, 0.0f, nullptr);
}

// The top-left position becomes the centre DrawQuad expects: x=10, w=20, scale_x=1 gives a centre
// at 20.
void TAlpha32::DrawQuadAt(const TALTexture& texture, int src_x, int src_y, int w, int h, float x,
                          float y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                          uint8_t mirror, bool no_zoom, float scale_x, float scale_y,
                          uint8_t mode) {
  DrawQuad(texture, src_x, src_y, w, h, x + static_cast<float>(w) * scale_x / 2.0f,
           y + static_cast<float>(h) * scale_y / 2.0f, layer, alpha, colour, blend, mirror, no_zoom,
           scale_x, scale_y, mode);
}

void TAlpha32::DrawWhole(const TALTexture& texture, int layer, uint8_t alpha, int32_t colour,
                         uint8_t blend) {
  // The centre uses integer halves, so an odd size such as 33 centres at 16 and the edges land on
  // half pixels that lrint later rounds.
  DrawQuad(texture, 0, 0, texture.ImageWidth, texture.ImageHeight,
           static_cast<float>(texture.ImageWidth / 2), static_cast<float>(texture.ImageHeight / 2),
           layer, alpha, colour, blend, 0, false, 1.0f, 1.0f, 0);
}

void TAlpha32::DrawColorRect(float, float, float, float, int, uint8_t, int32_t, uint8_t, bool) {
  // Untextured quads exist only in the 3D path; fades built on them leave the picture as it is.
}

void TAlpha32::FillRect(const TDrawRect& rect) {
  QueueFill(rect);
}

void TAlpha32::ClearScreen() {
  if (display_ != nullptr)
    QueueFill(TDrawRect{0, 0, display_->Width(), display_->Height()});
}

// The background colour is taken now, and Flush treats a step without a Source as a fill clipped
// to its Reach.
void TAlpha32::QueueFill(const TDrawRect& rect) {
  if (display_ == nullptr)
    return;
  TFrameStep fill;
  fill.Dest = rect;
  fill.Colour = display_->BackColor;
  fill.Reach = StepReach(rect, display_->Width(), display_->Height());
  fills_.push_back(fill);
}

void TAlpha32::EnqueueQuad(int32_t list_number, uint32_t generation, bool from_mirror,
                           const float u[4], const float v[4], float x[4], float y[4], int layer,
                           uint32_t colour, uint8_t blend,
                           const std::array<uint32_t, 4>* vertex_colours) {
  // count_ runs from 1 to capacity_, so each layer's keys stay in their own band: with capacity
  // 10,000, the fifth draw on layer 3 gets 30005, and layer 4 starts at 40001.
  if (count_ >= capacity_) {
    // A full queue drops the rest of the frame's draws rather than write past its end.
    ++dropped_;
    return;
  }
  ++count_;
  TALTDrawEntry& e = queue_[static_cast<size_t>(count_ - 1)];
  e.Used = 1;
  e.ListNumber = list_number;
  e.Generation = generation;
  e.FromMirror = from_mirror ? 1 : 0;
  e.Colour = colour;
  e.Blend = blend;
  // 64 bits: layers reach 1,000,000 and 1,000,000 x 10,000 does not fit 32.
  e.SortKey = int64_t{layer} * capacity_ + count_;
  for (int i = 0; i < 4; ++i) {
    e.U[i] = u[i];
    e.V[i] = v[i];
    e.X[i] = x[i];
    e.Y[i] = y[i];
  }
  e.HasVertexColours = vertex_colours != nullptr ? 1 : 0;
  for (int i = 0; i < 4; ++i)
    e.VertexColours[i] = vertex_colours != nullptr ? (*vertex_colours)[i] : 0;
  e.MirrorFX = 0;
}

// A freed texture has its list slot set to null, and a remade one gets a new generation, so either
// case returns false here instead of reading a stale surface.
bool TAlpha32::EntryStep(const TALTDrawEntry& e, int32_t width, int32_t height,
                         TFrameStep& step) const {
  const TALTexture* t = e.ListNumber >= 0 && static_cast<size_t>(e.ListNumber) < textures_.size()
                            ? textures_[static_cast<size_t>(e.ListNumber)]
                            : nullptr;
  const TDDDDSurface* surface = nullptr;
  if (t != nullptr && t->Generation == e.Generation) {
    surface = e.FromMirror ? t->Mirror.get() : t->Tile.get();
  }
  if (surface == nullptr)
    return false;
  step.Source = surface;
  step.SourceVersion = surface->Version();
  // Halves round to even, as the platform's rounding did.
  step.Src =
      TDrawRect{static_cast<int32_t>(std::lrint(e.U[0])), static_cast<int32_t>(std::lrint(e.V[0])),
                static_cast<int32_t>(std::lrint(e.U[3])), static_cast<int32_t>(std::lrint(e.V[3]))};
  step.Dest =
      TDrawRect{static_cast<int32_t>(std::lrint(e.X[0])), static_cast<int32_t>(std::lrint(e.Y[0])),
                static_cast<int32_t>(std::lrint(e.X[3])), static_cast<int32_t>(std::lrint(e.Y[3]))};
  step.Flags = surface->HasColourKey() ? kBlitKeySrc : 0;
  step.Reach = StepReach(step.Dest, width, height);
  return true;
}

// Keys are unique because submission numbers differ, so the unstable sort still keeps call order
// within a layer.
void TAlpha32::Flush() {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  for (int32_t i = 0; i < count_; ++i)
    order_[static_cast<size_t>(i)] = i;
  std::sort(order_.begin(), order_.begin() + count_, [this](int32_t a, int32_t b) {
    return queue_[static_cast<size_t>(a)].SortKey < queue_[static_cast<size_t>(b)].SortKey;
  });
  TDDDDGenSurface* back = display_ != nullptr ? display_->BackBuffer() : nullptr;
  const int32_t width = back != nullptr ? back->Width() : 0;
  const int32_t height = back != nullptr ? back->Height() : 0;
  // Swapping puts the fills ahead of every sprite step; clearing fills_ then drops the last
  // frame's steps that the swap moved into it.
  steps_.swap(fills_);
  fills_.clear();
  for (int32_t i = 0; i < count_; ++i) {
    TALTDrawEntry& e = queue_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    if (e.Used != 1)
      continue;
    e.Used = 0;
    TFrameStep step;
    // Without a back buffer, every entry counts as skipped and the frame's steps, fills included,
    // are discarded below.
    if (back == nullptr || !EntryStep(e, width, height, step)) {
      ++skipped_;
      continue;
    }
    steps_.push_back(step);
  }
  count_ = 0;
  if (back == nullptr) {
    steps_.clear();
    return;
  }
  const std::vector<TDrawRect> changed = damage_.Compare(steps_, *back);
  // With nothing changed the blits still run, over no pixels, so a refused
  // one is counted as on every frame.
  const std::vector<TDrawRect> none{TDrawRect{}};
  const std::vector<TDrawRect>& windows = changed.empty() ? none : changed;
  for (const TFrameStep& step : steps_) {
    bool refused = false;
    // A step is drawn once per changed window it overlaps, clipped to that window, so overlapping
    // windows never draw outside the changed parts.
    for (const TDrawRect& window : windows) {
      if (step.Source == nullptr) {
        const TDrawRect part{
            std::max(step.Reach.Left, window.Left), std::max(step.Reach.Top, window.Top),
            std::min(step.Reach.Right, window.Right), std::min(step.Reach.Bottom, window.Bottom)};
        if (part.Right > part.Left && part.Bottom > part.Top)
          back->Fill(part, step.Colour);
      } else if (step.Source->StretchDrawWithin(*back, step.Dest, step.Src, step.Flags, window) !=
                 kSurfaceOk) {
        refused = true;
      }
    }
    // A failed blit (lost surface, refused source) leaves the sprite out of this frame.
    if (refused)
      ++skipped_;
  }
  // Only the changed windows go to the display; damage_ then remembers this frame's steps for the
  // next comparison.
  for (const TDrawRect& rect : changed)
    display_->AddDamage(rect);
  damage_.Drawn(steps_, *back);
}

// After the previous frame is forgotten, the next comparison has nothing to match, which gives the
// full redraw the header describes.
void TAlpha32::DrawWholeNext() {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  damage_.Forget();
}

// Returns null both for an index outside the list and for a slot whose texture was freed.
const TALTexture* TAlpha32::ListedTexture(int32_t n) const {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (n < 0 || static_cast<size_t>(n) >= textures_.size())
    return nullptr;
  return textures_[static_cast<size_t>(n)];
}

int32_t TAlpha32::ListCount() const {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  return static_cast<int32_t>(textures_.size());
}

}  // namespace qx

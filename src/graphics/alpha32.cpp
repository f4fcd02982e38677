#include "graphics/alpha32.h"

#include <algorithm>
#include <cmath>

#include "data/proc_counter.h"
#include "graphics/dddd.h"
#include "platform/paths.h"

namespace qx {

TAlpha32::TAlpha32(TDDDD* Display, TProcCounter* Timer, int32_t PixelScale, int32_t Capacity)
    : display_(Display),
      timer_(Timer),
      scale_(PixelScale < 1 ? 1 : PixelScale),
      capacity_(Capacity < 1 ? 1 : Capacity),
      queue_(static_cast<size_t>(capacity_)),
      order_(static_cast<size_t>(capacity_)),
      mutex_(Display != nullptr ? &Display->SurfaceMutex() : &own_mutex_),
      log_(platform::ProgramFolder() / "AL32DEBUG.TXT", platform::NumberedLog::Form::kTexture,
           false) {
  ClearQueue();
}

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

void TAlpha32::ClearQueue() {
  for (TALTDrawEntry& e : queue_)
    e.Used = 0;
  count_ = 0;
}

void TAlpha32::DrawQuadColoured(const TALTexture& Texture, int SrcX, int SrcY, int W, int H,
                                float X, float Y, int Layer, uint8_t Alpha, int32_t Colour,
                                uint8_t Blend, uint8_t Mirror, [[maybe_unused]] bool NoZoom,
                                float ScaleX, float ScaleY, uint8_t Mode, float Angle,
                                const std::array<uint32_t, 4>* VertexColours) {
  (void)Angle;  // rotation belongs to the 3D path
  // Nothing to blit from: queue nothing rather than a quad without a source.
  if (!Texture.HasSurface() || Texture.ListNumber < 0)
    return;
  const bool from_mirror = Mirror == 1;
  if (from_mirror && Texture.Mirror == nullptr)
    return;
  const uint32_t colour = (uint32_t{Alpha} << 24) | static_cast<uint32_t>(Colour);
  const float k = static_cast<float>(Texture.PixelScale);
  const float cx = X * k;
  const float cy = Y * k;
  const float hw = (static_cast<float>(W) / 2.0f) * k * ScaleX;
  const float hh = (static_cast<float>(H) / 2.0f) * k * ScaleY;
  float left, top, right, bottom;
  switch (Mode) {
    case 0:
    case 2:
      left = cx - hw, top = cy - hh, right = cx + hw, bottom = cy + hh;
      break;
    case 1:
    case 3:
      left = cx - hh, top = cy - hw, right = cx + hh, bottom = cy + hw;
      break;
    case 5:
    case 6:
      left = cx - hw, top = cy - hh, right = cx - hw + 2 * hh, bottom = cy - hh + 2 * hw;
      break;
    default:
      left = -hw, top = -hh, right = hw, bottom = hh;
      break;
  }
  float xs[4] = {left, right, left, right};
  float ys[4] = {top, top, bottom, bottom};
  // Edges summed as floats: no pair of caller's integers can overflow here.
  const float src_left = static_cast<float>(SrcX);
  const float src_right = src_left + static_cast<float>(W);
  const float st = k * static_cast<float>(SrcY);
  const float sb = k * (static_cast<float>(SrcY) + static_cast<float>(H));
  float sl = k * src_left;
  float sr = k * src_right;
  if (from_mirror) {
    const float mw = static_cast<float>(Texture.Mirror->Width());
    sl = mw - k * src_right;
    sr = mw - k * src_left;
  }
  const float us[4] = {sl, sr, sl, sr};
  const float vs[4] = {st, st, sb, sb};
  EnqueueQuad(Texture.ListNumber, Texture.Generation, from_mirror, us, vs, xs, ys, Layer, colour,
              Blend, VertexColours);
}

void TAlpha32::DrawQuad(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                        float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                        uint8_t Mirror, bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode) {
  DrawQuadColoured(Texture, SrcX, SrcY, W, H, X, Y, Layer, Alpha, Colour, Blend, Mirror, NoZoom,
                   ScaleX, ScaleY, Mode, 0.0f, nullptr);
}

void TAlpha32::DrawQuadAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                          float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                          uint8_t Mirror, bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode) {
  DrawQuad(Texture, SrcX, SrcY, W, H, X + static_cast<float>(W) * ScaleX / 2.0f,
           Y + static_cast<float>(H) * ScaleY / 2.0f, Layer, Alpha, Colour, Blend, Mirror, NoZoom,
           ScaleX, ScaleY, Mode);
}

void TAlpha32::DrawPart(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                        float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                        uint8_t Mirror, bool NoZoom) {
  DrawQuadAt(Texture, SrcX, SrcY, W, H, X, Y, Layer, Alpha, Colour, Blend, Mirror, NoZoom, 1.0f,
             1.0f, 0);
}

void TAlpha32::DrawWhole(const TALTexture& Texture, int Layer, uint8_t Alpha, int32_t Colour,
                         uint8_t Blend) {
  DrawQuad(Texture, 0, 0, Texture.ImageWidth, Texture.ImageHeight,
           static_cast<float>(Texture.ImageWidth / 2), static_cast<float>(Texture.ImageHeight / 2),
           Layer, Alpha, Colour, Blend, 0, false, 1.0f, 1.0f, 0);
}

void TAlpha32::DrawColorRect(float, float, float, float, int, uint8_t, int32_t, uint8_t, bool) {
  // Untextured quads exist only in the 3D path; fades built on them leave the picture as it is.
}

void TAlpha32::FillRect(const TDrawRect& Rect) {
  if (display_ != nullptr)
    display_->FillRect(Rect);
}

void TAlpha32::ClearScreen() {
  if (display_ != nullptr)
    display_->ClearBackBuffer();
}

void TAlpha32::EnqueueQuad(int32_t ListNumber, uint32_t Generation, bool FromMirror,
                           const float U[4], const float V[4], float X[4], float Y[4], int Layer,
                           uint32_t Colour, uint8_t Blend,
                           const std::array<uint32_t, 4>* VertexColours) {
  if (count_ >= capacity_) {
    // A full queue drops the rest of the frame's draws rather than write past its end.
    ++dropped_;
    return;
  }
  ++count_;
  TALTDrawEntry& e = queue_[static_cast<size_t>(count_ - 1)];
  e.Used = 1;
  e.ListNumber = ListNumber;
  e.Generation = Generation;
  e.FromMirror = FromMirror ? 1 : 0;
  e.Colour = Colour;
  e.Blend = Blend;
  // 64 bits: layers reach 1,000,000 and 1,000,000 x 10,000 does not fit 32.
  e.SortKey = int64_t{Layer} * capacity_ + count_;
  for (int i = 0; i < 4; ++i) {
    e.U[i] = U[i];
    e.V[i] = V[i];
    e.X[i] = X[i];
    e.Y[i] = Y[i];
  }
  e.HasVertexColours = VertexColours != nullptr ? 1 : 0;
  for (int i = 0; i < 4; ++i)
    e.VertexColours[i] = VertexColours != nullptr ? (*VertexColours)[i] : 0;
  e.MirrorFX = 0;
}

void TAlpha32::Flush() {
  if (count_ == 0)
    return;
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  for (int32_t i = 0; i < count_; ++i)
    order_[static_cast<size_t>(i)] = i;
  std::sort(order_.begin(), order_.begin() + count_, [this](int32_t a, int32_t b) {
    return queue_[static_cast<size_t>(a)].SortKey < queue_[static_cast<size_t>(b)].SortKey;
  });
  TDDDDGenSurface* back = display_ != nullptr ? display_->BackBuffer() : nullptr;
  for (int32_t i = 0; i < count_; ++i) {
    TALTDrawEntry& e = queue_[static_cast<size_t>(order_[static_cast<size_t>(i)])];
    if (e.Used != 1)
      continue;
    e.Used = 0;
    const TALTexture* t = e.ListNumber >= 0 && static_cast<size_t>(e.ListNumber) < textures_.size()
                              ? textures_[static_cast<size_t>(e.ListNumber)]
                              : nullptr;
    const TDDDDSurface* surface = nullptr;
    if (t != nullptr && t->Generation == e.Generation) {
      surface = e.FromMirror ? t->Mirror.get() : t->Tile.get();
    }
    if (surface == nullptr || back == nullptr) {
      ++skipped_;
      continue;
    }
    // Halves round to even, as the platform's rounding did.
    const TDrawRect src{
        static_cast<int32_t>(std::lrint(e.U[0])), static_cast<int32_t>(std::lrint(e.V[0])),
        static_cast<int32_t>(std::lrint(e.U[3])), static_cast<int32_t>(std::lrint(e.V[3]))};
    const TDrawRect dest{
        static_cast<int32_t>(std::lrint(e.X[0])), static_cast<int32_t>(std::lrint(e.Y[0])),
        static_cast<int32_t>(std::lrint(e.X[3])), static_cast<int32_t>(std::lrint(e.Y[3]))};
    const uint32_t flags = surface->HasColourKey() ? kBlitKeySrc : 0;
    // A failed blit (lost surface, refused source) leaves the sprite out of this frame.
    if (surface->StretchDraw(*back, dest, src, flags) != kSurfaceOk)
      ++skipped_;
  }
  count_ = 0;
}

const TALTexture* TAlpha32::ListedTexture(int32_t N) const {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (N < 0 || static_cast<size_t>(N) >= textures_.size())
    return nullptr;
  return textures_[static_cast<size_t>(N)];
}

int32_t TAlpha32::ListCount() const {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  return static_cast<int32_t>(textures_.size());
}

}  // namespace qx

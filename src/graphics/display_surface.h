// Surfaces: our own buffers of 32-bit X8R8G8B8 pixels (the fourth byte is not
// alpha and is never looked at), with the clipped stretch blit that draws every
// sprite, colour fill, a source colour key, lock and unlock, and the lost and
// restored marks through which the display repairs itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/draw_rect.h"

namespace qx {

class TDDDD;

// One colour channel of a pixel format.
struct TChannelDesc {
  uint32_t Mask = 0;       // the channel's bits in a pixel
  int32_t RightShift = 8;  // cuts an 8-bit value down to the channel's width (8 - width)
  int32_t LeftShift = 0;   // places it (position of the mask's lowest bit)
};

// The channel description of a mask. A zero mask gives a channel that packs to
// nothing; a channel wider than 8 bits gets the 8-bit value in its top bits (low bits 0).
TChannelDesc ChannelFromMask(uint32_t mask);

// A pixel format given by channel masks.
struct TPixelFormat {
  TChannelDesc Alpha, Red, Green, Blue;
  static TPixelFormat FromMasks(uint32_t a, uint32_t r, uint32_t g, uint32_t b);
  static TPixelFormat X8R8G8B8();
  // The four 8-bit values packed into this format.
  uint32_t PackColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const;
};

// Blit flags of StretchDraw.
inline constexpr uint32_t kBlitKeySrc = 1;           // skip source pixels equal to the colour key
inline constexpr uint32_t kBlitMirrorLeftRight = 2;  // read the source flipped left-right
inline constexpr uint32_t kBlitMirrorUpDown = 4;     // read the source flipped top-bottom

// Results of the surface operations.
inline constexpr int32_t kSurfaceOk = 0;
inline constexpr int32_t kSurfaceLost = 1;         // source or target is lost
inline constexpr int32_t kSurfaceInvalidRect = 2;  // source rectangle outside its surface

class TDDDDGenSurface {
 public:
  // A surface of Width x Height pixels, all 0. Sizes below 1 make an empty surface.
  TDDDDGenSurface(int32_t width, int32_t height);
  virtual ~TDDDDGenSurface() = default;
  TDDDDGenSurface(const TDDDDGenSurface&) = delete;
  TDDDDGenSurface& operator=(const TDDDDGenSurface&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Pitch() const { return width_; }  // pixels from one row to the next
  const TPixelFormat& Format() const { return format_; }

  // Colour conversion into this surface's pixel format.
  uint32_t PackColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) const {
    return format_.PackColor(a, r, g, b);
  }

  // Lock for direct pixel access; false (and nothing locked) on a lost surface.
  // A second Lock while locked does nothing and succeeds.
  bool Lock();
  void Unlock();
  // The pixels, row by row, Pitch() apart. Valid while the surface lives.
  uint32_t* Bits() { return pixels_.data(); }
  const uint32_t* Bits() const { return pixels_.data(); }

  // One pixel; outside the surface nothing is written and 0 is read.
  void SetPixel(int32_t x, int32_t y, uint32_t value);
  uint32_t GetPixel(int32_t x, int32_t y) const;

  // The source colour key used by blits that ask for it.
  void SetColorKey(uint32_t key);
  bool HasColourKey() const { return has_colour_key_; }
  uint32_t ColourKey() const { return colour_key_; }

  // Lost: the contents are gone and blits from or onto it fail until restored.
  bool IsLost() const { return lost_.load(); }
  void MarkLost();
  // How many times any surface was marked lost, since the program started: a
  // repaint restores only when this has moved.
  static uint64_t LossesSoFar();
  // When lost: clears the contents, the lost flag, sets Restored and returns true.
  bool RestoreIfLost();
  bool Restored() const { return restored_.load() != 0; }
  void ClearRestored() { restored_.store(0); }

  // Blits SrcRect of this surface into DestRect of Target, stretching by
  // nearest neighbour when the sizes differ. Both rectangles are normalised,
  // the destination is clipped and the source cut in proportion; a source
  // rectangle that then leaves this surface is refused. Flags: kBlit*.
  int32_t StretchDraw(TDDDDGenSurface& target, TDrawRect dest_rect, TDrawRect src_rect,
                      uint32_t flags) const;
  // The same blit, writing only the target pixels inside Window (the pixels
  // it writes there are the ones StretchDraw writes; the result is the same).
  int32_t StretchDrawWithin(TDDDDGenSurface& target, TDrawRect dest_rect, TDrawRect src_rect,
                            uint32_t flags, const TDrawRect& window) const;
  // Fills Rect (clipped to the surface) with Value.
  int32_t Fill(TDrawRect rect, uint32_t value);

  // Changes whenever the pixels, the colour key or the lost mark may have
  // changed; never the same number for two states of two surfaces, so a
  // surface and its version name one picture.
  uint64_t Version() const { return version_.load(std::memory_order_relaxed); }

 protected:
  void Resize(int32_t width, int32_t height);
  void SetKeyValue(uint32_t key) { colour_key_ = key; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
  TPixelFormat format_ = TPixelFormat::X8R8G8B8();
  uint32_t colour_key_ = 0;
  bool has_colour_key_ = false;
  bool locked_ = false;
  std::atomic<bool> lost_{false};
  std::atomic<uint8_t> restored_{0};
  std::atomic<uint64_t> version_{0};

  // Gives the surface a version no surface has had.
  void Touch();
};

// An off-screen surface made by the display for a texture; kept in the
// display's keep list while it lives so a lost display can restore it.
class TDDDDSurface : public TDDDDGenSurface {
 public:
  // Owner may be null (a surface nobody restores). The colour key is stored
  // but used only once the texture loader sets one with SetColorKey.
  TDDDDSurface(TDDDD* owner, int32_t width, int32_t height, uint32_t colour_key, std::string name);
  ~TDDDDSurface() override;

  const std::string& Name() const { return name_; }
  void ForgetOwner() { owner_ = nullptr; }
  // StretchDraw onto the display's back buffer (kSurfaceLost without a display).
  int32_t Draw(const TDrawRect& dest_rect, const TDrawRect& src_rect, uint32_t flags) const;

 private:
  TDDDD* owner_;
  std::string name_;
};

}  // namespace qx

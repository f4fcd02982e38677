// The texture and sprite manager: loads images into textures (Tile surfaces
// enlarged k times, optional mirrored copy, source colour key), keeps the
// texture and palette lists, queues the frame's draws with a sort key and
// blits them onto the display's back buffer at Flush. Only the blit path
// exists: alpha, colour, blend, angle and vertex colours are accepted and
// stored but do not change the picture.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/al_texture.h"
#include "graphics/draw_rect.h"
#include "graphics/pal_list.h"
#include "graphics/sprite_queue.h"
#include "platform/numbered_log.h"

namespace platform {
struct Image;
}

namespace qx {

class TDDDD;
class TProcCounter;
class TQDAStream;

// A 32-bit bitmap: 0xAARRGGBB per pixel (in memory blue, green, red, alpha).
struct TBitmap32 {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// One queued quad. The source is found again at flush time through the
// texture's list number and generation, so a texture freed or remade between
// the draw and the flush is skipped instead of drawn from freed memory.
struct TALTDrawEntry {
  uint8_t Used = 0;         // 1 from submission until drawn
  int32_t ListNumber = -1;  // the texture's entry in the texture list
  uint32_t Generation = 0;  // the texture's generation at submission
  uint8_t FromMirror = 0;   // 1: blit from the mirrored copy
  float U[4] = {};          // source x of the four corners (surface pixels)
  float V[4] = {};          // source y
  float X[4] = {};          // destination x (window pixels)
  float Y[4] = {};          // destination y
  int64_t SortKey = 0;      // Layer x Capacity + submission number
  uint32_t Colour = 0;      // alpha in the top byte, then red, green, blue
  uint32_t Blend = 0;
  uint8_t HasVertexColours = 0;
  uint32_t VertexColours[4] = {};
  uint32_t MirrorFX = 0;  // never set: the blit path mirrors through the copy
};

class TAlpha32 : public TSpriteQueue {
 public:
  // Capacity: queue entries per frame (the game passes 10,000). PixelScale: k.
  // Display and Timer are not owned; Timer may be null.
  TAlpha32(TDDDD* Display, TProcCounter* Timer, int32_t PixelScale, int32_t Capacity);
  ~TAlpha32() override;
  TAlpha32(const TAlpha32&) = delete;
  TAlpha32& operator=(const TAlpha32&) = delete;

  // ---- drawing (window thread, inside the frame's draw step) ----
  void DrawPart(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X, float Y,
                int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                bool NoZoom) override;
  void DrawWhole(const TALTexture& Texture, int Layer, uint8_t Alpha, int32_t Colour,
                 uint8_t Blend) override;
  void DrawQuad(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X, float Y,
                int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode) override;
  void DrawQuadAt(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X, float Y,
                  int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend, uint8_t Mirror,
                  bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode) override;
  void DrawColorRect(float W, float H, float X, float Y, int Layer, uint8_t Alpha, int32_t Colour,
                     uint8_t Blend, bool NoZoom) override;
  void FillRect(const TDrawRect& Rect) override;
  int PixelScale() const override { return scale_; }
  // Draw with the four vertex colours of the 3D path (stored, no effect here).
  void DrawQuadColoured(const TALTexture& Texture, int SrcX, int SrcY, int W, int H, float X,
                        float Y, int Layer, uint8_t Alpha, int32_t Colour, uint8_t Blend,
                        uint8_t Mirror, bool NoZoom, float ScaleX, float ScaleY, uint8_t Mode,
                        float Angle, const std::array<uint32_t, 4>* VertexColours);

  // Sorts the queue (layer, then call order), blits every entry onto the back
  // buffer and empties the queue. Once per frame, before the present.
  void Flush();
  // Clears the whole back buffer with the background colour.
  void ClearScreen();
  // Empties the queue without drawing.
  void ClearQueue();

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  const TALTDrawEntry& Entry(int32_t i) const { return queue_[i]; }
  // Draws dropped because the queue was full, since creation.
  uint64_t DroppedDraws() const { return dropped_; }
  // Entries whose blit was refused or whose texture was gone at flush, since creation.
  uint64_t SkippedBlits() const { return skipped_; }

  // ---- loading (loop thread at scene steps; window thread for the rebuild) ----
  bool LoadTexture(TALTexture& Texture, std::string_view FileName, bool Force, bool Mirror,
                   uint8_t Spare, uint8_t KeyMode, int32_t Palette, const TDrawRect& Rect);
  // Short forms; each counts in FailedLoads when it returns false.
  // Not forced, no mirrored copy, key from the first pixel of alpha 0, no palette.
  bool LoadTexture(TALTexture& Texture, std::string_view FileName);
  // The same with a mirrored copy.
  bool LoadTextureMirrored(TALTexture& Texture, std::string_view FileName);
  // The whole image with the rest given.
  bool LoadTexture(TALTexture& Texture, std::string_view FileName, bool Force, bool Mirror,
                   uint8_t Spare, uint8_t KeyMode, int32_t Palette);
  bool LoadTextureQDA(TALTexture& Texture, std::string_view Member, const TQDAStream& Archive,
                      bool Force, bool Mirror, uint8_t Spare, uint8_t KeyMode, int32_t Palette,
                      const TDrawRect& Rect);
  // Short form for the whole image; counts in FailedLoads when it returns false.
  bool LoadTextureQDA(TALTexture& Texture, std::string_view Member, const TQDAStream& Archive,
                      bool Force, bool Mirror, uint8_t Spare, uint8_t KeyMode, int32_t Palette);
  // An empty texture of one TileSize x k square surface (the blit path makes one tile).
  bool MakeEmptyTexture(TALTexture& Texture, std::string_view Name, int32_t TileSize,
                        int32_t LastColumn, int32_t LastRow);
  // Writes a 32-bit bitmap's Rect (all 0: whole) into the texture's surfaces,
  // k x k per pixel, clipped to the surface, choosing the colour key by KeyMode.
  void BitmapToTexture(TALTexture& Texture, const TBitmap32& Bitmap, TDrawRect Rect,
                       uint8_t KeyMode, const uint8_t KeyColour[3], bool Grey);
  // Releases the texture's surfaces; false when it had none.
  bool FreeTexture(TALTexture& Texture);
  // Makes every listed texture whose surface was restored again.
  void RebuildTextures();

  // ".pal" file (name as the data folder writes it) -> palette number; a missing file adds an empty
  // entry.
  int32_t AddPaletteFile(std::string_view FileName);
  int32_t AddPalette(const TPalRecord& Record);
  const TPalList& Palettes() const { return palettes_; }

  // Texture list entry N (null when empty or no index).
  const TALTexture* ListedTexture(int32_t N) const;
  int32_t ListCount() const;

  // Loads by the short forms that failed, since creation. A reader compares it
  // with the count before its own loads, so an old failure is never seen twice.
  uint32_t FailedLoads = 0;
  // The reason the last load failed (a decoder's or the bitmap reader's text).
  const std::string& LastError() const { return last_error_; }
  // The manager's trace log "AL32DEBUG.TXT" (off unless switched on).
  platform::NumberedLog& Log() { return log_; }

  TDDDD* Display() const { return display_; }

 private:
  bool LoadCommon(TALTexture& Texture, const TALTLoadState& Args, bool Force);
  // Reads and decodes the picture of a file or member, with the palette rules;
  // KeyColour gets the key of key mode 2 (0x00RRGGBB).
  bool ReadPicture(const TALTLoadState& Args, std::string_view Name, platform::Image& Picture,
                   uint32_t& KeyColour);
  // The texture's surface (and mirrored copy) for an image of that size; false when refused.
  bool MakeSurfaces(TALTexture& Texture, int32_t ImageWidth, int32_t ImageHeight,
                    const std::string& Name, bool Mirror);
  // Fills in the made texture's record and enters it in the texture list.
  void Enlist(TALTexture& Texture, uint8_t Made, int32_t ImageWidth, int32_t ImageHeight,
              const TALTLoadState& State);
  // Counts a short form's failed load; returns ok.
  bool NoteFailure(bool ok);
  void EnqueueQuad(int32_t ListNumber, uint32_t Generation, bool FromMirror, const float U[4],
                   const float V[4], float X[4], float Y[4], int Layer, uint32_t Colour,
                   uint8_t Blend, const std::array<uint32_t, 4>* VertexColours);
  void Fail(std::string text);

  TDDDD* display_;
  TProcCounter* timer_;
  int32_t scale_;
  int32_t capacity_;
  std::vector<TALTDrawEntry> queue_;
  std::vector<int32_t> order_;
  int32_t count_ = 0;
  uint64_t dropped_ = 0;
  uint64_t skipped_ = 0;
  // Loads on the loop thread and the rebuild after a lost display on the
  // window thread both change the lists and the surfaces; they take turns on
  // the display's surface lock (our own when there is no display).
  mutable std::recursive_mutex own_mutex_;
  std::recursive_mutex* mutex_;
  std::vector<TALTexture*> textures_;  // not owned; null where a texture was freed
  TPalList palettes_;
  std::string last_error_;
  platform::NumberedLog log_;
};

}  // namespace qx

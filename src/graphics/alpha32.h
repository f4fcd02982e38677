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
#include "graphics/frame_damage.h"
#include "graphics/pal_list.h"
#include "graphics/sprite_queue.h"
#include "platform/outcome.h"

namespace platform {
struct Image;
}

namespace qx {

class TDDDD;
class TQDAStream;

// Why a texture load failed.
enum class TextureError : uint8_t {
  kNone = 0,
  kFileNotFound,  // no such file or archive member
  kReadFailed,    // the file or member is there but could not be read
  kBadPicture,    // the decoder refused it, its extension is unknown, or it is empty
  kBadArgument,   // a palette number or rectangle the picture cannot use
  kNoSurface,     // the surfaces for its size could not be made
};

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
  // Display is not owned.
  TAlpha32(TDDDD* display, int32_t pixel_scale, int32_t capacity);
  ~TAlpha32() override;
  TAlpha32(const TAlpha32&) = delete;
  TAlpha32& operator=(const TAlpha32&) = delete;

  // ---- drawing (window thread, inside the frame's draw step) ----
  void DrawWhole(const TALTexture& texture, int layer, uint8_t alpha, int32_t colour,
                 uint8_t blend) override;
  void DrawQuad(const TALTexture& texture, int src_x, int src_y, int w, int h, float x, float y,
                int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                bool no_zoom, float scale_x, float scale_y, uint8_t mode) override;
  void DrawQuadAt(const TALTexture& texture, int src_x, int src_y, int w, int h, float x, float y,
                  int layer, uint8_t alpha, int32_t colour, uint8_t blend, uint8_t mirror,
                  bool no_zoom, float scale_x, float scale_y, uint8_t mode) override;
  void DrawColorRect(float w, float h, float x, float y, int layer, uint8_t alpha, int32_t colour,
                     uint8_t blend, bool no_zoom) override;
  void FillRect(const TDrawRect& rect) override;
  int PixelScale() const override { return scale_; }
  // Draw with the four vertex colours of the 3D path (stored, no effect here).
  void DrawQuadColoured(const TALTexture& texture, int src_x, int src_y, int w, int h, float x,
                        float y, int layer, uint8_t alpha, int32_t colour, uint8_t blend,
                        uint8_t mirror, bool no_zoom, float scale_x, float scale_y, uint8_t mode,
                        float angle, const std::array<uint32_t, 4>* vertex_colours);

  // Sorts the queue (layer, then call order), blits every entry onto the back
  // buffer after the frame's fills and empties the queue. Once per frame,
  // before the present. Only the parts where the frame differs from the last
  // one are drawn again (the picture is the same as drawing it all); they go
  // to the display as the parts its present shows anew.
  void Flush();
  // The next Flush draws the whole frame and the present shows all of it (a
  // new scene: nothing of the last picture is taken over). Any thread.
  void DrawWholeNext();
  // Clears the whole back buffer with the background colour (at the flush,
  // before the sprites, as FillRect).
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
  bool LoadTexture(TALTexture& texture, std::string_view file_name, bool force, bool mirror,
                   uint8_t spare, uint8_t key_mode, int32_t palette, const TDrawRect& rect);
  // Short forms; each counts in FailedLoads when it returns false.
  // Not forced, no mirrored copy, key from the first pixel of alpha 0, no palette.
  bool LoadTexture(TALTexture& texture, std::string_view file_name);
  // The same with a mirrored copy.
  bool LoadTextureMirrored(TALTexture& texture, std::string_view file_name);
  // The whole image with the rest given.
  bool LoadTexture(TALTexture& texture, std::string_view file_name, bool force, bool mirror,
                   uint8_t spare, uint8_t key_mode, int32_t palette);
  bool LoadTextureQDA(TALTexture& texture, std::string_view member, const TQDAStream& archive,
                      bool force, bool mirror, uint8_t spare, uint8_t key_mode, int32_t palette,
                      const TDrawRect& rect);
  // Short form for the whole image; counts in FailedLoads when it returns false.
  bool LoadTextureQDA(TALTexture& texture, std::string_view member, const TQDAStream& archive,
                      bool force, bool mirror, uint8_t spare, uint8_t key_mode, int32_t palette);
  // An empty texture of one TileSize x k square surface (the blit path makes one tile).
  bool MakeEmptyTexture(TALTexture& texture, std::string_view name, int32_t tile_size,
                        int32_t last_column, int32_t last_row);
  // Writes a 32-bit bitmap's Rect (all 0: whole) into the texture's surfaces,
  // k x k per pixel, clipped to the surface, choosing the colour key by KeyMode.
  void BitmapToTexture(TALTexture& texture, const TBitmap32& bitmap, TDrawRect rect,
                       uint8_t key_mode, const uint8_t key_colour[3], bool grey);
  // Releases the texture's surfaces; false when it had none.
  bool FreeTexture(TALTexture& texture);
  // Makes every listed texture whose surface was restored again.
  void RebuildTextures();

  // ".pal" file (name as the data folder writes it) -> palette number; a missing file adds an empty
  // entry.
  int32_t AddPaletteFile(std::string_view file_name);
  int32_t AddPalette(const TPalRecord& record);
  const TPalList& Palettes() const { return palettes_; }

  // Texture list entry N (null when empty or no index).
  const TALTexture* ListedTexture(int32_t n) const;
  int32_t ListCount() const;

  // Loads by the short forms that failed, since creation. A reader compares it
  // with the count before its own loads, so an old failure is never seen twice.
  uint32_t FailedLoads = 0;
  // Why the last load failed (as reason a decoder's or the bitmap reader's
  // text); ok after a good one.
  const platform::Outcome<TextureError>& LastFailure() const { return last_failure_; }

  TDDDD* Display() const { return display_; }

 private:
  bool LoadCommon(TALTexture& texture, const TALTLoadState& args, bool force);
  // Reads and decodes the picture of a file or member, with the palette rules;
  // KeyColour gets the key of key mode 2 (0x00RRGGBB).
  bool ReadPicture(const TALTLoadState& args, std::string_view name, platform::Image& picture,
                   uint32_t& key_colour);
  // The texture's surface (and mirrored copy) for an image of that size; false when refused.
  bool MakeSurfaces(TALTexture& texture, int32_t image_width, int32_t image_height,
                    const std::string& name, bool mirror);
  // Fills in the made texture's record and enters it in the texture list.
  void Enlist(TALTexture& texture, uint8_t made, int32_t image_width, int32_t image_height,
              const TALTLoadState& state);
  // Counts a short form's failed load; returns ok.
  bool NoteFailure(bool ok);
  void EnqueueQuad(int32_t list_number, uint32_t generation, bool from_mirror, const float u[4],
                   const float v[4], float x[4], float y[4], int layer, uint32_t colour,
                   uint8_t blend, const std::array<uint32_t, 4>* vertex_colours);
  void Fail(TextureError error, std::string text);
  // The queued entry as a drawing step; false when its texture is gone.
  bool EntryStep(const TALTDrawEntry& e, int32_t width, int32_t height, TFrameStep& step) const;
  // Adds a colour fill of the display's background colour to the frame.
  void QueueFill(const TDrawRect& rect);

  TDDDD* display_;
  int32_t scale_;
  int32_t capacity_;
  std::vector<TALTDrawEntry> queue_;
  std::vector<int32_t> order_;
  int32_t count_ = 0;
  std::vector<TFrameStep> fills_;  // the frame's fills, in call order
  std::vector<TFrameStep> steps_;  // the frame being flushed (kept to save allocations)
  TFrameDamage damage_;
  uint64_t dropped_ = 0;
  uint64_t skipped_ = 0;
  // Loads on the loop thread and the rebuild after a lost display on the
  // window thread both change the lists and the surfaces; they take turns on
  // the display's surface lock (our own when there is no display).
  mutable std::recursive_mutex own_mutex_;
  std::recursive_mutex* mutex_;
  std::vector<TALTexture*> textures_;  // not owned; null where a texture was freed
  TPalList palettes_;
  platform::Outcome<TextureError> last_failure_;
};

}  // namespace qx

// The loading half of the texture manager: images from files and archive
// members into textures, palettes, and the rebuild after a lost display.
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "data/qd_arc.h"
#include "graphics/alpha32.h"
#include "graphics/bmp_reader.h"
#include "graphics/display.h"
#include "graphics/display_surface.h"
#include "platform/file_io.h"
#include "platform/image_codec.h"
#include "platform/paths.h"

namespace qx {

namespace {

// Generations are unique across managers, so a queued entry can never mistake
// a remade texture for the one it was queued with.
std::atomic<uint32_t> g_generation{0};

constexpr char kMirrorSuffix[] = "(左右反転用)";

// Longest surface edge we make: the largest picture the decoders take, enlarged twice.
constexpr int64_t kMaxSurfaceEdge = 32768;
// Largest image file we read: far above any picture of the game.
constexpr size_t kMaxImageFileBytes = size_t{256} << 20;

// The extension compared exactly, case and all: ".PNG" is no PNG.
std::string_view Extension(std::string_view name) {
  return name.size() >= 4 ? name.substr(name.size() - 4) : std::string_view{};
}

// The colour of a picture's pixel as 0xAARRGGBB (paletted pictures have alpha 0).
void PictureToBitmap(const platform::Image& picture, const TDrawRect& area, TBitmap32& out) {
  out.Width = area.Width();
  out.Height = area.Height();
  out.Pixels.assign(static_cast<size_t>(out.Width) * out.Height, 0u);
  for (int32_t y = 0; y < out.Height; ++y) {
    const size_t row = static_cast<size_t>(area.Top + y) * picture.width;
    for (int32_t x = 0; x < out.Width; ++x) {
      const size_t i = row + static_cast<size_t>(area.Left + x);
      uint32_t p = 0;
      if (picture.Paletted()) {
        const uint8_t index = picture.indices[i];
        p = index < picture.palette.size() ? (picture.palette[index] & 0x00FFFFFFu) : 0u;
      } else {
        p = picture.pixels[i];
      }
      out.Pixels[static_cast<size_t>(y) * out.Width + x] = p;
    }
  }
}

// The part of the picture a load takes: the Rect when its right and bottom are
// set, clipped to the picture; the whole picture otherwise. Empty when nothing is left.
TDrawRect PictureArea(const platform::Image& picture, const TDrawRect& rect) {
  if (rect.Right == 0 || rect.Bottom == 0)
    return TDrawRect{0, 0, picture.width, picture.height};
  const TDrawRect r = rect.ClippedTo(picture.width, picture.height);
  if (r.Right <= r.Left || r.Bottom <= r.Top)
    return TDrawRect{};
  return r;
}

}  // namespace

void TAlpha32::Fail(TextureError error, std::string text) {
  last_failure_ = {error, std::move(text)};
}

bool TAlpha32::NoteFailure(bool ok) {
  if (!ok)
    ++FailedLoads;
  return ok;
}

bool TAlpha32::LoadTexture(TALTexture& texture, std::string_view file_name, bool force, bool mirror,
                           uint8_t spare, uint8_t key_mode, int32_t palette,
                           const TDrawRect& rect) {
  const TALTLoadState state{.Kind = lkImageFile,
                            .Name = std::string(file_name),
                            .Mirror = static_cast<uint8_t>(mirror),
                            .Spare = spare,
                            .KeyMode = key_mode,
                            .Palette = palette,
                            .Rect = rect};
  return LoadCommon(texture, state, force);
}

bool TAlpha32::LoadTexture(TALTexture& texture, std::string_view file_name) {
  return NoteFailure(
      LoadTexture(texture, file_name, false, false, 0, kmFirstClear, -1, TDrawRect{}));
}

bool TAlpha32::LoadTextureMirrored(TALTexture& texture, std::string_view file_name) {
  return NoteFailure(
      LoadTexture(texture, file_name, false, true, 0, kmFirstClear, -1, TDrawRect{}));
}

bool TAlpha32::LoadTexture(TALTexture& texture, std::string_view file_name, bool force, bool mirror,
                           uint8_t spare, uint8_t key_mode, int32_t palette) {
  return NoteFailure(
      LoadTexture(texture, file_name, force, mirror, spare, key_mode, palette, TDrawRect{}));
}

bool TAlpha32::LoadTextureQDA(TALTexture& texture, std::string_view member,
                              const TQDAStream& archive, bool force, bool mirror, uint8_t spare,
                              uint8_t key_mode, int32_t palette, const TDrawRect& rect) {
  const TALTLoadState state{.Kind = lkArchiveMember,
                            .Name = archive.FileName().string(),
                            .Archive = &archive,
                            .Mirror = static_cast<uint8_t>(mirror),
                            .Spare = spare,
                            .KeyMode = key_mode,
                            .Palette = palette,
                            .Member = std::string(member),
                            .Rect = rect};
  return LoadCommon(texture, state, force);
}

bool TAlpha32::LoadTextureQDA(TALTexture& texture, std::string_view member,
                              const TQDAStream& archive, bool force, bool mirror, uint8_t spare,
                              uint8_t key_mode, int32_t palette) {
  return NoteFailure(LoadTextureQDA(texture, member, archive, force, mirror, spare, key_mode,
                                    palette, TDrawRect{}));
}

bool TAlpha32::ReadPicture(const TALTLoadState& args, std::string_view name,
                           platform::Image& picture, uint32_t& key_colour) {
  const std::filesystem::path path = args.Kind == lkImageFile ? platform::DataPath(name) : "";
  if (args.Kind == lkImageFile && path.empty()) {
    Fail(TextureError::kFileNotFound, "File Not Found : " + std::string(name));
    return false;
  }
  const QdaBytes read = args.Kind == lkImageFile ? QdaReadFile(path, kMaxImageFileBytes)
                                                 : args.Archive->GetStream(name);
  if (!read.ok()) {
    const bool missing =
        read.error == QdaError::kFileNotFound || read.error == QdaError::kMemberNotFound;
    Fail(missing ? TextureError::kFileNotFound : TextureError::kReadFailed,
         (missing ? "File Not Found : " : "Cannot read : ") + std::string(name) + " (" +
             read.reason + ")");
    return false;
  }
  const std::vector<uint8_t>& bytes = read.bytes;
  const TPalRecord* palette = args.Palette == -1 ? nullptr : palettes_.Find(args.Palette);
  const std::string_view ext = Extension(name);
  bool palette_capable = false;
  platform::DecodedImage decoded;
  if (ext == ".jpg") {
    decoded = platform::DecodeJpeg(bytes);
  } else if (ext == ".png") {
    decoded = platform::DecodePng(bytes);
    palette_capable = true;
  } else if (ext == ".bmp") {
    decoded = ReadBmp(bytes);
    // A member's colour table is overwritten in place before it is read, so
    // its key colour is not taken from the palette.
    palette_capable = args.Kind == lkImageFile;
  } else {
    Fail(TextureError::kBadPicture, "Empty picture (unknown extension) : " + std::string(name));
    return false;
  }
  if (!decoded.ok()) {
    Fail(TextureError::kBadPicture, std::move(decoded.reason));
    return false;
  }
  picture = std::move(decoded.image);
  if (picture.Empty()) {
    Fail(TextureError::kBadPicture, "Empty picture : " + std::string(name));
    return false;
  }
  // An 8-bit picture takes the palette's 256 colours as its colour table; the
  // indices stay. Other depths keep their own table, and so does a run-length
  // encoded bitmap file; a member's table is replaced in its header whatever
  // its rows are.
  const bool rows_allow = !picture.run_length || (ext == ".bmp" && args.Kind == lkArchiveMember);
  if (palette != nullptr && picture.bit_depth == 8 && ext != ".jpg" && rows_allow) {
    picture.palette.assign(palette->Colours.begin(), palette->Colours.end());
  }
  // The palette path turns a PNG with an alpha channel into a 24-bit bitmap:
  // its alpha is lost, so a key from the first pixel of alpha 0 takes the first pixel.
  if (palette != nullptr && ext == ".png" && picture.bit_depth == 32) {
    for (uint32_t& p : picture.pixels)
      p &= 0x00FFFFFFu;
    picture.bit_depth = 24;
  }
  if (palette_capable && args.KeyMode == kmGivenColour && picture.bit_depth == 8) {
    key_colour = picture.palette.empty() ? 0u : (picture.palette[0] & 0x00FFFFFFu);
  }
  return true;
}

bool TAlpha32::LoadCommon(TALTexture& texture, const TALTLoadState& args, bool force) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  // Reload decision while the texture holds a surface.
  if (texture.HasSurface()) {
    if (!texture.SurfacesRestored() && !force) {
      const bool same = args.Kind == lkImageFile ? args.Name == texture.LoadState.Name
                                                 : args.Member == texture.LoadState.Member &&
                                                       args.Name == texture.LoadState.Name;
      if (same)
        return false;  // nothing to do
    }
    FreeTexture(texture);
  }
  if (args.Palette != -1 && !palettes_.IsIndex(args.Palette)) {
    Fail(TextureError::kBadArgument,
         "Palette number out of range : " + std::to_string(args.Palette));
    return false;
  }
  const std::string& name = args.Kind == lkImageFile ? args.Name : args.Member;
  platform::Image picture;
  uint32_t key_colour = 0;
  if (!ReadPicture(args, name, picture, key_colour))
    return false;
  const TDrawRect area = PictureArea(picture, args.Rect);
  if (area.Width() <= 0 || area.Height() <= 0) {
    Fail(TextureError::kBadArgument, "Rect outside the picture : " + name);
    return false;
  }
  TBitmap32 bitmap;
  PictureToBitmap(picture, area, bitmap);

  // A loose image may bring its alpha plane as a second image "<name>_a<ext>":
  // its blue byte becomes the alpha of each pixel; where it is smaller, alpha is 0.
  if (args.Kind == lkImageFile && name.size() >= 4) {
    const std::string alpha_name =
        name.substr(0, name.size() - 4) + "_a" + name.substr(name.size() - 4);
    const std::filesystem::path alpha_path = platform::DataPath(alpha_name);
    std::error_code ec;
    if (!alpha_path.empty() && std::filesystem::is_regular_file(alpha_path, ec)) {
      platform::Image alpha_picture;
      uint32_t unused_colour = 0;
      if (!ReadPicture(args, alpha_name, alpha_picture, unused_colour))
        return false;
      const TDrawRect alpha_area = PictureArea(alpha_picture, args.Rect);
      TBitmap32 alpha;
      if (alpha_area.Width() > 0 && alpha_area.Height() > 0) {
        PictureToBitmap(alpha_picture, alpha_area, alpha);
      }
      for (int32_t y = 0; y < bitmap.Height; ++y) {
        for (int32_t x = 0; x < bitmap.Width; ++x) {
          uint32_t a = 0;
          if (x < alpha.Width && y < alpha.Height) {
            a = alpha.Pixels[static_cast<size_t>(y) * alpha.Width + x] & 0xFFu;
          }
          uint32_t& p = bitmap.Pixels[static_cast<size_t>(y) * bitmap.Width + x];
          p = (p & 0x00FFFFFFu) | (a << 24);
        }
      }
    }
  }

  if (!MakeSurfaces(texture, bitmap.Width, bitmap.Height, name, args.Mirror != 0))
    return false;
  const uint8_t key[3] = {static_cast<uint8_t>(key_colour >> 16),
                          static_cast<uint8_t>(key_colour >> 8), static_cast<uint8_t>(key_colour)};
  BitmapToTexture(texture, bitmap, TDrawRect{}, args.KeyMode, key, false);
  Enlist(texture, 2, bitmap.Width, bitmap.Height, args);
  last_failure_ = {};
  return true;
}

bool TAlpha32::MakeSurfaces(TALTexture& texture, int32_t image_width, int32_t image_height,
                            const std::string& name, bool mirror) {
  // Sizes in 64 bits first: nonsense sizes are refused, not wrapped.
  const int64_t wide_w = int64_t{image_width} * scale_;
  const int64_t wide_h = int64_t{image_height} * scale_;
  if (wide_w <= 0 || wide_h <= 0 || wide_w > kMaxSurfaceEdge || wide_h > kMaxSurfaceEdge) {
    Fail(TextureError::kNoSurface, "Cannot make a surface for " + name);
    return false;
  }
  const int32_t w = static_cast<int32_t>(wide_w);
  const int32_t h = static_cast<int32_t>(wide_h);
  auto made = [w, h](const std::unique_ptr<TDDDDSurface>& s) {
    return s != nullptr && s->Width() == w && s->Height() == h;
  };
  texture.Tile = std::make_unique<TDDDDSurface>(display_, w, h, 0, name);
  if (mirror)
    texture.Mirror = std::make_unique<TDDDDSurface>(display_, w, h, 0, name + kMirrorSuffix);
  if (!made(texture.Tile) || (mirror && !made(texture.Mirror))) {
    texture.Tile.reset();
    texture.Mirror.reset();
    Fail(TextureError::kNoSurface, "Cannot make a surface of " + std::to_string(w) + " x " +
                                       std::to_string(h) + " for " + name);
    return false;
  }
  return true;
}

void TAlpha32::BitmapToTexture(TALTexture& texture, const TBitmap32& bitmap, TDrawRect rect,
                               uint8_t key_mode, const uint8_t key_colour[3], bool grey) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (bitmap.Empty() || !texture.HasSurface() ||
      bitmap.Pixels.size() < static_cast<size_t>(bitmap.Width) * static_cast<size_t>(bitmap.Height))
    return;
  const TDrawRect area = rect.IsZero() ? TDrawRect{0, 0, bitmap.Width, bitmap.Height}
                                       : rect.ClippedTo(bitmap.Width, bitmap.Height);
  TDDDDSurface& tile = *texture.Tile;
  TDDDDSurface* mirror = texture.Mirror.get();
  if (!tile.Lock())
    return;
  if (mirror != nullptr && !mirror->Lock())
    mirror = nullptr;
  const int32_t k = scale_;
  bool key_chosen = false;
  uint32_t key = 0;
  auto put_block = [k](TDDDDSurface& s, int32_t x0, int32_t y0, uint32_t v) {
    for (int32_t j = 0; j < k; ++j) {
      const int32_t y = y0 + j;
      if (y < 0 || y >= s.Height())
        continue;
      uint32_t* row = s.Bits() + static_cast<size_t>(y) * s.Pitch();
      for (int32_t i = 0; i < k; ++i) {
        const int32_t x = x0 + i;
        if (x >= 0 && x < s.Width())
          row[x] = v;
      }
    }
  };
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    for (int32_t x = area.Left; x < area.Right; ++x) {
      const uint32_t p = bitmap.Pixels[static_cast<size_t>(y) * bitmap.Width + x];
      uint8_t a = static_cast<uint8_t>(p >> 24);
      uint8_t r = static_cast<uint8_t>(p >> 16);
      uint8_t g = static_cast<uint8_t>(p >> 8);
      uint8_t b = static_cast<uint8_t>(p);
      if (grey)
        a = r = g = b;
      const uint32_t v = tile.PackColor(a, r, g, b);
      if (!key_chosen && key_mode == kmFirstClear && a == 0) {
        key = v;
        key_chosen = true;
      } else if (!key_chosen && key_mode == kmGivenColour) {
        key = tile.PackColor(0, key_colour[0], key_colour[1], key_colour[2]);
        key_chosen = true;
      }
      put_block(tile, x * k, y * k, v);
      // The mirrored copy is the image flipped left to right.
      if (mirror != nullptr)
        put_block(*mirror, (area.Right - x) * k - k, y * k, v);
    }
  }
  tile.Unlock();
  if (mirror != nullptr)
    mirror->Unlock();
  if (key_chosen) {
    tile.SetColorKey(key);
    if (texture.Mirror != nullptr)
      texture.Mirror->SetColorKey(key);
  }
}

bool TAlpha32::MakeEmptyTexture(TALTexture& texture, std::string_view name, int32_t tile_size,
                                int32_t last_column, int32_t last_row) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  FreeTexture(texture);
  // The blit path makes the whole grid one surface of (columns x rows) tiles.
  const int64_t image_w = (int64_t{last_column} + 1) * tile_size;
  const int64_t image_h = (int64_t{last_row} + 1) * tile_size;
  const std::string name_text(name);
  if (image_w <= 0 || image_h <= 0 || image_w > kMaxSurfaceEdge || image_h > kMaxSurfaceEdge ||
      !MakeSurfaces(texture, static_cast<int32_t>(image_w), static_cast<int32_t>(image_h),
                    name_text, false)) {
    Fail(TextureError::kNoSurface, "Cannot make an empty texture : " + name_text);
    return false;
  }
  const TALTLoadState state{.Kind = lkEmpty,
                            .Name = name_text,
                            .TileSize = tile_size,
                            .LastColumn = last_column,
                            .LastRow = last_row};
  Enlist(texture, 1, static_cast<int32_t>(image_w), static_cast<int32_t>(image_h), state);
  return true;
}

void TAlpha32::Enlist(TALTexture& texture, uint8_t made, int32_t image_width, int32_t image_height,
                      const TALTLoadState& state) {
  texture.Made = made;
  texture.PixelScale = scale_;
  texture.ImageWidth = image_width;
  texture.ImageHeight = image_height;
  texture.SurfaceWidth = image_width * scale_;
  texture.SurfaceHeight = image_height * scale_;
  texture.HasMirror = texture.Mirror != nullptr ? 1 : 0;
  texture.LoadState = state;
  textures_.push_back(&texture);
  texture.ListNumber = static_cast<int32_t>(textures_.size()) - 1;
  texture.Manager = this;
  texture.Generation = g_generation.fetch_add(1) + 1;
}

bool TAlpha32::FreeTexture(TALTexture& texture) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (texture.ListNumber >= 0 && static_cast<size_t>(texture.ListNumber) < textures_.size() &&
      textures_[static_cast<size_t>(texture.ListNumber)] == &texture) {
    textures_[static_cast<size_t>(texture.ListNumber)] = nullptr;
  }
  // Unlisted, the texture has nothing left to tell this manager; its record
  // may well outlive the manager.
  if (texture.Manager == this)
    texture.Manager = nullptr;
  if (!texture.HasSurface())
    return false;
  texture.Tile.reset();
  texture.Mirror.reset();
  texture.HasMirror = 0;
  texture.Made = 0;
  texture.Generation = 0;
  return true;
}

void TAlpha32::RebuildTextures() {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  const size_t count = textures_.size();
  for (size_t i = 0; i < count; ++i) {
    TALTexture* t = textures_[i];
    if (t == nullptr || !t->HasSurface())
      continue;
    // Only a texture whose surface really came back needs its pixels again.
    if (!t->SurfacesRestored())
      continue;
    const TALTLoadState s = t->LoadState;
    if (s.Kind == lkEmpty) {
      MakeEmptyTexture(*t, s.Name, s.TileSize, s.LastColumn, s.LastRow);
    } else if (s.Kind == lkImageFile || s.Archive != nullptr) {
      LoadCommon(*t, s, false);
    }
  }
}

int32_t TAlpha32::AddPaletteFile(std::string_view file_name) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  const std::filesystem::path path = platform::DataPath(file_name);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec))
    return palettes_.AddEmpty();
  // A short or unreadable file keeps what was read; the rest stays black.
  const platform::FileBytes read =
      platform::ReadFile(path, kPalFileBytes, platform::SizeRule::kPrefix);
  return palettes_.Add(PalRecordFromPalFile(read.bytes));
}

int32_t TAlpha32::AddPalette(const TPalRecord& record) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  return palettes_.Add(record);
}

}  // namespace qx

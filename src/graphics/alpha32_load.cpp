// The loading half of the texture manager: images from files and archive
// members into textures, palettes, and the rebuild after a lost display.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/qd_arc.h"
#include "graphics/alpha32.h"
#include "graphics/bmp_reader.h"
#include "graphics/dddd.h"
#include "graphics/dddd_surface.h"
#include "platform/image_codec.h"
#include "platform/paths.h"

namespace qx {

namespace {

// Generations are unique across managers, so a queued entry can never mistake
// a remade texture for the one it was queued with.
std::atomic<uint32_t> g_generation{0};

constexpr char kMirrorSuffix[] = "(左右反転用)";

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The extension compared exactly, as the original did: ".PNG" is no PNG.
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
  TDrawRect r = rect;
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, picture.width);
  r.Bottom = std::min(r.Bottom, picture.height);
  if (r.Right <= r.Left || r.Bottom <= r.Top)
    return TDrawRect{};
  return r;
}

}  // namespace

struct TAlpha32::LoadArgs {
  uint8_t Kind = 0;  // 0 file, 1 archive member
  std::string Name;  // file name, or the archive's file name
  const TQDAStream* Archive = nullptr;
  std::string Member;
  bool Force = false;
  bool Mirror = false;
  uint8_t Spare = 0;
  uint8_t KeyMode = 0;
  int32_t Palette = -1;
  TDrawRect Rect;
};

void TAlpha32::Fail(std::string text) {
  log_.Write(text);
  last_error_ = std::move(text);
}

bool TAlpha32::LoadTexture(TALTexture& Texture, std::string_view FileName, bool Force, bool Mirror,
                           uint8_t Spare, uint8_t KeyMode, int32_t Palette, const TDrawRect& Rect) {
  LoadArgs a;
  a.Kind = 0;
  a.Name = FileName;
  a.Force = Force;
  a.Mirror = Mirror;
  a.Spare = Spare;
  a.KeyMode = KeyMode;
  a.Palette = Palette;
  a.Rect = Rect;
  return LoadCommon(Texture, a);
}

bool TAlpha32::LoadTexture(TALTexture& Texture, std::string_view FileName) {
  const bool ok = LoadTexture(Texture, FileName, false, false, 0, 1, -1, TDrawRect{});
  if (!ok)
    LoadFailed = 1;
  return ok;
}

bool TAlpha32::LoadTextureMirrored(TALTexture& Texture, std::string_view FileName) {
  const bool ok = LoadTexture(Texture, FileName, false, true, 0, 1, -1, TDrawRect{});
  if (!ok)
    LoadFailed = 1;
  return ok;
}

bool TAlpha32::LoadTexture(TALTexture& Texture, std::string_view FileName, bool Force, bool Mirror,
                           uint8_t Spare, uint8_t KeyMode, int32_t Palette) {
  const bool ok =
      LoadTexture(Texture, FileName, Force, Mirror, Spare, KeyMode, Palette, TDrawRect{});
  if (!ok)
    LoadFailed = 1;
  return ok;
}

bool TAlpha32::LoadTextureQDA(TALTexture& Texture, std::string_view Member,
                              const TQDAStream& Archive, bool Force, bool Mirror, uint8_t Spare,
                              uint8_t KeyMode, int32_t Palette, const TDrawRect& Rect) {
  LoadArgs a;
  a.Kind = 1;
  a.Name = Archive.FileName().string();
  a.Archive = &Archive;
  a.Member = Member;
  a.Force = Force;
  a.Mirror = Mirror;
  a.Spare = Spare;
  a.KeyMode = KeyMode;
  a.Palette = Palette;
  a.Rect = Rect;
  return LoadCommon(Texture, a);
}

bool TAlpha32::LoadTextureQDA(TALTexture& Texture, std::string_view Member,
                              const TQDAStream& Archive, bool Force, bool Mirror, uint8_t Spare,
                              uint8_t KeyMode, int32_t Palette) {
  const bool ok =
      LoadTextureQDA(Texture, Member, Archive, Force, Mirror, Spare, KeyMode, Palette, TDrawRect{});
  if (!ok)
    LoadFailed = 1;
  return ok;
}

bool TAlpha32::ReadPicture(const LoadArgs& Args, std::string_view Name, platform::Image& Picture,
                           bool& KeyFromPalette, uint32_t& KeyColour) {
  std::vector<uint8_t> bytes;
  if (Args.Kind == 0) {
    const std::filesystem::path path = platform::DataPath(Name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
      Fail("File Not Found : " + std::string(Name));
      return false;
    }
    if (!ReadWholeFile(path, bytes)) {
      Fail("Cannot read " + std::string(Name));
      return false;
    }
  } else {
    QdaBytes member = Args.Archive->GetStream(Name);
    if (!member.ok()) {
      Fail("Member " + std::string(Name) + ": " + member.reason);
      return false;
    }
    bytes = std::move(member.bytes);
  }
  const TPalRecord* palette = Args.Palette == -1 ? nullptr : palettes_.Find(Args.Palette);
  const std::string_view ext = Extension(Name);
  std::string error;
  bool palette_capable = false;
  if (ext == ".jpg") {
    error = platform::DecodeJpeg(bytes, Picture);
  } else if (ext == ".png") {
    error = platform::DecodePng(bytes, Picture);
    palette_capable = true;
  } else if (ext == ".bmp") {
    error = ReadBmp(bytes, Picture);
    // A member's colour table is overwritten in place before it is read, so
    // its key colour is not taken from the palette.
    palette_capable = Args.Kind == 0;
  } else {
    Fail("Empty picture (unknown extension) : " + std::string(Name));
    return false;
  }
  if (!error.empty()) {
    Fail(error);
    return false;
  }
  if (Picture.Empty()) {
    Fail("Empty picture : " + std::string(Name));
    return false;
  }
  // An 8-bit picture takes the palette's 256 colours as its colour table; the
  // indices stay. Other depths keep their own table, and so does a run-length
  // encoded bitmap file; a member's table is replaced in its header whatever
  // its rows are.
  const bool rows_allow = !Picture.run_length || (ext == ".bmp" && Args.Kind == 1);
  if (palette != nullptr && Picture.bit_depth == 8 && ext != ".jpg" && rows_allow) {
    Picture.palette.assign(palette->Colours.begin(), palette->Colours.end());
  }
  if (palette_capable && Args.KeyMode == 2 && Picture.bit_depth == 8) {
    KeyFromPalette = true;
    KeyColour = Picture.palette.empty() ? 0u : (Picture.palette[0] & 0x00FFFFFFu);
  }
  return true;
}

bool TAlpha32::LoadCommon(TALTexture& Texture, const LoadArgs& Args) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  // Reload decision while the texture holds a surface.
  if (Texture.HasSurface()) {
    const bool restored =
        Texture.Tile->Restored() || (Texture.Mirror != nullptr && Texture.Mirror->Restored());
    if (!restored && !Args.Force) {
      const bool same = Args.Kind == 0 ? Args.Name == Texture.LoadState.Name
                                       : Args.Member == Texture.LoadState.Member &&
                                             Args.Name == Texture.LoadState.Name;
      if (same)
        return false;  // nothing to do
    }
    FreeTexture(Texture);
  }
  if (Args.Palette != -1 && !palettes_.IsIndex(Args.Palette)) {
    Fail("Palette number out of range : " + std::to_string(Args.Palette));
    return false;
  }
  const std::string& name = Args.Kind == 0 ? Args.Name : Args.Member;
  platform::Image picture;
  bool key_from_palette = false;
  uint32_t key_colour = 0;
  if (!ReadPicture(Args, name, picture, key_from_palette, key_colour))
    return false;
  const TDrawRect area = PictureArea(picture, Args.Rect);
  if (area.Width() <= 0 || area.Height() <= 0) {
    Fail("Rect outside the picture : " + name);
    return false;
  }
  TBitmap32 bitmap;
  PictureToBitmap(picture, area, bitmap);

  // A loose image may bring its alpha plane as a second image "<name>_a<ext>":
  // its blue byte becomes the alpha of each pixel; where it is smaller, alpha is 0.
  if (Args.Kind == 0 && name.size() >= 4) {
    const std::string alpha_name =
        name.substr(0, name.size() - 4) + "_a" + name.substr(name.size() - 4);
    const std::filesystem::path alpha_path = platform::DataPath(alpha_name);
    std::error_code ec;
    if (!alpha_path.empty() && std::filesystem::is_regular_file(alpha_path, ec)) {
      platform::Image alpha_picture;
      bool unused_key = false;
      uint32_t unused_colour = 0;
      if (!ReadPicture(Args, alpha_name, alpha_picture, unused_key, unused_colour))
        return false;
      const TDrawRect alpha_area = PictureArea(alpha_picture, Args.Rect);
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

  if (!MakeTex(Texture, bitmap, name, Args.Mirror, Args.KeyMode, key_colour))
    return false;
  (void)key_from_palette;
  Texture.Made = 2;
  Texture.PixelScale = scale_;
  Texture.ImageWidth = bitmap.Width;
  Texture.ImageHeight = bitmap.Height;
  Texture.SurfaceWidth = bitmap.Width * scale_;
  Texture.SurfaceHeight = bitmap.Height * scale_;
  Texture.HasMirror = Args.Mirror ? 1 : 0;
  Texture.LoadState = TALTLoadState{};
  Texture.LoadState.Kind = Args.Kind;
  Texture.LoadState.Name = Args.Name;
  Texture.LoadState.Archive = Args.Archive;
  Texture.LoadState.Mirror = Args.Mirror ? 1 : 0;
  Texture.LoadState.Spare = Args.Spare;
  Texture.LoadState.KeyMode = Args.KeyMode;
  Texture.LoadState.Palette = Args.Palette;
  Texture.LoadState.Member = Args.Member;
  Texture.LoadState.Rect = Args.Rect;
  Enlist(Texture);
  last_error_.clear();
  return true;
}

bool TAlpha32::MakeTex(TALTexture& Texture, const TBitmap32& Bitmap, const std::string& Name,
                       bool Mirror, uint8_t KeyMode, uint32_t KeyColour) {
  const int32_t w = Bitmap.Width * scale_;
  const int32_t h = Bitmap.Height * scale_;
  Texture.Tile = std::make_unique<TDDDDSurface>(display_, w, h, 0, Name);
  if (Texture.Tile->Width() != w || Texture.Tile->Height() != h) {
    Texture.Tile.reset();
    Fail("Cannot make a surface of " + std::to_string(w) + " x " + std::to_string(h));
    return false;
  }
  if (Mirror)
    Texture.Mirror = std::make_unique<TDDDDSurface>(display_, w, h, 0, Name + kMirrorSuffix);
  const uint8_t key[3] = {static_cast<uint8_t>(KeyColour >> 16),
                          static_cast<uint8_t>(KeyColour >> 8), static_cast<uint8_t>(KeyColour)};
  BitmapToTexture(Texture, Bitmap, TDrawRect{}, KeyMode, key, false);
  return true;
}

void TAlpha32::BitmapToTexture(TALTexture& Texture, const TBitmap32& Bitmap, TDrawRect Rect,
                               uint8_t KeyMode, const uint8_t KeyColour[3], bool Grey) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (Bitmap.Empty() || !Texture.HasSurface())
    return;
  TDrawRect area = Rect.IsZero() ? TDrawRect{0, 0, Bitmap.Width, Bitmap.Height} : Rect;
  area.Left = std::max(area.Left, 0);
  area.Top = std::max(area.Top, 0);
  area.Right = std::min(area.Right, Bitmap.Width);
  area.Bottom = std::min(area.Bottom, Bitmap.Height);
  TDDDDSurface& tile = *Texture.Tile;
  TDDDDSurface* mirror = Texture.Mirror.get();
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
      const uint32_t p = Bitmap.Pixels[static_cast<size_t>(y) * Bitmap.Width + x];
      uint8_t a = static_cast<uint8_t>(p >> 24);
      uint8_t r = static_cast<uint8_t>(p >> 16);
      uint8_t g = static_cast<uint8_t>(p >> 8);
      uint8_t b = static_cast<uint8_t>(p);
      if (Grey)
        a = r = g = b;
      const uint32_t v = tile.PackColor(a, r, g, b);
      if (!key_chosen && KeyMode == 1 && a == 0) {
        key = v;
        key_chosen = true;
      } else if (!key_chosen && KeyMode == 2) {
        key = tile.PackColor(0, KeyColour[0], KeyColour[1], KeyColour[2]);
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
    if (Texture.Mirror != nullptr)
      Texture.Mirror->SetColorKey(key);
  }
}

bool TAlpha32::MakeEmptyTexture(TALTexture& Texture, std::string_view Name, int32_t TileSize,
                                int32_t LastColumn, int32_t LastRow) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  FreeTexture(Texture);
  // Sizes in 64 bits first: nonsense arguments are refused, not wrapped.
  const int64_t wide_w = (int64_t{LastColumn} + 1) * TileSize * scale_;
  const int64_t wide_h = (int64_t{LastRow} + 1) * TileSize * scale_;
  if (wide_w <= 0 || wide_h <= 0 || wide_w > 16384 || wide_h > 16384) {
    Fail("Cannot make an empty texture : " + std::string(Name));
    return false;
  }
  const int32_t image_w = (LastColumn + 1) * TileSize;
  const int32_t image_h = (LastRow + 1) * TileSize;
  const int32_t w = static_cast<int32_t>(wide_w);
  const int32_t h = static_cast<int32_t>(wide_h);
  Texture.Tile = std::make_unique<TDDDDSurface>(display_, w, h, 0, std::string(Name));
  if (Texture.Tile->Width() != w || Texture.Tile->Height() != h) {
    Texture.Tile.reset();
    Fail("Cannot make an empty texture : " + std::string(Name));
    return false;
  }
  Texture.Made = 1;
  Texture.PixelScale = scale_;
  Texture.ImageWidth = image_w;
  Texture.ImageHeight = image_h;
  Texture.SurfaceWidth = w;
  Texture.SurfaceHeight = h;
  Texture.HasMirror = 0;
  Texture.LoadState = TALTLoadState{};
  Texture.LoadState.Kind = 2;
  Texture.LoadState.Name = Name;
  Texture.LoadState.TileSize = TileSize;
  Texture.LoadState.LastColumn = LastColumn;
  Texture.LoadState.LastRow = LastRow;
  Enlist(Texture);
  return true;
}

void TAlpha32::Enlist(TALTexture& Texture) {
  textures_.push_back(&Texture);
  Texture.ListNumber = static_cast<int32_t>(textures_.size()) - 1;
  Texture.Manager = this;
  Texture.Generation = g_generation.fetch_add(1) + 1;
}

bool TAlpha32::FreeTexture(TALTexture& Texture) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  if (Texture.ListNumber >= 0 && static_cast<size_t>(Texture.ListNumber) < textures_.size() &&
      textures_[static_cast<size_t>(Texture.ListNumber)] == &Texture) {
    textures_[static_cast<size_t>(Texture.ListNumber)] = nullptr;
  }
  if (!Texture.HasSurface())
    return false;
  Texture.Tile.reset();
  Texture.Mirror.reset();
  Texture.HasMirror = 0;
  Texture.Made = 0;
  Texture.Generation = 0;
  return true;
}

void TAlpha32::RebuildTextures() {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  const size_t count = textures_.size();
  for (size_t i = 0; i < count; ++i) {
    TALTexture* t = textures_[i];
    if (t == nullptr || !t->HasSurface())
      continue;
    const bool restored = t->Tile->Restored() || (t->Mirror != nullptr && t->Mirror->Restored());
    // Only a texture whose surface really came back needs its pixels again.
    if (!restored)
      continue;
    const TALTLoadState s = t->LoadState;
    switch (s.Kind) {
      case 0:
        LoadTexture(*t, s.Name, false, s.Mirror != 0, s.Spare, s.KeyMode, s.Palette, s.Rect);
        break;
      case 1:
        if (s.Archive != nullptr) {
          LoadTextureQDA(*t, s.Member, *s.Archive, false, s.Mirror != 0, s.Spare, s.KeyMode,
                         s.Palette, s.Rect);
        }
        break;
      default:
        MakeEmptyTexture(*t, s.Name, s.TileSize, s.LastColumn, s.LastRow);
        break;
    }
  }
}

int32_t TAlpha32::AddPaletteFile(std::string_view FileName) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  const std::filesystem::path path = platform::DataPath(FileName);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec))
    return palettes_.AddEmpty();
  std::vector<uint8_t> bytes;
  std::ifstream in(path, std::ios::binary);
  bytes.resize(778);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short or unreadable file keeps what was read; the rest stays black.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return palettes_.Add(PalRecordFromPalFile(bytes));
}

int32_t TAlpha32::AddPalette(const TPalRecord& Record) {
  std::lock_guard<std::recursive_mutex> lock(*mutex_);
  return palettes_.Add(Record);
}

}  // namespace qx

/*
 * Decodes a BMP file held in memory into a platform image. ReadBmp checks the signature, then
 * ReadBitmap runs the steps in a fixed order: ReadHeaders fills a TBmpInfo, ReadMasks (16- and
 * 32-bit pictures only) moves the table offset past any masks in the file, ReadPalette reads the
 * colour table from that offset, and DecodeRle or ReadRows fills indices or pixels. Each step
 * returns an empty string on success or one fixed message. On any failure the image is reset, so a
 * caller never receives a partial picture.
 */
#include "graphics/bmp_reader.h"

#include <bit>
#include <cstring>
#include <vector>

namespace qx {

namespace {

constexpr char kFileTypeInvalid[] = "TNkInternalDIB.LoadFromFile: File type is invalid";
constexpr char kInvalidBitCout[] = "TNkInternalDIB.LoadFromStream: Invalid BitCout";
constexpr char kInvalidBitCount[] = "TNkInternalDIB.LoadFromStream: Invalid BitCount";
constexpr char kInvalidHeaderSize[] = "TNkInternalDIB.LoadFromStream: Invalid Bitmap Header Size";
constexpr char kOffBitsTooSmall[] = "TNkInternalDIB.LoadFromFile: bfOffBits is too small";
constexpr char kInvalidSize[] = "TNkInternalDIB.LoadFromStream: Invalid Width or Height";
constexpr char kInvalidMasks[] = "TNkInternalDIB.LoadFromStream: Invalid Masks";
// Our own refusals, for what the reader does not handle or a file cut short.
constexpr char kUnsupportedCompression[] = "TNkInternalDIB.LoadFromStream: Unsupported Compression";
constexpr char kReadError[] = "TNkInternalDIB.LoadFromStream: Stream read error";
constexpr char kTooLarge[] = "TNkInternalDIB.LoadFromStream: Bitmap too large";

// Width times height is capped at 2^24 pixels before any buffer is sized, which also keeps the
// later int casts of width and height in range.
constexpr int64_t kMaxPixels = int64_t{1} << 24;

// Little-endian reads, with no bounds check of their own; callers must first confirm that the
// bytes exist.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Scales a masked channel to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // The mask must be non-zero, which ReadMasks guarantees. For example, the 16-bit red mask 0x7C00
  // gives shift 10 and max 31, so a raw value of 31 becomes 255 and 16 becomes 131.
  const int shift = std::countr_zero(mask);
  const uint64_t max = mask >> shift;
  const uint64_t v = (pixel & mask) >> shift;
  return static_cast<uint32_t>(v * 255 / max);
}

// Run-length encoded rows (RLE8, or RLE4 with two pixels a byte), bottom row
// first. Runs and deltas that leave the picture are cut; a stream without its
// end marker keeps what it drew. False when a run needs bytes the file lacks.
bool DecodeRle(std::span<const uint8_t> data, int64_t width, int64_t height, uint32_t bits,
               std::vector<uint8_t>& indices) {
  int64_t x = 0;
  int64_t y = 0;  // rows from the bottom
  auto put = [&](uint8_t v) {
    // Pixels beyond the width or height are dropped, but x still advances, so a later run on the
    // same row lands where the file means it to.
    if (x < width && y < height)
      indices[static_cast<size_t>((height - 1 - y) * width + x)] = v;
    ++x;
  };
  auto nibble = [](uint8_t b, int i) {
    // In RLE4, the high nibble holds the first of the two pixels.
    return static_cast<uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F);
  };
  size_t p = 0;
  // Each code is a byte pair. Decoding stops once every row is done or fewer than two bytes
  // remain.
  while (p + 1 < data.size() && y < height) {
    const uint8_t n = data[p];
    const uint8_t v = data[p + 1];
    p += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i)
        put(bits == 8 ? v : nibble(v, i));
    } else if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (p + 1 >= data.size())
        return false;
      x += data[p];
      y += data[p + 1];
      p += 2;
    } else {
      // An absolute run of v pixels needs v bytes in RLE8 but only half that, rounded up, in RLE4.
      // For example, v = 5 needs 3 bytes, which are then padded to 4.
      const size_t n_bytes = bits == 8 ? v : (v + 1u) / 2;
      if (p + n_bytes > data.size())
        return false;
      for (int i = 0; i < v; ++i)
        put(bits == 8 ? data[p + i] : nibble(data[p + i / 2], i));
      p += (n_bytes + 1) & ~size_t{1};  // absolute runs end on a 16-bit boundary
    }
  }
  return true;
}

}  // namespace

namespace {

// What the file and info headers say.
struct TBmpInfo {
  uint32_t OffBits = 0;
  uint32_t HeaderSize = 0;
  bool Core = false;  // the 12-byte header
  int64_t Width = 0;
  int64_t Height = 0;  // made positive; TopDown says which way the rows run
  bool TopDown = false;
  uint32_t Bits = 0;
  uint32_t Compression = 0;
  uint32_t ColoursUsed = 0;
  bool Masked = false;  // 16 or 32 bits: colour masks
  bool Rle = false;
};

bool IsBitmapFile(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::string ReadHeaders(std::span<const uint8_t> bytes, TBmpInfo& h) {
  // Eighteen bytes cover the 14-byte file header and the header-size field.
  if (bytes.size() < 18)
    return kReadError;
  h.OffBits = U32(bytes, 10);
  h.HeaderSize = U32(bytes, 14);
  // Only the 40-byte info header and the 12-byte core header are accepted.
  if (h.HeaderSize != 40 && h.HeaderSize != 12)
    return kInvalidHeaderSize;
  if (bytes.size() < 14 + h.HeaderSize)
    return kReadError;

  h.Core = h.HeaderSize == 12;
  if (h.Core) {
    // Core sizes are unsigned 16-bit, so a core picture can never be top-down.
    h.Width = U16(bytes, 18);
    h.Height = U16(bytes, 20);
    h.Bits = U16(bytes, 24);
    if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24)
      return kInvalidBitCount;
  } else {
    // The casts through int32_t sign-extend the value, so a negative height marks rows stored
    // top-down.
    h.Width = static_cast<int32_t>(U32(bytes, 18));
    h.Height = static_cast<int32_t>(U32(bytes, 22));
    h.Bits = U16(bytes, 28);
    h.Compression = U32(bytes, 30);
    h.ColoursUsed = U32(bytes, 46);
    if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32) {
      return kInvalidBitCout;
    }
  }
  if (h.Width < 1 || h.Height == 0)
    return kInvalidSize;
  h.TopDown = h.Height < 0;
  if (h.TopDown)
    h.Height = -h.Height;
  if (h.Width * h.Height > kMaxPixels)
    return kTooLarge;

  h.Masked = h.Bits == 16 || h.Bits == 32;
  // RLE8 requires compression 1 at 8 bits, and RLE4 requires compression 2 at 4 bits.
  h.Rle = (h.Compression == 1 && h.Bits == 8) || (h.Compression == 2 && h.Bits == 4);
  // Accepted: no compression, bitfields (3) at 16 or 32 bits, or bottom-up RLE. A top-down RLE8
  // file is refused here.
  if (h.Compression != 0 && !(h.Compression == 3 && h.Masked) && !(h.Rle && !h.TopDown))
    return kUnsupportedCompression;
  return {};
}

// The colour masks of a 16- or 32-bit picture (read after the headers, or the defaults);
// tableAt moves past masks read from the file.
std::string ReadMasks(std::span<const uint8_t> bytes, const TBmpInfo& h, uint64_t& table_at,
                      uint32_t (&masks)[3]) {
  // Bitfield masks follow the header. Advancing table_at past them makes the palette read begin
  // after them.
  if (h.Compression == 3) {
    if (bytes.size() < table_at + 12)
      return kReadError;
    masks[0] = U32(bytes, table_at);
    masks[1] = U32(bytes, table_at + 4);
    masks[2] = U32(bytes, table_at + 8);
    table_at += 12;
  } else if (h.Bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  // A zero mask would leave Channel with nothing to scale.
  if (masks[0] == 0 || masks[1] == 0 || masks[2] == 0)
    return kInvalidMasks;
  return {};
}

// The colour table (the first 256 entries are kept for pictures of up to 8 bits).
std::string ReadPalette(std::span<const uint8_t> bytes, const TBmpInfo& h, uint64_t table_at,
                        platform::Image& out) {
  uint64_t table_count = h.ColoursUsed;
  // When the count is zero, a picture of up to 8 bits has a full table; 8 bits gives 256 entries.
  if (table_count == 0 && h.Bits <= 8)
    table_count = uint64_t{1} << h.Bits;
  // Core entries are 3 bytes (B, G, R); info entries add a fourth, unused byte.
  const uint64_t entry_size = h.Core ? 3 : 4;
  const uint64_t table_end = table_at + table_count * entry_size;
  // The table must end before the pixel data. Its size is checked even when nothing is kept from
  // it.
  if (h.OffBits < table_end)
    return kOffBitsTooSmall;
  if (bytes.size() < table_end)
    return kReadError;
  if (h.Bits <= 8) {
    const uint64_t kept = table_count < 256 ? table_count : 256;
    for (uint64_t i = 0; i < kept; ++i) {
      const size_t at = static_cast<size_t>(table_at + i * entry_size);
      // The blue-green-red bytes become 0xRRGGBB.
      out.palette.push_back((uint32_t{bytes[at + 2]} << 16) | (uint32_t{bytes[at + 1]} << 8) |
                            bytes[at]);
    }
  }
  return {};
}

// The uncompressed rows, bottom-up unless TopDown, into indices or pixels.
std::string ReadRows(std::span<const uint8_t> bytes, const TBmpInfo& h, const uint32_t (&masks)[3],
                     platform::Image& out) {
  const int64_t width = h.Width;
  const int64_t height = h.Height;
  const uint32_t bits = h.Bits;
  const uint32_t off_bits = h.OffBits;
  // Rows are padded to 4 bytes: width 5 at 24 bits takes 15 bytes and gets a stride of 16.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  // The check is written as a subtraction so that off_bits plus the data size cannot overflow.
  if (bytes.size() < off_bits || bytes.size() - off_bits < stride * height)
    return kReadError;

  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  const size_t count = static_cast<size_t>(width * height);
  if (bits <= 8) {
    out.bit_depth = static_cast<int>(bits);
    out.indices.resize(count);
  } else {
    // 16- and 32-bit pictures are output as 24-bit RGB through their masks.
    out.bit_depth = 24;
    out.pixels.resize(count);
  }
  for (int64_t y = 0; y < height; ++y) {
    const int64_t file_row = h.TopDown ? y : height - 1 - y;
    const uint8_t* row = bytes.data() + off_bits + file_row * stride;
    for (int64_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y * width + x);
      switch (bits) {
        case 1:
          // In 1-bit rows, the leftmost pixel is the highest bit of each byte.
          out.indices[i] = (row[x / 8] >> (7 - x % 8)) & 1;
          break;
        case 4:
          out.indices[i] = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
          break;
        case 8:
          out.indices[i] = row[x];
          break;
        case 24:
          out.pixels[i] =
              (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3];
          break;
        default: {
          // The span covers exactly one padded row.
          const uint32_t p = bits == 16 ? uint32_t{U16({row, size_t(stride)}, x * 2)}
                                        : U32({row, size_t(stride)}, x * 4);
          out.pixels[i] =
              (Channel(p, masks[0]) << 16) | (Channel(p, masks[1]) << 8) | Channel(p, masks[2]);
          break;
        }
      }
    }
  }
  return {};
}

// A bitmap file after its signature: "" when read, else the message of the check that failed.
std::string ReadBitmap(std::span<const uint8_t> bytes, platform::Image& out) {
  TBmpInfo h;
  if (std::string why = ReadHeaders(bytes, h); !why.empty())
    return why;
  // The masks and the colour table start after the 14-byte file header and the info header.
  uint64_t table_at = 14 + uint64_t{h.HeaderSize};
  uint32_t masks[3] = {0, 0, 0};
  if (h.Masked) {
    if (std::string why = ReadMasks(bytes, h, table_at, masks); !why.empty())
      return why;
  }
  if (std::string why = ReadPalette(bytes, h, table_at, out); !why.empty())
    return why;

  if (h.Rle) {
    if (bytes.size() < h.OffBits)
      return kReadError;
    out.width = static_cast<int>(h.Width);
    out.height = static_cast<int>(h.Height);
    out.bit_depth = static_cast<int>(h.Bits);
    out.run_length = true;
    out.indices.assign(static_cast<size_t>(h.Width * h.Height), 0);
    if (!DecodeRle(bytes.subspan(h.OffBits), h.Width, h.Height, h.Bits, out.indices)) {
      // Clears whatever the decoder had already written.
      out = platform::Image{};
      return kReadError;
    }
    return {};
  }
  return ReadRows(bytes, h, masks, out);
}

}  // namespace

platform::DecodedImage ReadBmp(std::span<const uint8_t> bytes) {
  platform::DecodedImage out;
  if (!IsBitmapFile(bytes)) {
    // A wrong signature is reported as a wrong format, not as a refused bitmap, so callers can
    // tell a non-BMP file from a broken one.
    out.error = platform::ImageError::kWrongFormat;
    out.reason = kFileTypeInvalid;
    return out;
  }
  out.reason = ReadBitmap(bytes, out.image);
  if (!out.reason.empty()) {
    out.error = platform::ImageError::kRefused;
    // Drops any partly filled image so that only the error and reason remain.
    out.image = platform::Image{};
  }
  return out;
}

}  // namespace qx

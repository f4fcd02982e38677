/*
 * Converts PNG and JPEG bytes to and from Image through libpng and libjpeg, entirely in memory.
 * Each public call keeps its buffers on its own frame and passes them to an Inner function that
 * sets the library's jump point, so a library error longjmps back there, the library state is
 * destroyed and a failure is returned. Decoders read from the span through a read callback or
 * libjpeg's memory source; encoders collect output through a write callback or libjpeg's memory
 * destination. Edge and pixel-count bounds are checked before pixel buffers are allocated.
 * WritePngRgb adds a strided framebuffer copy and a file write on top of EncodePng.
 */
#include "platform/image_codec.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

namespace platform {

namespace {

// Largest picture we decode: far above any image of the game, and a bound on
// what a damaged header can make us allocate.
constexpr uint32_t kMaxEdge = 16384;
// 2^24 = 16,777,216 pixels; e.g. 4096 x 4096 just fits, while 16384 x 2048 passes the edge limit
// but is refused on count.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

struct PngReadState {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  std::string error;
};

// libpng requires its error function not to return; the jump lands in the setjmp of the Inner
// function, which destroys the structs.
void PngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr)
    *error = message != nullptr ? message : "PNG error";
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors refuse a picture.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  // pos never passes the size, so the remainder cannot wrap; reading beyond it becomes a libpng
  // error and so a refused picture.
  if (length > state->bytes.size() - state->pos) {
    png_error(png, "Read past the end of the PNG data");
  }
  std::memcpy(data, state->bytes.data() + state->pos, length);
  state->pos += length;
}

// Appends each chunk straight to the output vector; nothing is buffered, so PngFlush has nothing
// to do.
void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// Everything after setjmp lives in plain buffers owned outside the jump, so a
// longjmp skips no destructor that matters.
bool DecodePngInner(PngReadState& state, Image& out, std::vector<uint8_t>& rows,
                    std::vector<png_bytep>& row_ptrs) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, PngError, PngWarning);
  if (png == nullptr) {
    state.error = "PNG: out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    state.error = "PNG: out of memory";
    return false;
  }
  // Non-zero when PngError jumps back here; state.error already holds the message.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &state, PngRead);
  // libpng refuses a wider or taller header inside png_read_info, before the count check below.
  png_set_user_limits(png, kMaxEdge, kMaxEdge);
  png_read_info(png, info);
  const uint32_t width = png_get_image_width(png, info);
  const uint32_t height = png_get_image_height(png, info);
  // png_error does not return, so this ends in the setjmp branch with "Image is too large".
  if (uint64_t{width} * height > kMaxPixels)
    png_error(png, "Image is too large");
  const int colour_type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);

  const bool paletted = colour_type == PNG_COLOR_TYPE_PALETTE;
  const bool grey = colour_type == PNG_COLOR_TYPE_GRAY;
  // 16-bit samples keep their high byte.
  if (depth == 16)
    png_set_strip_16(png);
  // Unpacks 1, 2 and 4-bit samples to a byte each, so a row holds width bytes.
  if ((paletted || grey) && depth < 8)
    png_set_packing(png);
  // Grey with alpha becomes four-channel RGBA and takes the 24/32-bit path; plain grey stays
  // paletted.
  if (colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // Lets png_read_image assemble interlaced passes in one call.
  png_set_interlace_handling(png);
  // Row bytes and channels must be read after this update so they reflect the transforms; e.g. a
  // 100-pixel 4-bit row is 50 bytes in the file but 100 after packing.
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const int channels = png_get_channels(png, info);
  rows.assign(row_bytes * height, 0);
  row_ptrs.resize(height);
  for (uint32_t y = 0; y < height; ++y)
    row_ptrs[y] = rows.data() + y * row_bytes;
  png_read_image(png, row_ptrs.data());
  png_read_end(png, nullptr);

  out = Image{};
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  const size_t count = size_t{width} * height;
  if (paletted || grey) {
    // A 16-bit grey picture, stripped to 8 bits, reports 8.
    out.bit_depth = std::min(depth, 8);
    if (paletted) {
      png_colorp colours = nullptr;
      int n = 0;
      // Each entry becomes 0x00RRGGBB; if no PLTE is read the table stays empty.
      if (png_get_PLTE(png, info, &colours, &n) != 0 && colours != nullptr) {
        for (int i = 0; i < n; ++i) {
          out.palette.push_back((uint32_t{colours[i].red} << 16) |
                                (uint32_t{colours[i].green} << 8) | colours[i].blue);
        }
      }
    } else {
      // An evenly spaced grey ramp, one entry per level; e.g. 2 bits give 4 levels: 0, 85, 170,
      // 255.
      const int levels = 1 << out.bit_depth;
      for (int i = 0; i < levels; ++i) {
        const uint32_t v = static_cast<uint32_t>(i * 255 / (levels - 1));
        out.palette.push_back((v << 16) | (v << 8) | v);
      }
    }
    out.indices.resize(count);
    for (uint32_t y = 0; y < height; ++y) {
      std::memcpy(out.indices.data() + size_t{y} * width, row_ptrs[y], width);
    }
  } else {
    // Four channels come from RGBA or converted grey-alpha files, three from RGB.
    const bool alpha = channels == 4;
    out.bit_depth = alpha ? 32 : 24;
    out.pixels.resize(count);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* p = row_ptrs[y];
      for (uint32_t x = 0; x < width; ++x, p += channels) {
        const uint32_t a = alpha ? p[3] : 0;
        out.pixels[size_t{y} * width + x] =
            (a << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      }
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// mgr stays the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts that
// pointer to the whole struct to reach jump and message.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's error_exit must not return; the message is formatted before the jump, while the state
// still exists.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Silences warnings and trace output instead of printing them.
void JpegOutputMessage(j_common_ptr) {}

bool DecodeJpegInner(std::span<const uint8_t> bytes, Image& out, JpegError& err,
                     std::vector<uint8_t>& row) {
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegOutputMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Checked on the header, before decompression starts, with its own message so DecodeJpeg reports
  // it.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    std::snprintf(err.message, sizeof err.message, "JPEG: CMYK pictures are not supported");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.image_width > kMaxEdge || cinfo.image_height > kMaxEdge ||
      uint64_t{cinfo.image_width} * cinfo.image_height > kMaxPixels) {
    std::snprintf(err.message, sizeof err.message, "JPEG: picture too large");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const uint32_t width = cinfo.output_width;
  const uint32_t height = cinfo.output_height;
  // Checked again on the output values, which jpeg_start_decompress computes; three components are
  // needed because each row is read as RGB triples.
  if (width > kMaxEdge || height > kMaxEdge || uint64_t{width} * height > kMaxPixels ||
      cinfo.output_components != 3) {
    std::snprintf(err.message, sizeof err.message, "JPEG: picture too large or not RGB");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out = Image{};
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bit_depth = 24;
  out.pixels.resize(size_t{width} * height);
  row.resize(size_t{width} * 3);
  while (cinfo.output_scanline < height) {
    // Taken before the read, which advances output_scanline.
    const uint32_t y = cinfo.output_scanline;
    JSAMPROW rp = row.data();
    jpeg_read_scanlines(&cinfo, &rp, 1);
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + x * 3;
      out.pixels[size_t{y} * width + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Builds the whole picture as byte rows in libpng's layout, then writes it in one pass; the file
// bytes reach out through PngWrite.
bool EncodePngInner(const Image& image, std::vector<uint8_t>& out, std::vector<uint8_t>& rows,
                    std::vector<png_bytep>& row_ptrs, std::vector<png_color>& colours,
                    std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  const uint32_t w = static_cast<uint32_t>(image.width);
  const uint32_t h = static_cast<uint32_t>(image.height);
  size_t row_bytes = 0;
  if (image.Paletted()) {
    // Paletted images keep their own bit depth as the PNG's.
    png_set_IHDR(png, info, w, h, image.bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (uint32_t c : image.palette) {
      colours.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                  static_cast<png_byte>(c)});
    }
    // A PNG palette needs at least one entry, so an empty table becomes a single black entry.
    if (colours.empty())
      colours.push_back(png_color{0, 0, 0});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    row_bytes = w;
    rows.assign(row_bytes * h, 0);
    // Copies no more than either side holds; pixels the indices do not reach stay index 0.
    std::memcpy(rows.data(), image.indices.data(), std::min(rows.size(), image.indices.size()));
    png_write_info(png, info);
    // After png_write_info, packing squeezes the one-byte indices into bit_depth bits each as rows
    // are written, e.g. eight 1-bit pixels per byte.
    if (image.bit_depth < 8)
      png_set_packing(png);
  } else {
    const bool alpha = image.bit_depth == 32;
    const int channels = alpha ? 4 : 3;
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    row_bytes = size_t{w} * channels;
    rows.assign(row_bytes * h, 0);
    // Bounded by both the picture size and the pixels held, so pixels missing from a short vector
    // stay black.
    for (size_t i = 0; i < size_t{w} * h && i < image.pixels.size(); ++i) {
      const uint32_t p = image.pixels[i];
      uint8_t* d = rows.data() + i * channels;
      d[0] = static_cast<uint8_t>(p >> 16);
      d[1] = static_cast<uint8_t>(p >> 8);
      d[2] = static_cast<uint8_t>(p);
      if (alpha)
        d[3] = static_cast<uint8_t>(p >> 24);
    }
    png_write_info(png, info);
  }
  row_ptrs.resize(h);
  for (uint32_t y = 0; y < h; ++y)
    row_ptrs[y] = rows.data() + y * row_bytes;
  png_write_image(png, row_ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Only the 8-byte signature decides kWrongFormat; any later failure is kRefused.
DecodedImage DecodePng(std::span<const uint8_t> bytes) {
  PngReadState state;
  state.bytes = bytes;
  std::vector<uint8_t> rows;
  std::vector<png_bytep> row_ptrs;
  DecodedImage out;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    out.error = ImageError::kWrongFormat;
    out.reason = "Not a PNG file";
  } else if (!DecodePngInner(state, out.image, rows, row_ptrs)) {
    // A failed decode returns an empty image, whatever the inner call left.
    out.image = Image{};
    out.error = ImageError::kRefused;
    out.reason = state.error.empty() ? std::string("PNG error") : state.error;
  }
  return out;
}

DecodedImage DecodeJpeg(std::span<const uint8_t> bytes) {
  JpegError err{};
  std::vector<uint8_t> row;
  DecodedImage out;
  // No signature test here: non-JPEG bytes fail in jpeg_read_header and come back as kRefused.
  if (bytes.empty()) {
    out.error = ImageError::kWrongFormat;
    out.reason = "Empty JPEG data";
  } else if (!DecodeJpegInner(bytes, out.image, err, row)) {
    out.image = Image{};
    out.error = ImageError::kRefused;
    // err starts zeroed, so an empty message means no text was recorded.
    out.reason = err.message[0] != '\0' ? std::string(err.message) : std::string("JPEG error");
  }
  return out;
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> out;
  if (image.Empty())
    return out;
  if (!(image.Paletted() || image.bit_depth == 24 || image.bit_depth == 32))
    return out;
  std::vector<uint8_t> rows;
  std::vector<png_bytep> row_ptrs;
  std::vector<png_color> colours;
  std::string error;
  // A failed encode may leave part of a file in out; clearing it keeps failure empty.
  if (!EncodePngInner(image, out, rows, row_ptrs, colours, error))
    out.clear();
  return out;
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
  std::vector<uint8_t> result;
  // Only 24-bit images; paletted and 32-bit pictures give empty bytes.
  if (image.Empty() || image.bit_depth != 24)
    return result;
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegOutputMessage;
  // jpeg_mem_dest allocates and grows this buffer itself; it is released with free on both the
  // success and the error path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline quantisation tables, so the output stays a baseline JPEG.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const size_t y = cinfo.next_scanline;
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.pixels[y * image.width + x];
      row[x * 3] = static_cast<uint8_t>(p >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p);
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Copied out before the compressor is destroyed and the library buffer freed.
  result.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return result;
}

bool WritePngRgb(const std::filesystem::path& file, int width, int height, const uint32_t* pixels,
                 int pitch, std::string* error) {
  Image image;
  image.width = width;
  image.height = height;
  // Depth 24 makes EncodePng write RGB and drop the unused top byte of each pixel.
  image.bit_depth = 24;
  // pitch counts pixels, so it must cover at least one whole row.
  if (width <= 0 || height <= 0 || pixels == nullptr || pitch < width) {
    if (error != nullptr)
      *error = "no picture to write";
    return false;
  }
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Copies width pixels from each row and skips the pitch padding; e.g. width 640 and pitch 1024
    // read row y at pixels + y*1024 and copy 2560 bytes.
    std::memcpy(image.pixels.data() + static_cast<size_t>(y) * width,
                pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width) * 4);
  }
  const std::vector<uint8_t> bytes = EncodePng(image);
  if (bytes.empty()) {
    if (error != nullptr)
      *error = "PNG encoding failed";
    return false;
  }
  const FileResult written = WriteFileAtomic(file, bytes);
  if (!written.ok()) {
    if (error != nullptr)
      *error = written.reason;
    return false;
  }
  return true;
}

}  // namespace platform

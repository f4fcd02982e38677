// The Ogg Vorbis decoder the game links: libvorbisfile's entry points as one
// table, bound once at start-up. The sound code calls the decoder only
// through the table, so a missing entry is a failed binding and never a call
// through nothing. The decoder reads from bytes in memory through four stream
// callbacks (read, seek, close, tell); no code is ever loaded at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// One open decoder over one in-memory stream (libvorbisfile's state and the stream).
struct VorbisStream;

struct VorbisStreamInfo {
  int channels = 0;
  long rate = 0;
};

struct VorbisFileTable {
  // Opens a decoder over a copy of `size` bytes. A negative result: not an Ogg Vorbis stream
  // (*out stays null).
  int (*open_callbacks)(VorbisStream** out, const uint8_t* data, size_t size) = nullptr;
  // Channel count and sample rate of the stream.
  VorbisStreamInfo (*info)(VorbisStream* stream) = nullptr;
  // Vendor string of the stream's comment header (may be empty).
  const char* (*comment_vendor)(VorbisStream* stream) = nullptr;
  // Total seconds; negative when unknown.
  double (*time_total)(VorbisStream* stream) = nullptr;
  // Total sample frames (as the stream's last page claims them); negative when unknown.
  int64_t (*pcm_total)(VorbisStream* stream) = nullptr;
  // Up to `length` bytes of interleaved signed 16-bit little-endian samples; 0 at the end of
  // the stream, negative on an error in the stream.
  long (*read)(VorbisStream* stream, char* buffer, int length) = nullptr;
  // Current position in seconds.
  double (*time_tell)(VorbisStream* stream) = nullptr;
  // Moves the position; 0 on success.
  int (*time_seek)(VorbisStream* stream, double seconds) = nullptr;
  // Nonzero when the stream can seek.
  long (*seekable)(VorbisStream* stream) = nullptr;
  // Releases the decoder and its stream (through the close callback).
  void (*clear)(VorbisStream* stream) = nullptr;
};

// Fills the table with the linked decoder's entry points, in table order, and checks each. On
// a missing entry returns false with its name in *missing; the table must then not be used.
bool BindVorbisFile(VorbisFileTable& table, std::string* missing);

// The name of the first entry of the table that is not set; empty when all are.
std::string MissingVorbisEntry(const VorbisFileTable& table);

}  // namespace platform

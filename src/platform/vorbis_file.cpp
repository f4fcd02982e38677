/*
 * Fills a VorbisFileTable with functions that run libvorbisfile over an in-memory copy of an Ogg
 * Vorbis stream. OpenCallbacks copies the bytes into a VorbisStream and opens it through four
 * callbacks that read, seek, tell and close over that vector. The other entries forward to the
 * matching ov_ call on the stream's OggVorbis_File. Clear releases both the decoder state and the
 * VorbisStream, so each stream OpenCallbacks returns must go to Clear once. BindVorbisFile then
 * checks every slot with the kEntries tests.
 */
#include "platform/vorbis_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// bytes and position act as a file: StreamRead and StreamSeek keep position within
// 0..bytes.size().
struct VorbisStream {
  OggVorbis_File file{};
  std::vector<uint8_t> bytes;  // the stream the callbacks read
  size_t position = 0;
};

namespace {

// --- the four stream callbacks over the bytes in memory ---

size_t StreamRead(void* buffer, size_t size, size_t count, void* source) {
  auto* s = static_cast<VorbisStream*>(source);
  if (size == 0 || count == 0 || s->position >= s->bytes.size()) {
    return 0;
  }
  // Only whole items are read. With size 4, count 10 and 6 bytes left, want is 1: 4 bytes are
  // copied and 2 stay unread.
  const size_t want = std::min(count, (s->bytes.size() - s->position) / size);
  std::memcpy(buffer, s->bytes.data() + s->position, want * size);
  s->position += want * size;
  return want;
}

int StreamSeek(void* source, ogg_int64_t offset, int origin) {
  auto* s = static_cast<VorbisStream*>(source);
  int64_t base = 0;
  if (origin == SEEK_CUR) {
    base = static_cast<int64_t>(s->position);
  } else if (origin == SEEK_END) {
    base = static_cast<int64_t>(s->bytes.size());
  } else if (origin != SEEK_SET) {
    return -1;
  }
  // A target before 0 or past the end is rejected. On a 100-byte stream, SEEK_END with -10 lands
  // at 90, while an offset of 1 fails with -1.
  if (offset < -base || offset > static_cast<int64_t>(s->bytes.size()) - base) {
    return -1;
  }
  s->position = static_cast<size_t>(base + offset);
  return 0;
}

// Only the copied bytes are freed here; the VorbisStream itself is deleted by Clear.
int StreamClose(void* source) {
  auto* s = static_cast<VorbisStream*>(source);
  s->bytes.clear();
  s->bytes.shrink_to_fit();
  return 0;
}

long StreamTell(void* source) {
  return static_cast<long>(static_cast<VorbisStream*>(source)->position);
}

// --- the table's entries ---

int OpenCallbacks(VorbisStream** out, const uint8_t* data, size_t size) {
  *out = nullptr;
  // The stream lives on the heap so its address, given to libvorbisfile as the callbacks' source,
  // stays fixed.
  auto stream = std::make_unique<VorbisStream>();
  stream->bytes.assign(data, data + size);
  const ov_callbacks callbacks{StreamRead, StreamSeek, StreamClose, StreamTell};
  const int result = ov_open_callbacks(stream.get(), &stream->file, nullptr, 0, callbacks);
  if (result < 0) {
    return result;  // libvorbisfile has released its state; the stream is ours to free
  }
  *out = stream.release();
  return result;
}

VorbisStreamInfo Info(VorbisStream* stream) {
  const vorbis_info* vi = ov_info(&stream->file, -1);
  // With no info from libvorbisfile the result is all zeros.
  if (vi == nullptr) {
    return {};
  }
  return {vi->channels, vi->rate};
}

const char* CommentVendor(VorbisStream* stream) {
  const vorbis_comment* vc = ov_comment(&stream->file, -1);
  // Never null: an empty string stands for a missing vendor.
  return vc != nullptr && vc->vendor != nullptr ? vc->vendor : "";
}

double TimeTotal(VorbisStream* stream) {
  return ov_time_total(&stream->file, -1);
}

int64_t PcmTotal(VorbisStream* stream) {
  return ov_pcm_total(&stream->file, -1);
}

long Read(VorbisStream* stream, char* buffer, int length) {
  int bitstream = 0;
  // Asks for little-endian (0), 16-bit (2), signed (1) samples; the number of the logical
  // bitstream read is discarded.
  return ov_read(&stream->file, buffer, length, 0, 2, 1, &bitstream);
}

double TimeTell(VorbisStream* stream) {
  return ov_time_tell(&stream->file);
}

int TimeSeek(VorbisStream* stream, double seconds) {
  return ov_time_seek(&stream->file, seconds);
}

long Seekable(VorbisStream* stream) {
  return ov_seekable(&stream->file);
}

void Clear(VorbisStream* stream) {
  // A null stream is accepted and ignored.
  if (stream != nullptr) {
    ov_clear(&stream->file);
    delete stream;
  }
}

// Entry names in table order, with a test for each.
using EntryTest = bool (*)(const VorbisFileTable&);
// One entry per table slot, in table order, naming the libvorbisfile call behind it.
constexpr std::pair<const char*, EntryTest> kEntries[] = {
    {"ov_open_callbacks", [](const VorbisFileTable& t) { return t.open_callbacks != nullptr; }},
    {"ov_info", [](const VorbisFileTable& t) { return t.info != nullptr; }},
    {"ov_comment", [](const VorbisFileTable& t) { return t.comment_vendor != nullptr; }},
    {"ov_time_total", [](const VorbisFileTable& t) { return t.time_total != nullptr; }},
    {"ov_pcm_total", [](const VorbisFileTable& t) { return t.pcm_total != nullptr; }},
    {"ov_read", [](const VorbisFileTable& t) { return t.read != nullptr; }},
    {"ov_time_tell", [](const VorbisFileTable& t) { return t.time_tell != nullptr; }},
    {"ov_time_seek", [](const VorbisFileTable& t) { return t.time_seek != nullptr; }},
    {"ov_seekable", [](const VorbisFileTable& t) { return t.seekable != nullptr; }},
    {"ov_clear", [](const VorbisFileTable& t) { return t.clear != nullptr; }},
};

}  // namespace

// Returns the name of the first empty slot, or an empty string when every slot is set.
std::string MissingVorbisEntry(const VorbisFileTable& table) {
  for (const auto& [name, present] : kEntries) {
    if (!present(table)) {
      return name;
    }
  }
  return {};
}

bool BindVorbisFile(VorbisFileTable& table, std::string* missing) {
  table.open_callbacks = OpenCallbacks;
  table.info = Info;
  table.comment_vendor = CommentVendor;
  table.time_total = TimeTotal;
  table.pcm_total = PcmTotal;
  table.read = Read;
  table.time_tell = TimeTell;
  table.time_seek = TimeSeek;
  table.seekable = Seekable;
  table.clear = Clear;
  const std::string name = MissingVorbisEntry(table);
  // On a missing entry the whole table is reset so no partly bound table is left, and the name is
  // reported only when missing is given.
  if (!name.empty()) {
    if (missing != nullptr) {
      *missing = name;
    }
    table = VorbisFileTable{};
    return false;
  }
  return true;
}

}  // namespace platform

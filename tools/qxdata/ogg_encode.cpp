/*
 * Encodes a stereo sound as Ogg Vorbis, and puts the fixed loop header in front when the sound
 * loops. EncodeOgg sets up an Encoder, writes the three Vorbis header packets and flushes them
 * onto pages. It then feeds the samples in blocks of kBlock frames and drains the finished packets
 * into pages after each block. Last, it marks the end of the stream and flushes what is left.
 * Encoder holds the libvorbis and libogg state, and its destructor frees that state in one place.
 */
#include "ogg_encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "data_error.h"

namespace qxdata {

namespace {

constexpr size_t kBlock = 4096;  // frames handed to the encoder at a time
constexpr int kLoopForever = -1;
constexpr size_t kHeaderBytes = 200;
constexpr size_t kMagicBytes = 8;
constexpr int kStreamSerial = 0x51584458;  // fixed: the same sound gives the same file

void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Writes v least significant byte first, whatever the host's byte order.
void PutLittle(uint32_t v, uint8_t* at) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// "ALPHAOGG" and 16 loop points; the first runs from 0 to the end, for ever.
std::array<uint8_t, kHeaderBytes> LoopHeader(size_t frames) {
  std::array<uint8_t, kHeaderBytes> header{};
  std::memcpy(header.data(), "ALPHAOGG", kMagicBytes);
  const float start = 0.0f;
  // The loop end is in seconds. For example, 88,200 frames at 44,100 Hz gives 2.0.
  const float end = static_cast<float>(frames) / kSoundRate;
  uint32_t bits = 0;
  // The float's bit pattern is copied into an integer and written little-endian. Bytes 8..11 hold
  // the start, 12..15 the end and 16..19 the count -1. The other loop points stay zero.
  std::memcpy(&bits, &start, sizeof(bits));
  PutLittle(bits, header.data() + kMagicBytes);
  std::memcpy(&bits, &end, sizeof(bits));
  PutLittle(bits, header.data() + kMagicBytes + 4);
  PutLittle(static_cast<uint32_t>(kLoopForever), header.data() + kMagicBytes + 8);
  return header;
}

// The encoder's state, released in one place.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // This is set only once dsp, block and stream are initialised. If vorbis_encode_init_vbr throws,
  // the destructor clears only info and comment.
  bool ready = false;

  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    if (ready) {
      ogg_stream_clear(&stream);
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }

  // Moves every finished packet into pages.
  void Drain(std::vector<uint8_t>& out) {
    ogg_packet packet;
    ogg_page page;
    // Each block is analysed and passed through bitrate management, and each resulting packet goes
    // into the stream. pageout only returns full pages, so a partial page waits for the final
    // flush.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(page, out);
        }
      }
    }
  }
};

}  // namespace

std::vector<uint8_t> EncodeOgg(const StereoSound& sound) {
  std::vector<uint8_t> out;
  if (sound.loops) {
    const auto header = LoopHeader(sound.Frames());
    out.assign(header.begin(), header.end());
  }
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, 2, kSoundRate, kVorbisQuality) != 0) {
    throw DataError("ogg", 0, "the Vorbis encoder refuses 44,100 Hz stereo");
  }
  vorbis_comment_add_tag(&e.comment, "ENCODER", "qxdata");
  vorbis_analysis_init(&e.dsp, &e.info);
  vorbis_block_init(&e.dsp, &e.block);
  ogg_stream_init(&e.stream, kStreamSerial);
  e.ready = true;
  ogg_packet id, comment, code;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comment, &code);
  ogg_stream_packetin(&e.stream, &id);
  ogg_stream_packetin(&e.stream, &comment);
  ogg_stream_packetin(&e.stream, &code);
  ogg_page page;
  // Flushing here closes the pages that hold the header packets, so audio packets start on a new
  // page.
  while (ogg_stream_flush(&e.stream, &page) != 0) {
    AppendPage(page, out);
  }
  for (size_t at = 0; at < sound.Frames(); at += kBlock) {
    const size_t n = std::min(kBlock, sound.Frames() - at);
    float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
    std::copy_n(sound.left.data() + at, n, buffer[0]);
    std::copy_n(sound.right.data() + at, n, buffer[1]);
    vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
    e.Drain(out);
  }
  // Writing zero frames marks the end of input, so the encoder gives out its last partial block.
  vorbis_analysis_wrote(&e.dsp, 0);
  e.Drain(out);
  while (ogg_stream_flush(&e.stream, &page) != 0) {
    AppendPage(page, out);
  }
  return out;
}

}  // namespace qxdata

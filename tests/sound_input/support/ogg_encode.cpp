/*
 * Builds Ogg Vorbis streams in memory for the sound tests with libvorbisenc. EncodeOgg sets up a
 * VBR encoder, puts the three header packets on pages of their own, then feeds the signal in
 * blocks of 1024 frames and copies out every page until one carries the end-of-stream flag. The
 * signal is a sine at the spec's frequency, or a ramp from -0.45 upward when the frequency is 0.
 * Channel 0 carries it at full level and the other channels at half, each with seeded noise added.
 * WithLoopHeader puts a fixed 200-byte loop header in front of a finished stream.
 */
#include "ogg_encode.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace qx::test {

namespace {

// A page's bytes are its header followed by its body, so the two are appended in that order.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const TOggSpec& spec) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // An unsupported rate, channel count or quality fails here; the info is cleared before throwing,
  // since nothing else has been set up yet.
  if (vorbis_encode_init_vbr(&vi, spec.Channels, spec.Rate, spec.Quality) != 0) {
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis_encode_init_vbr failed");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::vector<uint8_t> out;
  ogg_packet header, comment, code;
  // Flushing rather than paging out forces the three header packets onto pages before any audio
  // packet, which a decoder needs at the start of the stream.
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    Append(out, page);
  }
  constexpr int64_t kBlock = 1024;
  uint32_t noise = 0x2545F491u;  // xorshift state: the same file on every run
  int64_t done = 0;
  bool eos = false;
  while (!eos) {
    // The last block is the remainder: with 441 frames, the first pass writes 441 and the second
    // finds n at 0 and reports the end of input. With 0 frames the end is reported on the first
    // pass.
    const int64_t n = std::min(kBlock, spec.Frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(done + i) / spec.Rate;
        // For the ramp, with 4 frames the values are -0.45, -0.225, 0 and 0.225, so every position
        // has its own level.
        const double v = spec.Frequency > 0
                             ? 0.5 * std::sin(2 * std::numbers::pi * spec.Frequency * t)
                             : 0.9 * (static_cast<double>(done + i) / spec.Frames) - 0.45;
        for (int c = 0; c < spec.Channels; ++c) {
          // A xorshift step per sample and channel from a fixed seed, so the same spec always
          // encodes to the same bytes.
          noise ^= noise << 13;
          noise ^= noise >> 17;
          noise ^= noise << 5;
          // Noise lies between about -Noise/2 and +Noise/2 around the tone.
          const double n = spec.Noise * (static_cast<double>(noise) / 4294967296.0 - 0.5);
          buffer[c][i] = static_cast<float>((c == 0 ? v : v * 0.5) + n);
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    // Each finished block is analysed and passed through bitrate management before its packets
    // reach the stream. A page comes out only once it is full, or when it holds the last packet,
    // and that page carries the end-of-stream flag that ends the outer loop.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page) != 0) {
            eos = true;
          }
        }
      }
    }
  }
  // State is released in the reverse order of its setup.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<uint8_t> WithLoopHeader(const std::vector<uint8_t>& ogg,
                                    const std::vector<TLoopSpec>& points) {
  // Entries not given stay zero and so inactive; 8 bytes of tag plus 16 entries of 12 bytes fill
  // the 200 exactly.
  std::vector<uint8_t> out(200, 0);
  std::memcpy(out.data(), "ALPHAOGG", 8);
  for (size_t k = 0; k < points.size() && k < 16; ++k) {
    // Start, end and count are copied raw, in the host's byte order.
    std::memcpy(out.data() + 8 + 12 * k, &points[k].Start, 4);
    std::memcpy(out.data() + 12 + 12 * k, &points[k].End, 4);
    std::memcpy(out.data() + 16 + 12 * k, &points[k].Count, 4);
  }
  out.insert(out.end(), ogg.begin(), ogg.end());
  return out;
}

}  // namespace qx::test

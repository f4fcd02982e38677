// Ogg Vorbis files made on the spot for the sound tests and benchmarks, with
// libvorbisenc: a tone of known length at a chosen rate and channel count,
// optionally behind the 200-byte loop header.
#pragma once

#include <cstdint>
#include <vector>

namespace qx::test {

struct TOggSpec {
  long Rate = 44100;
  int Channels = 2;
  int64_t Frames = 44100;
  double Frequency = 440.0;  // sine tone; 0 for a rising ramp that tells positions apart
  float Quality = 0.4f;      // libvorbisenc's VBR quality
  double Noise = 0.0;        // level of seeded noise over the tone (0..1): music-like bit rates
};

// A whole Ogg Vorbis stream.
std::vector<uint8_t> EncodeOgg(const TOggSpec& spec);

// The same stream behind an "ALPHAOGG" header whose first loop points are given
// (start and end in seconds, repeat count); the other points are inactive.
struct TLoopSpec {
  float Start;
  float End;
  int32_t Count;
};
std::vector<uint8_t> WithLoopHeader(const std::vector<uint8_t>& ogg,
                                    const std::vector<TLoopSpec>& points);

}  // namespace qx::test

// Ogg Vorbis files of the sound banks, written through libvorbisenc. A
// looping sound gets the 200-byte loop header in front of its Ogg data,
// with one loop point over the whole sound.
#pragma once

#include <cstdint>
#include <vector>

#include "sound_audio.h"

namespace qxdata {

inline constexpr float kVorbisQuality = 0.5f;  // about 160 kbit/s for stereo music

// The file's bytes. Throws DataError when the encoder refuses the format.
std::vector<uint8_t> EncodeOgg(const StereoSound& sound);

}  // namespace qxdata

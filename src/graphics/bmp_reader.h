// Our own reader of Windows bitmap files (".bmp"): 1-, 4- and 8-bit paletted
// rows keep their indices, 16- and 32-bit rows become 24-bit through their
// channel masks, 24-bit rows are read as they are. A file the reader refuses
// gives the message that names the failed check.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/image_codec.h"

namespace qx {

// Reads a bitmap file. Returns "" on success, else the refusal message.
std::string ReadBmp(std::span<const uint8_t> bytes, platform::Image& out);

}  // namespace qx

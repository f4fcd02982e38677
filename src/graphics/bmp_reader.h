// Our own reader of Windows bitmap files (".bmp"): 1-, 4- and 8-bit paletted
// rows keep their indices, 16- and 32-bit rows become 24-bit through their
// channel masks, 24-bit rows are read as they are. A file the reader refuses
// gives the message that names the failed check.
#pragma once

#include <cstdint>
#include <span>

#include "platform/image_codec.h"

namespace qx {

// Reads a bitmap file; a refused file gives the refusal message as reason.
platform::DecodedImage ReadBmp(std::span<const uint8_t> bytes);

}  // namespace qx

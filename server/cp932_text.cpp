/*
 * Converts whole strings between CP932 and UTF-8 with iconv, through a fixed stack buffer that is
 * appended to the output after each call.
 */
#include "cp932_text.h"

#include <iconv.h>

#include <cerrno>

namespace qxlobby {
namespace {

constexpr std::size_t kBufferBytes = 256;

// One conversion of all of `in` into `out`.
TDecodeError Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return TDecodeError::kNoConverter;
  }
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  TDecodeError error = TDecodeError::kNone;
  while (src_left > 0) {
    char buffer[kBufferBytes];
    char* dst = buffer;
    std::size_t dst_left = sizeof(buffer);
    const std::size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    // E2BIG only means the buffer filled, so the loop goes on with an empty buffer; any other
    // failure stops with src at the byte that could not be converted.
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      error = TDecodeError::kNotCp932;  // EILSEQ, or EINVAL: cut off inside a character
      break;
    }
  }
  iconv_close(cd);
  return error;
}

}  // namespace

TDecoded DecodeCp932(std::string_view cp932) {
  TDecoded decoded;
  const TDecodeError error = Convert("UTF-8", "CP932", cp932, decoded.Utf8);
  if (error != TDecodeError::kNone) {
    // Partial output is discarded, so a refused text never yields half a name.
    decoded.Utf8.clear();
    decoded.Result = {
        error, error == TDecodeError::kNotCp932 ? "not Shift-JIS text" : "no CP932 converter"};
  }
  return decoded;
}

std::string EncodeCp932(std::string_view utf8) {
  std::string out;
  // The conversion error is not returned; the result holds whatever was converted before the
  // conversion stopped.
  Convert("CP932", "UTF-8", utf8, out);
  return out;
}

}  // namespace qxlobby

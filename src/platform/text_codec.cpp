#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// An iconv descriptor per thread and direction, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from, bool from_utf8)
      : cd_(iconv_open(to, from)), from_utf8_(from_utf8) {}
  ~Converter() {
    if (Usable()) {
      iconv_close(cd_);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; an unconvertible or invalid sequence is replaced and
  // skipped (one byte at a time, so the next character still converts).
  std::string Convert(std::string_view in, std::string_view replacement) {
    std::string out;
    if (!Usable()) {
      out.assign(in);
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[512];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof(buffer);
      const size_t result = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (result != static_cast<size_t>(-1)) {
        continue;
      }
      if (errno == E2BIG) {
        continue;  // the buffer was full: go round again
      }
      // EILSEQ (not convertible) or EINVAL (cut off at the end): replace one
      // byte and carry on.
      out.append(replacement);
      const size_t whole = from_utf8_ ? WholeUtf8Character(src, src_left) : 0;
      if (whole > 0) {
        // A well-formed character CP932 lacks: one "?" for all of it.
        src += whole;
        src_left -= whole;
      } else {
        ++src;
        --src_left;
      }
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  // Length of the well-formed multibyte UTF-8 character at p, or 0.
  static size_t WholeUtf8Character(const char* p, size_t left) {
    const auto lead = static_cast<unsigned char>(p[0]);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    if (length == 0 || length > left) {
      return 0;
    }
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) {
        return 0;
      }
    }
    return length;
  }

  iconv_t cd_;
  const bool from_utf8_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932", false);
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8", true);
  return converter;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  return ToUtf8().Convert(cp932, "\xEF\xBF\xBD");
}

std::string Utf8ToCp932(std::string_view utf8) {
  return ToCp932().Convert(utf8, "?");
}

}  // namespace platform

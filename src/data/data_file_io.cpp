/*
 * Reads small files in 64 KiB chunks up to a cap, replaces files through the platform's atomic
 * write, and splits text into line views.
 */
#include "data/data_file_io.h"

#include "platform/file_io.h"

#include <algorithm>
#include <fstream>

namespace qx {

bool ReadFileBytes(const std::filesystem::path& file, std::size_t max_bytes,
                   std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return false;
  }
  constexpr std::size_t kChunk = 65536;
  // Each pass grows out by at most one chunk and shrinks it back to what arrived, so a
  // 100,000-byte file under a 1 MiB cap reads 65,536 bytes, then 34,464 bytes in a short read that
  // ends the loop.
  while (out.size() < max_bytes) {
    const std::size_t want = std::min(kChunk, max_bytes - out.size());
    const std::size_t had = out.size();
    out.resize(had + want);
    in.read(reinterpret_cast<char*>(out.data() + had), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    out.resize(had + got);
    if (got < want) {
      break;
    }
  }
  // A short read at end of file sets only eof and fail, so only a hard stream error discards the
  // bytes and fails.
  if (in.bad()) {
    error = "cannot read " + file.string();
    out.clear();
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string& error) {
  const platform::FileResult result = platform::WriteFileAtomic(file, bytes);
  if (!result.ok) {
    error = result.reason;
  }
  return result.ok;
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // A CR directly followed by LF is one line end: "a\r\nb" gives "a" and "b", while "a\n\nb"
      // gives an empty line between them.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      start = ++i;
      continue;
    }
    ++i;
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start));
  }
  return lines;
}

}  // namespace qx

#include "data/data_file_io.h"

#include <algorithm>
#include <fstream>
#include <system_error>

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
  if (in.bad()) {
    error = "cannot read " + file.string();
    out.clear();
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        std::string& error) {
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temp.string();
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace qx

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace platform {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& file) {
  return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

// write() until everything is out or it fails.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileResult WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  FileResult result;
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string temp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    result.reason = ErrnoText("cannot create a file in", folder);
    return result;
  }
  bool written = WriteAll(fd, bytes);
  if (!written) {
    result.reason = ErrnoText("cannot write", temp);
  } else if (::fsync(fd) != 0) {
    written = false;
    result.reason = ErrnoText("cannot flush", temp);
  }
  // mkstemp makes a private file (0600): keep the mode of the file it replaces,
  // or the usual one for a new file.
  struct stat old_state {};
  const mode_t mode = ::stat(file.c_str(), &old_state) == 0 ? (old_state.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  if (::close(fd) != 0 && written) {
    written = false;
    result.reason = ErrnoText("cannot close", temp);
  }
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) {
    written = false;
    result.reason = ErrnoText("cannot replace", file);
  }
  if (!written) {
    ::unlink(temp.c_str());
    return result;
  }
  // Make the rename itself durable.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  result.ok = true;
  return result;
}

ReadResult ReadFileBounded(const std::filesystem::path& file, size_t max_bytes) {
  ReadResult result;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    result.missing = true;
    result.reason = "file not found: " + file.string();
    return result;
  }
  FILE* const in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    result.reason = ErrnoText("cannot open", file);
    return result;
  }
  uint8_t chunk[16384];
  bool failed = false;
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof(chunk), in);
    if (n > 0) {
      if (result.bytes.size() + n > max_bytes) {
        result.reason = file.string() + " is larger than " + std::to_string(max_bytes) + " bytes";
        failed = true;
        break;
      }
      result.bytes.insert(result.bytes.end(), chunk, chunk + n);
    }
    if (n < sizeof(chunk)) {
      if (std::ferror(in) != 0) {
        result.reason = ErrnoText("cannot read", file);
        failed = true;
      }
      break;
    }
  }
  std::fclose(in);
  if (failed) {
    result.bytes.clear();
    return result;
  }
  result.ok = true;
  return result;
}

int64_t ReadFilePrefix(const std::filesystem::path& file, std::span<uint8_t> buffer) {
  FILE* const in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    return -1;
  }
  const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
  std::fclose(in);
  return static_cast<int64_t>(n);
}

FileResult CopyFileKeep(const std::filesystem::path& from, const std::filesystem::path& to) {
  FileResult result;
  std::error_code ec;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    result.reason = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace platform

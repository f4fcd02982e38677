/*
 * Gives the game its file reading and writing on top of POSIX calls. A write goes to a temporary
 * file in the target's folder, named "." + name + ".XXXXXX", and is then flushed, given the old
 * file's mode, closed and renamed over the target, and finally the folder is flushed.
 * RemoveStaleTempFiles and ProbeWritable use that same naming, so leftovers from a killed writer
 * or probe can be found later and removed. ReadFile reads in chunks up to a caller's limit and
 * either refuses larger files or keeps their first part. Failures come back as a FileError with a
 * readable reason rather than as exceptions.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace platform {
namespace {

std::string ErrnoText(const char* what, const std::filesystem::path& file) {
  // This must run straight after the failing call, before anything else can change errno.
  return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

// write() until everything is out or it fails.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A partial write only moves done forward, and an EINTR retries, so a slow or interrupted
    // write still finishes.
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

FileResult Failed(FileError error, std::string reason) {
  FileResult result;
  result.error = error;
  result.reason = std::move(reason);
  return result;
}

// Our temporary files: "." + the name they stand in for + "." + mkstemp's six characters.
constexpr char kTempSuffix[] = ".XXXXXX";
// This is 7: the dot and six X's, without the terminating zero.
constexpr size_t kTempSuffixLength = sizeof(kTempSuffix) - 1;
constexpr char kProbeName[] = "qxz-write-probe";

std::string TempPattern(const std::filesystem::path& folder, const std::string& name) {
  // For example, folder "save" and name "data.bin" give "save/.data.bin.XXXXXX", and mkstemp
  // replaces the X's in place.
  return (folder / ("." + name + kTempSuffix)).string();
}

bool IsTempName(const std::string& name) {
  // This matches names such as ".data.bin.a1B2c3": a leading dot, a dot seven characters from the
  // end, and six letters or digits after it. The probe file's name matches too.
  if (name.size() <= 1 + kTempSuffixLength || name.front() != '.') {
    return false;
  }
  const size_t dot = name.size() - kTempSuffixLength;
  if (name[dot] != '.') {
    return false;
  }
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

FileResult WriteFileAtomic(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string temp = TempPattern(folder, file.filename().string());
  // mkstemp writes the real name into temp, so later messages and the unlink use the actual file.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return Failed(FileError::kWriteFailed, ErrnoText("cannot create a file in", folder));
  }
  FileResult result;
  if (!WriteAll(fd, bytes)) {
    result = Failed(FileError::kWriteFailed, ErrnoText("cannot write", temp));
  } else if (::fsync(fd) != 0) {
    result = Failed(FileError::kWriteFailed, ErrnoText("cannot flush", temp));
  }
  // mkstemp makes a private file (0600): keep the mode of the file it replaces,
  // or the usual one for a new file.
  struct stat old_state {};
  // Masking with 07777 keeps the permission and special bits. A new file gets 0644.
  const mode_t mode = ::stat(file.c_str(), &old_state) == 0 ? (old_state.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  // The close happens even after a failed write, and its error is recorded only when nothing
  // failed earlier, so the first reason is the one reported.
  if (::close(fd) != 0 && result.ok()) {
    result = Failed(FileError::kWriteFailed, ErrnoText("cannot close", temp));
  }
  if (result.ok() && ::rename(temp.c_str(), file.c_str()) != 0) {
    result = Failed(FileError::kWriteFailed, ErrnoText("cannot replace", file));
  }
  if (!result.ok()) {
    ::unlink(temp.c_str());
    return result;
  }
  // Make the rename itself durable.
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // A folder that cannot be opened or flushed does not turn a completed rename into a failure.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return result;
}

int RemoveStaleTempFiles(const std::filesystem::path& folder,
                         std::filesystem::file_time_type before) {
  int removed = 0;
  std::error_code ec;
  // If the folder cannot be listed, the iterator starts at its end and the result is 0.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code entry_ec;
    if (!IsTempName(name) || !entry.is_regular_file(entry_ec) ||
        entry.last_write_time(entry_ec) >= before || entry_ec) {
      continue;
    }
    // A file that cannot be removed is not counted and does not stop the loop.
    if (std::filesystem::remove(entry.path(), entry_ec)) {
      ++removed;
    }
  }
  return removed;
}

FileResult ProbeWritable(const std::filesystem::path& folder) {
  std::string probe = TempPattern(folder, kProbeName);
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    return Failed(FileError::kWriteFailed, ErrnoText("cannot create a file in", folder));
  }
  constexpr uint8_t kProbeByte = 'w';
  FileResult result;
  // Writing one real byte also shows up a full disk, not only a folder that refuses new files.
  if (!WriteAll(fd, std::span<const uint8_t>(&kProbeByte, 1))) {
    result = Failed(FileError::kWriteFailed, ErrnoText("cannot write", probe));
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return result;
}

void IgnoreFileSizeSignal() {
  // By default SIGXFSZ ends the process. Once it is ignored, write() fails with EFBIG instead, and
  // WriteAll returns false.
  std::signal(SIGXFSZ, SIG_IGN);
}

FileBytes ReadFile(const std::filesystem::path& file, size_t max_bytes, SizeRule rule) {
  FileBytes result;
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    result.error = FileError::kMissing;
    result.reason = "file not found: " + file.string();
    return result;
  }
  if (!std::filesystem::is_regular_file(status)) {
    result.error = FileError::kReadFailed;
    result.reason = "not a regular file: " + file.string();
    return result;
  }
  FILE* const in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) {
    result.error = FileError::kReadFailed;
    result.reason = ErrnoText("cannot open", file);
    return result;
  }
  uint8_t chunk[16384];
  for (;;) {
    // One byte past the limit tells a refused file from one that just fits.
    size_t room = max_bytes - result.bytes.size();
    if (rule == SizeRule::kRefuse && room < SIZE_MAX) {
      ++room;
    }
    const size_t want = std::min(sizeof(chunk), room);
    const size_t n = want == 0 ? 0 : std::fread(chunk, 1, want, in);
    // Under kPrefix a read never exceeds room, so only kRefuse can reach kTooLarge.
    if (n > 0 && result.bytes.size() + n > max_bytes) {
      result.error = FileError::kTooLarge;
      result.reason =
          file.string() + " is too large (over " + std::to_string(max_bytes) + " bytes)";
      break;
    }
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
    // A short read is either the end of the file or an error, and ferror tells which.
    if (n < want || want == 0) {
      if (std::ferror(in) != 0) {
        result.error = FileError::kReadFailed;
        result.reason = ErrnoText("cannot read", file);
      }
      break;
    }
  }
  std::fclose(in);
  if (!result.ok()) {
    // Bytes already read are dropped, so a failed result never carries a partial file.
    result.bytes.clear();
  }
  return result;
}

FileResult CopyFileKeep(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  // overwrite_existing replaces any file already at `to`.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    return Failed(FileError::kWriteFailed,
                  "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
  }
  return {};
}

}  // namespace platform

// A numbered log file beside the executable: the sound log "dsdebug.txt", the
// one file a component writes of its own (every other line of the game goes to
// the connection log). Each line carries a counter from 1 for the run; the
// first line of a run rewrites the file, later lines append. A write that fails
// is reported once on stderr (this layer sees no other log) and never stops the
// game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class NumberedLog {
 public:
  // A log writing to `file`.
  explicit NumberedLog(std::filesystem::path file);
  NumberedLog(const NumberedLog&) = delete;
  NumberedLog& operator=(const NumberedLog&) = delete;

  // Appends one numbered line (text as given, Shift-JIS). Returns false when
  // the file could not be written.
  bool Write(std::string_view text);
  // Lines numbered so far in this run.
  int32_t LineCount() const;
  const std::filesystem::path& File() const { return file_; }

  // The line for counter n: "debug#00001 ... text".
  static std::string FormatLine(int32_t n, std::string_view text);

 private:
  const std::filesystem::path file_;
  mutable std::mutex lock_;  // guards the two below and the file
  int32_t count_ = 0;
  bool failure_reported_ = false;
};

// The one log of that file name beside the executable, made on first use and
// shared by every component that writes to it (so they share its counter).
// Later calls return the same log until the program folder changes: a log in
// the new folder starts its own count.
NumberedLog& BesideExeLog(std::string_view file_name);

// "(Error Code(%x))": a failed call's result code in lower-case hexadecimal.
std::string ErrorCodeText(uint32_t code);

}  // namespace platform

// The numbered diagnostic logs beside the executable ("dsdebug.txt",
// "ddid.debug", "dddebug.txt", "AL32DEBUG.TXT"). Each line carries a counter
// from 1 for the run; the first line of a run rewrites the file, later lines
// append. A write that fails is reported once on stderr and never stops the game.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

class NumberedLog {
 public:
  enum class Form {
    kDebug,    // "debug#%.5d ... %s" (input, sound and display logs)
    kTexture,  // "#%03d...%s" (texture manager log)
  };

  // A log writing to `file` while switched on.
  NumberedLog(std::filesystem::path file, Form form, bool enabled = true);
  NumberedLog(const NumberedLog&) = delete;
  NumberedLog& operator=(const NumberedLog&) = delete;

  // Appends one numbered line (text as given, Shift-JIS). Returns false when
  // the log is off or the file could not be written.
  bool Write(std::string_view text);
  // Turns writing on or off; lines are neither numbered nor written while off.
  void SetEnabled(bool enabled) { enabled_.store(enabled); }
  // Lines numbered so far in this run.
  int32_t LineCount() const;
  const std::filesystem::path& File() const { return file_; }

  // The line for counter n: "debug#00001 ... text" or "#001...text".
  static std::string FormatLine(Form form, int32_t n, std::string_view text);

 private:
  const std::filesystem::path file_;
  const Form form_;
  std::atomic<bool> enabled_;
  mutable std::mutex lock_;  // guards the two below and the file
  int32_t count_ = 0;
  bool failure_reported_ = false;
};

// The one log of that file name beside the executable, made on first use and
// shared by every component that writes to it (so they share its counter).
// Later calls return the same log whatever form they pass, until the program
// folder changes: a log in the new folder starts its own count.
NumberedLog& BesideExeLog(std::string_view file_name, NumberedLog::Form form);

// "(Error Code(%x))": a failed call's result code in lower-case hexadecimal.
std::string ErrorCodeText(uint32_t code);

}  // namespace platform

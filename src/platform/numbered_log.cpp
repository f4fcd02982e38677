#include "platform/numbered_log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "platform/paths.h"

namespace platform {

NumberedLog::NumberedLog(std::filesystem::path file) : file_(std::move(file)) {}

std::string NumberedLog::FormatLine(int32_t n, std::string_view text) {
  char head[32];
  std::snprintf(head, sizeof(head), "debug#%.5d ... ", static_cast<int>(n));
  std::string line(head);
  line.append(text);
  return line;
}

bool NumberedLog::Write(std::string_view text) {
  const std::lock_guard<std::mutex> guard(lock_);
  ++count_;
  // The line ends the way the game's other text files do: CR LF.
  const std::string line = FormatLine(count_, text) + "\r\n";
  std::ofstream out(file_, std::ios::binary | (count_ == 1 ? std::ios::trunc : std::ios::app));
  if (out) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.flush();
  }
  if (!out) {
    if (!failure_reported_) {
      failure_reported_ = true;
      std::fprintf(stderr, "cannot write the log %s\n", file_.string().c_str());
    }
    return false;
  }
  return true;
}

int32_t NumberedLog::LineCount() const {
  const std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

NumberedLog& BesideExeLog(std::string_view file_name) {
  static std::mutex registry_lock;  // guards logs
  // Keyed by the full path: a run that moves the program folder (a second run
  // in one process) writes beside the new folder, with a counter of its own.
  static std::map<std::filesystem::path, std::unique_ptr<NumberedLog>> logs;
  const std::filesystem::path file = ProgramFolder() / file_name;
  const std::lock_guard<std::mutex> guard(registry_lock);
  auto found = logs.find(file);
  if (found == logs.end()) {
    found = logs.emplace(file, std::make_unique<NumberedLog>(file)).first;
  }
  return *found->second;
}

std::string ErrorCodeText(uint32_t code) {
  char text[40];
  std::snprintf(text, sizeof(text), "(Error Code(%x))", static_cast<unsigned>(code));
  return text;
}

}  // namespace platform

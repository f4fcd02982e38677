// A child of this test process found by its program name, for tests that stop and resume a
// program another helper started (a lobby that no longer answers).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qx::test {

// The first child process of this one whose program name is Name; -1 when none.
inline pid_t ChildNamed(std::string_view name) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid_text;
    std::string comm;
    char state = 0;
    pid_t parent = -1;
    if (!(stat >> pid_text >> comm >> state >> parent)) {
      continue;
    }
    if (parent == ::getpid() && comm == "(" + std::string(name) + ")") {
      return static_cast<pid_t>(std::stol(pid_text));
    }
  }
  return -1;
}

}  // namespace qx::test

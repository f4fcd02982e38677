// The check that stops a fuzz run: a broken promise is a finding like a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace qx::fuzz {

// Stops the run with a message.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) {
    Fail(what);
  }
}

}  // namespace qx::fuzz

// What a record page of the lobby and room windows shows: the value of each
// label in the windows' order (count, rates, averages; Shift-JIS texts).
#pragma once

#include <array>
#include <string>

namespace platform {

struct RecordPageValues {
  static constexpr int kLabels = 27;
  std::array<std::string, kLabels> values;  // Shift-JIS, label order (matches, wins, rate, ...)
  bool streak_shown = true;  // the longest-streak caption is shown (the whole record)
};

}  // namespace platform

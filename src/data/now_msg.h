// A message that, once typed out, stays 120 frames and then clears itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/gen_script.h"

namespace qx {

class TNowMsg : public TGenScript {
 public:
  static constexpr std::int32_t kHoldFrames = 120;

  // Reads lines of `source` (not owned).
  explicit TNowMsg(const std::vector<std::string>* source) : TGenScript(source) {}

  // Also Hold and Active := 0.
  void Reset() override;
  // Steps only while Active: types until finished, then holds, then resets.
  void Step() override;

  std::int32_t Hold = 0;    // frames the finished message still shows
  std::uint8_t Active = 0;  // 1 while the message runs
};

}  // namespace qx

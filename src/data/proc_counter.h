// The profiling counter: a set of stopwatches on the performance counter that
// time the frame step, the present and the texture loads. Lap keeps a running
// maximum and a 64-lap average per counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qx {

class TProcCounter {
 public:
  // One counter, reading the given clock (the system clock when none is given).
  explicit TProcCounter(platform::Clock* clock = nullptr);

  // Number of counters. Setting 0 is refused (false, Message() says why); any
  // other n resizes the counters and zeroes their averages and lap counts.
  int32_t CounterNum() const { return static_cast<int32_t>(start_.size()); }
  bool SetCounterNum(int32_t n);
  // The counter frequency is not 0.
  bool Available() const { return frequency_ != 0; }
  // The refusal text of the last SetCounterNum(0): "0は指定できません。" (Shift-JIS).
  const std::string& Message() const { return message_; }

  // Marks the start of counter i. An index outside the counters is ignored.
  void Start(int32_t i);
  // Adds the time since Start to counter i's sum and maximum; every 64th lap
  // publishes the average and starts a new 64-lap window.
  void Lap(int32_t i);
  // Clears sum, lap count and maximum of counter i and starts it.
  void Restart(int32_t i);
  // Stops counter i: its elapsed time replaces the lap sum (one slot serves both).
  void Stop(int32_t i);

  // Largest lap of the current window in microseconds, rounded; -1 for a bad index.
  int64_t MaxMicroseconds(int32_t i) const;
  // Time from Start to Stop in microseconds, rounded; -1 for a bad index.
  int64_t ElapsedMicroseconds(int32_t i) const;
  // Average lap of the last full 64-lap window, in ticks; -1 for a bad index.
  int64_t AverageTicks(int32_t i) const;
  // Laps counted in the current window; -1 for a bad index.
  int32_t LapCount(int32_t i) const;

 private:
  bool Valid(int32_t i) const { return i >= 0 && i < CounterNum(); }
  int64_t ToMicroseconds(int64_t ticks) const;

  platform::Clock& clock_;
  int64_t frequency_;
  std::vector<int64_t> start_;
  std::vector<int64_t> stop_;
  std::vector<int64_t> sum_;  // running lap sum, or the elapsed time after Stop
  std::vector<int64_t> average_;
  std::vector<int64_t> maximum_;
  std::vector<int32_t> count_;
  std::string message_;
};

}  // namespace qx

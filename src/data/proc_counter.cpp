/*
 * Keeps per-index stopwatch slots in parallel vectors sized by SetCounterNum, reads ticks from one
 * clock, and converts them to microseconds with that clock's frequency. Start stamps a slot. Lap
 * adds each interval to a window sum and maximum, and publishes an average once 64 laps accrue.
 * Stop overwrites the sum with a single elapsed span. Every accessor checks the index and returns
 * -1 when it is out of range.
 */
#include "data/proc_counter.h"

#include <algorithm>
#include <cmath>

namespace qx {
namespace {

// Laps per averaging window; the shift by 6 in Lap divides by exactly this value, so the two must
// change together.
constexpr int32_t kLapWindow = 64;

}  // namespace

TProcCounter::TProcCounter(platform::Clock* clock)
    : clock_(clock != nullptr ? *clock : platform::SystemClock()),
      frequency_(clock_.Frequency()),
      start_(1, 0),
      stop_(1, 0),
      sum_(1, 0),
      average_(1, 0),
      maximum_(1, 0),
      count_(1, 0) {}

bool TProcCounter::SetCounterNum(int32_t n) {
  if (n <= 0) {
    // "0は指定できません。" (0 cannot be given) in Shift-JIS.
    message_ = "0\x82\xcd\x8e\x77\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42";
    return false;
  }
  const auto size = static_cast<size_t>(n);
  start_.resize(size, 0);
  stop_.resize(size, 0);
  sum_.resize(size, 0);
  maximum_.resize(size, 0);
  // resize keeps the start, stop, sum and maximum of counters that survive, while assign zeroes
  // every average and lap count.
  average_.assign(size, 0);
  count_.assign(size, 0);
  return true;
}

void TProcCounter::Start(int32_t i) {
  if (Valid(i)) {
    start_[static_cast<size_t>(i)] = clock_.Now();
  }
}

void TProcCounter::Lap(int32_t i) {
  if (!Valid(i)) {
    return;
  }
  const auto k = static_cast<size_t>(i);
  stop_[k] = clock_.Now();
  const int64_t d = stop_[k] - start_[k];
  maximum_[k] = std::max(maximum_[k], d);
  sum_[k] += d;
  ++count_[k];
  if (count_[k] >= kLapWindow) {
    average_[k] = sum_[k] >> 6;
    sum_[k] = 0;
    count_[k] = 0;
    maximum_[k] = 0;
  }
}

void TProcCounter::Restart(int32_t i) {
  if (!Valid(i)) {
    return;
  }
  const auto k = static_cast<size_t>(i);
  sum_[k] = 0;
  count_[k] = 0;
  maximum_[k] = 0;
  start_[k] = clock_.Now();
}

void TProcCounter::Stop(int32_t i) {
  if (!Valid(i)) {
    return;
  }
  const auto k = static_cast<size_t>(i);
  stop_[k] = clock_.Now();
  sum_[k] = stop_[k] - start_[k];
}

int64_t TProcCounter::ToMicroseconds(int64_t ticks) const {
  if (frequency_ == 0) {
    return 0;
  }
  // Divides before scaling, in long double: 3,000 ticks at 10,000,000 Hz is 0.0003 s, and times
  // 1,000,000 that rounds to 300 microseconds.
  return std::llround(static_cast<long double>(ticks) / static_cast<long double>(frequency_) *
                      1000000.0L);
}

int64_t TProcCounter::MaxMicroseconds(int32_t i) const {
  return Valid(i) ? ToMicroseconds(maximum_[static_cast<size_t>(i)]) : -1;
}

int64_t TProcCounter::ElapsedMicroseconds(int32_t i) const {
  return Valid(i) ? ToMicroseconds(sum_[static_cast<size_t>(i)]) : -1;
}

int64_t TProcCounter::AverageTicks(int32_t i) const {
  return Valid(i) ? average_[static_cast<size_t>(i)] : -1;
}

int32_t TProcCounter::LapCount(int32_t i) const {
  return Valid(i) ? count_[static_cast<size_t>(i)] : -1;
}

}  // namespace qx

#include "platform/clock.h"

#include <thread>

namespace platform {

int64_t SteadyClock::Now() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t SteadyClock::Frequency() const {
  return 1'000'000'000;
}

void SteadyClock::Sleep(std::chrono::microseconds duration) {
  std::this_thread::sleep_for(duration);
}

void SteadyClock::Yield() {
  std::this_thread::yield();
}

ManualClock::ManualClock(int64_t frequency, int64_t start)
    : frequency_(frequency > 0 ? frequency : 1), now_(start) {}

int64_t ManualClock::Now() const {
  return now_.load();
}

int64_t ManualClock::Frequency() const {
  return frequency_;
}

void ManualClock::Sleep(std::chrono::microseconds duration) {
  sleeps_.fetch_add(1);
  // Round up so that a sleep always moves time forward.
  const int64_t ticks = (duration.count() * frequency_ + 999'999) / 1'000'000;
  Advance(ticks > 0 ? ticks : 1);
}

void ManualClock::Yield() {}

void ManualClock::Advance(int64_t ticks) {
  if (ticks > 0) {
    now_.fetch_add(ticks);
  }
}

void ManualClock::Set(int64_t ticks) {
  now_.store(ticks);
}

int64_t ManualClock::SleepCount() const {
  return sleeps_.load();
}

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform

#include "platform/clock.h"

#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <thread>

#include "platform/file_io.h"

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

void SteadyClock::WaitPast(int64_t deadline) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  // The kernel may wake a sleeper up to its timer slack late (50 us unless
  // told): a waiting thread asks for none, once.
  thread_local const bool slack_cut = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  static_cast<void>(slack_cut);
  const int64_t wake = deadline - std::chrono::nanoseconds(kWakeEarly).count();
  if (Now() < wake) {
    // The steady clock is CLOCK_MONOTONIC: sleep to an absolute time on it,
    // so a late wake-up never moves the next deadline.
    const timespec at{static_cast<time_t>(wake / kNsPerSecond),
                      static_cast<long>(wake % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  while (Now() <= deadline) {
  }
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

void ManualClock::WaitPast(int64_t deadline) {
  int64_t now = now_.load();
  while (now <= deadline && !now_.compare_exchange_weak(now, deadline + 1)) {
  }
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

int64_t NowMs(const Clock& clock) {
  constexpr int64_t kMsPerSecond = 1000;
  return clock.Now() / std::max<int64_t>(1, clock.Frequency() / kMsPerSecond);
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double SecondsSinceProcessStart() {
  constexpr double kUnknown = -1;
  constexpr size_t kStatBytes = 4096;  // a stat line is a few hundred bytes
  // The start time is field 22; fields from the state (3) on follow the
  // command name's last ')', which may itself hold spaces and parentheses.
  constexpr int kStartTimeAfterName = 22 - 3;
  const FileBytes stat = ReadFile("/proc/self/stat", kStatBytes, SizeRule::kPrefix);
  const std::string_view line(reinterpret_cast<const char*>(stat.bytes.data()), stat.bytes.size());
  size_t at = line.rfind(')');
  if (!stat.ok() || at == std::string_view::npos) {
    return kUnknown;
  }
  for (int field = 0; field < kStartTimeAfterName + 1 && at != std::string_view::npos; ++field) {
    at = line.find(' ', at + 1);
  }
  uint64_t ticks = 0;
  const char* const end = line.data() + line.size();
  if (at == std::string_view::npos ||
      std::from_chars(line.data() + at + 1, end, ticks).ec != std::errc()) {
    return kUnknown;
  }
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
    return kUnknown;
  }
  // Both count from the boot, the time asleep included.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
         static_cast<double>(ticks) / static_cast<double>(ticks_per_second);
}

}  // namespace platform

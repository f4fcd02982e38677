// The performance counter. Frame pacing and profiling read time through Clock,
// so tests drive a ManualClock instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Current counter value in ticks; never decreases.
  virtual int64_t Now() const = 0;
  // Ticks per second; never 0 for a working clock.
  virtual int64_t Frequency() const = 0;
  // Waits about the given time (a manual clock advances itself instead).
  virtual void Sleep(std::chrono::microseconds duration) = 0;
  // Returns once Now() is past `deadline` (at once when it already is). A
  // manual clock moves itself there, so a wait on it never hangs.
  virtual void WaitPast(int64_t deadline) = 0;
  // Lets other threads run (sleep 0).
  virtual void Yield() = 0;
};

// std::chrono::steady_clock (CLOCK_MONOTONIC) in nanoseconds.
class SteadyClock final : public Clock {
 public:
  int64_t Now() const override;
  int64_t Frequency() const override;
  void Sleep(std::chrono::microseconds duration) override;
  // Sleeps to an absolute time kWakeEarly before the deadline, then polls
  // the counter for the rest: the wake-up's own lateness stays off the
  // schedule, at the cost of that much spinning.
  void WaitPast(int64_t deadline) override;
  void Yield() override;

  // How early the sleep ends: above the usual wake-up lateness of a quiet
  // machine without timer slack (about 10 to 60 us, measured by the frame
  // pacing benchmark), and the least of the 100 to 250 us that a frame may
  // spend spinning.
  static constexpr std::chrono::microseconds kWakeEarly{100};
};

// A clock that moves only when told to; Sleep advances it by the time asked.
// Safe to read from any thread.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t frequency = 1'000'000, int64_t start = 0);
  int64_t Now() const override;
  int64_t Frequency() const override;
  void Sleep(std::chrono::microseconds duration) override;
  // Sets the counter just past the deadline (or leaves it when it is past).
  void WaitPast(int64_t deadline) override;
  void Yield() override;
  // Moves the counter forward by ticks (never backward).
  void Advance(int64_t ticks);
  // Sets the counter.
  void Set(int64_t ticks);
  // Number of Sleep calls so far.
  int64_t SleepCount() const;

 private:
  const int64_t frequency_;
  std::atomic<int64_t> now_;
  std::atomic<int64_t> sleeps_{0};
};

// The process-wide steady clock.
Clock& SystemClock();

// The clock's reading in whole milliseconds, for deadlines kept in milliseconds.
int64_t NowMs(const Clock& clock);

// Sleeps ms milliseconds on the calling thread (the 1 ms step of frame pacing).
void SleepMs(int ms);

// Seconds from this process's start to now. The kernel keeps the start (the
// fork before the program's exec) in whole clock ticks of 10 ms, cut down, so
// the figure is up to one tick long; negative when /proc cannot tell.
double SecondsSinceProcessStart();

}  // namespace platform

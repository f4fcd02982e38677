// The round-trip measurement before a match: the host pings one member five
// times, takes the echoes that come back as round trips, and ends the series
// with their average, which the member answers. This class keeps the series'
// state and does its arithmetic; the key-send thread, which owns it, sends the
// messages it asks for and calls it under the thread's lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace qx {

class TRoundTrip {
 public:
  static constexpr int kPings = 5;
  static constexpr int kPingGapMs = 20;
  static constexpr int kLastPingWaitMs = 200;
  static constexpr int64_t kNoEchoRttMs = 999;  // the average when no echo came back
  static constexpr int64_t kMaxRttMs = 65535;
  // A series' end whose answer has not come for this many calls of EndToResend goes again.
  static constexpr int32_t kEndResendCalls = 120;

  // The round trips of the last series, ms.
  struct TStats {
    int64_t Avg = 0;  // the average (host), or as the host reported it (member)
    int64_t Max = 0;
    int64_t Min = 0;
    int64_t Count = 0;  // echoes taken
  };

  // Host: the member the next series pings.
  void Aim(uint32_t slot);
  // Host: the series begins; every ping of it is stamped at or after `first_stamp`. The target.
  uint32_t BeginSeries(uint64_t first_stamp);
  // The pause after the ping with `left` pings still to go (counting this one).
  static std::chrono::milliseconds PauseAfterPing(int left);
  // Host: an echo of a ping from `sender`, stamped `stamp` and received at `now`, taken as a
  // round trip when it answers a ping of the running series to its target.
  void TakeEcho(uint32_t sender, uint64_t stamp, int64_t now, int64_t frequency);
  // Host: the series ends with the average of its echoes (kNoEchoRttMs with none), and its
  // target's answer is awaited; none when the series was reset meanwhile.
  std::optional<int64_t> EndSeries();
  // Host: whether `sender` is the member whose answer to the end was awaited (it no longer is).
  bool TakeEndAnswer(uint32_t sender);
  // Host, once a frame: the member to send the series' end again when its answer has not come
  // for kEndResendCalls calls (a member that never got it would keep the room from starting).
  std::optional<uint32_t> EndToResend();

  // Member: a ping came; the member echoes until the series ends.
  void PingCame();
  // Member: the host's average came (kept, at most kMaxRttMs); the average to answer with.
  int64_t TakeHostAverage(uint64_t stamp);
  // Member: between a ping and the end of its series (frame records wait meanwhile).
  bool Echoing() const { return echoing_; }

  // Forgets the series and its samples; the last average stays (a resync after a reset still
  // waits half a round trip).
  void Reset();
  TStats Stats() const { return {avg_, max_, min_, count_}; }
  int64_t Average() const { return avg_; }

 private:
  // The round trip of an echo stamped `stamp` and received at `now`, in ms (at most
  // kMaxRttMs); none for a stamp from the future or older than this series.
  std::optional<int64_t> EchoRttMs(uint64_t stamp, int64_t now, int64_t frequency) const;

  bool echoing_ = false;         // member: between a ping and the end of its series
  bool series_running_ = false;  // host: pings out, samples taken
  uint32_t target_ = 0;
  std::optional<uint32_t> awaiting_end_from_;  // host: the member whose answer ends the series
  uint64_t series_first_stamp_ = 0;            // host: the clock when this series began
  int32_t end_unanswered_ = 0;                 // host: calls since the end went or went again
  int64_t sum_ = 0;
  int64_t count_ = 0;
  int64_t min_ = kMaxRttMs;
  int64_t max_ = 0;
  int64_t avg_ = 0;
};

}  // namespace qx

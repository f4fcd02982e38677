#include "online/transport/round_trip.h"

#include <algorithm>

namespace qx {

void TRoundTrip::Aim(uint32_t slot) {
  target_ = slot;
}

uint32_t TRoundTrip::BeginSeries(uint64_t first_stamp) {
  series_running_ = true;
  series_first_stamp_ = first_stamp;
  return target_;
}

std::chrono::milliseconds TRoundTrip::PauseAfterPing(int left) {
  // The last echo gets longer to come back before the series ends.
  return std::chrono::milliseconds(left == 1 ? kLastPingWaitMs : kPingGapMs);
}

void TRoundTrip::TakeEcho(uint32_t sender, uint64_t stamp, int64_t now, int64_t frequency) {
  if (!series_running_ || sender != target_ || frequency <= 0) {
    return;
  }
  const std::optional<int64_t> rtt = EchoRttMs(stamp, now, frequency);
  if (!rtt) {
    return;  // an echo of no ping of this series: lost
  }
  sum_ += *rtt;
  max_ = std::max(max_, *rtt);
  min_ = std::min(min_, *rtt);
  ++count_;
}

std::optional<int64_t> TRoundTrip::EchoRttMs(uint64_t stamp, int64_t now, int64_t frequency) const {
  // The stamp is the member's word: only one between this series' first ping and now is an
  // echo of ours, and then the difference is small and positive, so nothing can overflow.
  if (now < 0 || stamp < series_first_stamp_ || stamp > static_cast<uint64_t>(now)) {
    return std::nullopt;
  }
  constexpr uint64_t kMsPerSecond = 1000;
  const uint64_t ticks = static_cast<uint64_t>(now) - stamp;
  const auto freq = static_cast<uint64_t>(frequency);
  const uint64_t whole_seconds = ticks / freq;
  if (whole_seconds > static_cast<uint64_t>(kMaxRttMs) / kMsPerSecond) {
    return kMaxRttMs;
  }
  const uint64_t ms = whole_seconds * kMsPerSecond + ticks % freq * kMsPerSecond / freq;
  return static_cast<int64_t>(std::min<uint64_t>(ms, kMaxRttMs));
}

std::optional<int64_t> TRoundTrip::EndSeries() {
  if (!series_running_) {
    return std::nullopt;  // reset meanwhile
  }
  series_running_ = false;
  avg_ = count_ > 0 ? sum_ / count_ : kNoEchoRttMs;
  awaiting_end_from_ = target_;
  target_ = 0;
  return avg_;
}

bool TRoundTrip::TakeEndAnswer(uint32_t sender) {
  if (awaiting_end_from_ != sender) {
    return false;
  }
  awaiting_end_from_.reset();
  return true;
}

std::optional<uint32_t> TRoundTrip::EndToResend() {
  if (!awaiting_end_from_) {
    end_unanswered_ = 0;
    return std::nullopt;
  }
  if (++end_unanswered_ < kEndResendCalls) {
    return std::nullopt;
  }
  end_unanswered_ = 0;
  return awaiting_end_from_;
}

void TRoundTrip::PingCame() {
  echoing_ = true;
}

int64_t TRoundTrip::TakeHostAverage(uint64_t stamp) {
  // Answered whatever came before: a member whose pings were all lost still ends the series.
  avg_ = static_cast<int64_t>(std::min<uint64_t>(stamp, kMaxRttMs));
  echoing_ = false;
  return avg_;
}

void TRoundTrip::Reset() {
  echoing_ = false;
  series_running_ = false;
  awaiting_end_from_.reset();
  sum_ = 0;
  count_ = 0;
  min_ = kMaxRttMs;
  max_ = 0;
  target_ = 0;
}

}  // namespace qx

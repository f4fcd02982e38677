/*
 * Times waits on the injected clock. Pass starts a new wait for a new what and counts passes of
 * the same what, and Restart ends the wait.
 */
#include "online/session/hold_guard.h"

#include "platform/clock.h"
#include "platform/text_codec.h"

namespace qx {

THoldGuard::THoldGuard(const platform::Clock& clock, TLockStepLimits limits)
    : clock_(clock), limits_(limits) {}

void THoldGuard::Restart() {
  waiting_ = false;
  passes_ = 0;
}

THoldPass THoldGuard::Pass(int64_t what) {
  const int64_t now = platform::NowMs(clock_);
  if (!waiting_ || what != what_) {
    waiting_ = true;
    what_ = what;
    since_ms_ = now;
    passes_ = 0;
  }
  ++passes_;
  THoldPass pass;
  pass.Passes = passes_;
  pass.HeldMs = now - since_ms_;
  // The limit is passed only strictly beyond the sum: with the defaults of 15000 + 5000, a wait of
  // 20000 ms is still within it and 20001 ms is past it.
  pass.PastLimit = pass.HeldMs > limits_.SilenceMs + limits_.HoldMarginMs;
  return pass;
}

std::string WaitGivenUpLine(std::string_view utf8_what, int32_t member, int64_t held_ms) {
  return platform::Utf8ToCp932(utf8_what) + std::to_string(member) +
         platform::Utf8ToCp932(" 待ち時間 ") + std::to_string(held_ms) +
         platform::Utf8ToCp932(" ミリ秒");
}

}  // namespace qx

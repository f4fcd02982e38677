// How long the room has waited for a member on one thing (a frame it cannot step, a
// newcomer it cannot start), and whether that wait passed the room's limit. The
// waits are read on an injected clock, so a test drives them without waiting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Clock;
}

namespace qx {

// How long a room waits for a member before it gives the wait up.
struct TLockStepLimits {
  // While the exchange runs, a member not heard from for this long (any message at all) is a
  // lost connection: the host judges each guest, a guest the host.
  int64_t SilenceMs = 15'000;
  // A frame held for a member's input this much longer than the silence limit ends the room
  // too: the member is heard from, but the input never comes.
  int64_t HoldMarginMs = 5'000;
};

// One pass of a wait, as the guard saw it.
struct THoldPass {
  int64_t Passes = 0;      // passes of this wait so far, this one included
  int64_t HeldMs = 0;      // milliseconds since its first pass
  bool PastLimit = false;  // longer than the silence limit and the margin
};

class THoldGuard {
 public:
  THoldGuard(const platform::Clock& clock, TLockStepLimits limits);

  // Nothing is waited for now (a frame was stepped, an exchange began): the next pass starts a
  // new wait.
  void Restart();
  // One more pass spent waiting on `what` (a frame number, a member's slot); a `what` other than
  // the last pass's starts a new wait.
  THoldPass Pass(int64_t what);

 private:
  const platform::Clock& clock_;
  const TLockStepLimits limits_;
  bool waiting_ = false;
  int64_t what_ = 0;
  int64_t since_ms_ = 0;
  int64_t passes_ = 0;
};

// The room log's line (Shift-JIS) of a wait for `member` given up after `held_ms`: the UTF-8
// text that says what was waited for, the member's slot, and the time waited.
std::string WaitGivenUpLine(std::string_view utf8_what, int32_t member, int64_t held_ms);

}  // namespace qx

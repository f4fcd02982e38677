/*
 * Finds the lowest other member whose input is still missing for either the played frame or the
 * step-ahead frame.
 */
#include "online/session/input_hold.h"

#include "app/net/lock_step_glue_api.h"
#include "data/exchange_members.h"
#include "data/input_ring.h"

namespace qx {

int32_t MemberHeldFor(const TInputRing& inputs, const TExchangeMembers& members, int32_t own,
                      int32_t frame, int32_t delay) {
  // At frame 50 with a delay of 4, the frame plays the inputs entered at frame 46.
  const int32_t played = frame - delay;
  const int32_t ahead = frame - StepAheadLimit(delay);
  for (int32_t m = 0; m < kMembers; ++m) {
    if (m != own && members.Has(m) && (!inputs.Has(m, played) || !inputs.Has(m, ahead))) {
      return m;
    }
  }
  return kNoMemberWaited;
}

}  // namespace qx

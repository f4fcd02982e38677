// The hold rule of a lock-step frame: which member's input a peer still lacks before it may
// step a frame. Two inputs of each other member in the running exchange must be in hand: the
// one the frame plays (entered an input delay earlier), and the one entered the step-ahead
// limit earlier, so that no peer runs further ahead of a member than that member's newest
// record, sent again while it waits, still answers.
#pragma once

#include <cstdint>

namespace qx {

class TExchangeMembers;
class TInputRing;

// The lowest member of `members` other than `own` whose input the step of `frame` at input
// delay `delay` may not go without, as `inputs` holds them; kNoMemberWaited when none.
int32_t MemberHeldFor(const TInputRing& inputs, const TExchangeMembers& members, int32_t own,
                      int32_t frame, int32_t delay);

}  // namespace qx

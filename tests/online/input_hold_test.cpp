// The hold rule of a lock-step frame: at the input delay every room plays with, a table of the
// inputs a peer holds and whom it waits for; and, at every input delay, what the rule
// guarantees: no peer runs so far ahead that a member it left behind cannot go on from the
// newest record that peer sends again while it waits.
#include "online/session/input_hold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/net/lock_step_glue_api.h"
#include "data/exchange_members.h"
#include "data/input_ring.h"
#include "sound_input/gen_di.h"

namespace qx {
namespace {

constexpr int32_t kOwn = 0;
constexpr int32_t kGuest = 1;
constexpr int32_t kSecondGuest = 2;
constexpr int32_t kThirdGuest = 3;

// The frame about to be stepped, well into a match, and the frame whose inputs it plays.
constexpr int32_t kFrame = 100;
constexpr int32_t kLoop = kFrame - 1;  // the frame counter as it stands before the step
constexpr int32_t kPlayed = kFrame - kUsedDelay;
// The newest record whose oldest input is of the frame played, and the first one past it.
constexpr int32_t kLastCarryingPlayed = kPlayed + kRcvInputCount - 1;
constexpr int32_t kFirstPastPlayed = kLastCarryingPlayed + 1;

// A record of `frame`: the hold asks which frames' inputs are in, never what they press.
TRcvDtRec RecordOf(int32_t frame) {
  TRcvDtRec rec{};
  rec.Frame = static_cast<uint32_t>(frame);
  return rec;
}

// The room's answer, for TExchangeMembers::Start, of a room holding exactly `members`.
auto RoomOf(std::vector<int32_t> members) {
  return [members](int32_t m) {
    return std::find(members.begin(), members.end(), m) != members.end();
  };
}

struct TRecordOf {
  int32_t Member;
  int32_t Frame;
};

struct TCase {
  const char* What;
  std::vector<TRecordOf> Records;  // the records the peer holds, each put into its ring
  bool ThirdInExchange;            // the third guest plays the match (else it came during it)
  int32_t Frame;                   // the frame about to be stepped
  int32_t Expect;                  // the member waited for
};

std::vector<TCase> Cases() {
  // The own member and the first two guests play; the third guest only where a case says so.
  const std::vector<TRecordOf> both_in = {{kGuest, kPlayed + 1}, {kSecondGuest, kPlayed + 1}};
  return {
      {"nothing of a member yet", {{kSecondGuest, kFrame}}, false, kFrame, kGuest},
      {"a member's record of the frame played, no later",
       {{kGuest, kPlayed}, {kSecondGuest, kFrame}},
       false,
       kFrame,
       kGuest},
      {"a member's record one frame past the frame played", both_in, false, kFrame,
       kNoMemberWaited},
      {"only a record whose 15 inputs begin one frame past the frame played",
       {{kGuest, kFirstPastPlayed}, {kSecondGuest, kFrame}},
       false,
       kFrame,
       kGuest},
      {"only the newest record whose 15 inputs still reach the frame played",
       {{kGuest, kLastCarryingPlayed}, {kSecondGuest, kFrame}},
       false,
       kFrame,
       kNoMemberWaited},
      {"a record past the frame played beside an older one that carries it",
       {{kGuest, kFirstPastPlayed}, {kGuest, kPlayed}, {kSecondGuest, kFrame}},
       false,
       kFrame,
       kNoMemberWaited},
      {"the lowest of two members missing", {}, false, kFrame, kGuest},
      {"a member that came during the match is not waited for", both_in, false, kFrame,
       kNoMemberWaited},
      {"a member of the match is, once it is one", both_in, true, kFrame, kThirdGuest},
      {"the first frames play and run ahead on the inputs before the match",
       {},
       false,
       StepAheadLimit(kUsedDelay),
       kNoMemberWaited},
      {"the next one asks for the first input of the match",
       {},
       false,
       StepAheadLimit(kUsedDelay) + 1,
       kGuest},
  };
}

TEST(InputHold, AtTheUsedDelayAPeerWaitsForTheInputItPlaysAndForOneWithinTheAheadLimit) {
  // The record past the frame played is one the receiver still takes from a member.
  ASSERT_LE(kFirstPastPlayed - kLoop, MostFramesAhead(kUsedDelay));
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.What);
    TInputRing inputs;
    for (const TRecordOf& r : c.Records) {
      inputs.Put(r.Member, RecordOf(r.Frame));
    }
    TExchangeMembers in;
    in.Start(c.ThirdInExchange ? RoomOf({kOwn, kGuest, kSecondGuest, kThirdGuest})
                               : RoomOf({kOwn, kGuest, kSecondGuest}));
    EXPECT_EQ(MemberHeldFor(inputs, in, kOwn, c.Frame, kUsedDelay), c.Expect);
  }
}

TEST(InputHold, APeerNeverWaitsForItself) {
  const TInputRing nothing;
  TExchangeMembers in;
  in.Start(RoomOf({kOwn}));
  EXPECT_EQ(MemberHeldFor(nothing, in, kOwn, kFrame, kUsedDelay), kNoMemberWaited);
}

// A member M stands at frame `slow`, and this peer P holds every input M entered up to it. P
// steps as far as the rule lets it; then every record P sent between is lost but the newest,
// which P sends again while it waits. M, holding nothing else of P, must be able to step on.
// Each input delay a sync start may carry, at the start of a match and well into one.
TEST(InputHold, NoPeerStepsBeyondWhatItsNewestRecordStillCarriesForTheSlowestMember) {
  constexpr int32_t kPeer = kOwn;
  constexpr int32_t kSlow = kGuest;
  constexpr int32_t kStepBound = 2 * TInputRing::kFrames;  // far beyond any limit
  TExchangeMembers in;
  in.Start(RoomOf({kPeer, kSlow}));
  for (int32_t delay = kMinInputDelay; delay <= TGenDI::kMaxInputDelay; ++delay) {
    for (const int32_t slow : {0, 1, kFrame}) {
      const std::string what =
          "delay " + std::to_string(delay) + ", slow member at frame " + std::to_string(slow);
      TInputRing at_peer;
      for (int32_t f = 1; f <= slow; ++f) {
        at_peer.Put(kSlow, RecordOf(f));
      }
      int32_t loop = slow;
      while (loop < slow + kStepBound &&
             MemberHeldFor(at_peer, in, kPeer, loop + 1, delay) == kNoMemberWaited) {
        ++loop;
      }
      EXPECT_GT(loop, slow) << what << ": the peer never stepped past a member level with it";
      EXPECT_LT(loop, slow + kStepBound) << what << ": the peer never waited";
      TInputRing at_slow;
      at_slow.Put(kPeer, RecordOf(loop));
      EXPECT_EQ(MemberHeldFor(at_slow, in, kSlow, slow + 1, delay), kNoMemberWaited)
          << what << ": the peer stepped to " << loop;
    }
  }
}

}  // namespace
}  // namespace qx

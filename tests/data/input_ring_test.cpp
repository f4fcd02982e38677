// The lock-step input ring: what it holds for each member and frame after records are put into
// it and one ring is merged into another, as a table of record sequences and the answers of Has
// and At that follow.
#include "data/input_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qx {
namespace {

// Packed inputs as a key record carries them: directions in the high four bits, buttons 1 to
// 4 in the low four.
constexpr uint8_t kUp = 0x10;
constexpr uint8_t kDown = 0x20;
constexpr uint8_t kRight = 0x80;
constexpr uint8_t kButton1 = 0x01;
constexpr uint8_t kButton2 = 0x02;

constexpr int32_t kMember = 1;
constexpr int32_t kOtherMember = 2;
constexpr int32_t kNoSuchMember = kMembers;
constexpr int32_t kNegativeMember = -1;

// A record frame well into a match, and the frames around it.
constexpr int32_t kFrame = 40;
constexpr int32_t kOldestCarried = kFrame - (kRcvInputCount - 1);
constexpr int32_t kOneRingLater = kFrame + TInputRing::kFrames;  // the same place in the ring
constexpr int32_t kNearStart = 5;                                // fewer than 15 frames played

// A distinct input for each of a record's 15 places: buttons 1 to 4 in every combination but
// none, place k holding combination k + 1.
uint8_t DistinctInput(int32_t k) {
  return static_cast<uint8_t>(k + 1);
}

TRcvDtRec DistinctRecord(int32_t frame) {
  TRcvDtRec rec{};
  rec.Frame = static_cast<uint32_t>(frame);
  for (int32_t k = 0; k < kRcvInputCount; ++k) {
    rec.Inputs[k] = DistinctInput(k);
  }
  return rec;
}

// A record of `frame` whose every input is `input`.
TRcvDtRec SameRecord(int32_t frame, uint8_t input) {
  TRcvDtRec rec{};
  rec.Frame = static_cast<uint32_t>(frame);
  for (uint8_t& in : rec.Inputs) {
    in = input;
  }
  return rec;
}

struct TPut {
  int32_t Member;
  TRcvDtRec Rec;
};

// What the ring answers for one member and frame.
struct TLook {
  int32_t Member;
  int32_t Frame;
  bool Has;
  uint8_t At;  // the input At gives (neutral when Has is false)
};

struct TCase {
  const char* What;
  std::vector<TPut> Used;      // records put into the ring the frame reads
  std::vector<TPut> Received;  // records put into a second ring, merged into the first after
  std::vector<TLook> Looks;
};

TLook Known(int32_t member, int32_t frame, uint8_t input) {
  return {member, frame, true, input};
}

TLook Unknown(int32_t member, int32_t frame) {
  return {member, frame, false, TInputRing::kNeutral};
}

TLook BeforeTheMatch(int32_t member, int32_t frame) {
  return {member, frame, true, TInputRing::kNeutral};
}

// Every input of a record of kFrame, on the frame it was entered, and nothing past either end.
std::vector<TLook> AllOfADistinctRecord(int32_t member) {
  std::vector<TLook> looks;
  for (int32_t k = 0; k < kRcvInputCount; ++k) {
    looks.push_back(Known(member, kFrame - k, DistinctInput(k)));
  }
  looks.push_back(Unknown(member, kOldestCarried - 1));
  looks.push_back(Unknown(member, kFrame + 1));
  return looks;
}

std::vector<TCase> Cases() {
  return {
      {"an empty ring knows only the frames before the match",
       {},
       {},
       {BeforeTheMatch(kMember, 0), BeforeTheMatch(kMember, -kFrame), Unknown(kMember, 1),
        Unknown(kMember, kFrame)}},
      {"a record gives all 15 of its inputs, each on the frame it was entered",
       {{kMember, DistinctRecord(kFrame)}},
       {},
       AllOfADistinctRecord(kMember)},
      {"a merged record gives all 15 of its inputs the same way",
       {},
       {{kMember, DistinctRecord(kFrame)}},
       AllOfADistinctRecord(kMember)},
      {"a record near the start gives the frames from 1 on, and the frames before stay neutral",
       {{kMember, DistinctRecord(kNearStart)}},
       {},
       {Known(kMember, kNearStart, DistinctInput(0)), Known(kMember, 1, DistinctInput(4)),
        BeforeTheMatch(kMember, 0), BeforeTheMatch(kMember, kNearStart - kRcvInputCount + 1)}},
      {"the first record of a frame is kept against a newer one",
       {{kMember, SameRecord(kFrame, kUp)}, {kMember, SameRecord(kFrame + 2, kDown)}},
       {},
       {Known(kMember, kFrame, kUp), Known(kMember, kFrame + 1, kDown),
        Known(kMember, kFrame + 2, kDown)}},
      {"the first record of a frame is kept against an older one",
       {{kMember, SameRecord(kFrame + 2, kDown)}, {kMember, SameRecord(kFrame, kUp)}},
       {},
       {Known(kMember, kFrame, kDown), Known(kMember, kFrame + 2, kDown),
        Known(kMember, kOldestCarried, kUp)}},
      {"a merge keeps the input a frame was first given",
       {{kMember, SameRecord(kFrame, kUp)}},
       {{kMember, SameRecord(kFrame + 2, kDown)}},
       {Known(kMember, kFrame, kUp), Known(kMember, kFrame + 1, kDown)}},
      {"a merge brings every frame the other ring holds and this one does not",
       {{kMember, SameRecord(kFrame, kUp)}},
       {{kMember, SameRecord(kFrame - kRcvInputCount, kRight)},
        {kOtherMember, SameRecord(kFrame, kButton2)}},
       {Known(kMember, kFrame, kUp), Known(kMember, kOldestCarried - 1, kRight),
        Known(kMember, kFrame - 2 * kRcvInputCount + 1, kRight),
        Known(kOtherMember, kFrame, kButton2)}},
      {"each member's inputs stay its own",
       {{kOtherMember, SameRecord(kFrame, kButton1)}},
       {},
       {Known(kOtherMember, kFrame, kButton1), Unknown(kMember, kFrame)}},
      {"a frame a ring's length later takes the place, and the older frame is gone",
       {{kMember, SameRecord(kFrame, kUp)}, {kMember, SameRecord(kOneRingLater, kButton1)}},
       {},
       {Known(kMember, kOneRingLater, kButton1), Unknown(kMember, kFrame),
        Unknown(kMember, kOldestCarried)}},
      {"a late record a ring's length behind never takes the place of a newer frame",
       {{kMember, SameRecord(kOneRingLater, kButton1)}, {kMember, SameRecord(kFrame, kUp)}},
       {},
       {Known(kMember, kOneRingLater, kButton1), Unknown(kMember, kFrame)}},
      {"a merge brings a frame a ring's length later into the place",
       {{kMember, SameRecord(kFrame, kUp)}},
       {{kMember, SameRecord(kOneRingLater, kButton1)}},
       {Known(kMember, kOneRingLater, kButton1), Unknown(kMember, kFrame)}},
      {"a frame beyond the newest record is not known, nor one a ring's length past it",
       {{kMember, SameRecord(kFrame, kUp)}},
       {},
       {Unknown(kMember, kFrame + 1), Unknown(kMember, kFrame + TInputRing::kFrames - 1),
        Unknown(kMember, kOneRingLater)}},
      {"members outside the room are ignored",
       {{kNoSuchMember, SameRecord(kFrame, kUp)}, {kNegativeMember, SameRecord(kFrame, kUp)}},
       {},
       {Unknown(kNoSuchMember, kFrame), Unknown(kNegativeMember, kFrame),
        BeforeTheMatch(kNoSuchMember, 0), Unknown(kMember, kFrame)}},
      {"a record at the far end of the counter gives nothing before the match",
       {{kMember, SameRecord(std::numeric_limits<int32_t>::min(), kUp)}},
       {},
       {Unknown(kMember, 1), BeforeTheMatch(kMember, 0)}},
  };
}

TEST(TInputRing, HoldsEachMembersInputsAsTheRecordsPutAndMergedGiveThem) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.What);
    TInputRing used;
    TInputRing received;
    for (const TPut& put : c.Used) {
      used.Put(put.Member, put.Rec);
    }
    for (const TPut& put : c.Received) {
      received.Put(put.Member, put.Rec);
    }
    used.Merge(received);
    for (const TLook& look : c.Looks) {
      const std::string where =
          "member " + std::to_string(look.Member) + " frame " + std::to_string(look.Frame);
      EXPECT_EQ(used.Has(look.Member, look.Frame), look.Has) << where;
      EXPECT_EQ(used.At(look.Member, look.Frame), look.At) << where;
    }
  }
}

// A resynchronisation puts the records a snapshot carries as records of the frame both sides
// go on from, whatever frame they said.
TEST(TInputRing, ARecordPutAsAnotherFrameGivesItsInputsFromThatFrame) {
  TInputRing ring;
  ring.Put(kMember, DistinctRecord(kFrame), kOneRingLater);
  EXPECT_EQ(ring.At(kMember, kOneRingLater), DistinctInput(0));
  EXPECT_EQ(ring.At(kMember, kOneRingLater - 1), DistinctInput(1));
  EXPECT_FALSE(ring.Has(kMember, kFrame));
}

TEST(TInputRing, ClearForgetsEveryMember) {
  TInputRing ring;
  for (int32_t m = 0; m < kMembers; ++m) {
    ring.Put(m, SameRecord(kFrame, kUp));
  }
  ring.Clear();
  for (int32_t m = 0; m < kMembers; ++m) {
    EXPECT_FALSE(ring.Has(m, kFrame)) << m;
    EXPECT_TRUE(ring.Has(m, 0)) << m;
  }
}

}  // namespace
}  // namespace qx

// Which messages a peer takes, from whom, of what length: a table of forged
// and malformed messages, each refused with its reason, beside the ones taken.
#include "online/transport/peer_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "online/transport/net_msg.h"

namespace qx {
namespace {

// Slot 2 leaves room for a lower guest slot (1) and the host's slot (0) below it, and another
// guest (3) above it.
constexpr uint32_t kGuestSlot = 2;
constexpr uint32_t kOtherGuest = 3;
constexpr uint32_t kHostSlot = 0;
constexpr uint32_t kLowerGuest = 1;                                  // below kGuestSlot
constexpr uint32_t kPastLastSlot = static_cast<uint32_t>(kMembers);  // one past the last slot

// Builds a header followed by a zeroed payload of the given length. The Size word is passed apart
// from the payload so a case can set a Size that disagrees with the bytes actually sent.
std::vector<uint8_t> Msg(uint32_t kind, uint32_t sender, uint32_t payload, uint32_t size_word) {
  std::vector<uint8_t> m(kHeaderBytes + payload, 0);
  const TNetMsgHeader head{kind, sender, size_word};
  std::memcpy(m.data(), &head, sizeof(head));
  return m;
}
// Sets the Size word to the payload length, the usual shape for a well-formed message.
std::vector<uint8_t> Msg(uint32_t kind, uint32_t sender, uint32_t payload) {
  return Msg(kind, sender, payload, payload);
}
// The message is exactly sizeof(TNetCtrlMsg) bytes long, because Msg adds the header itself. Only
// the one-byte Op field is set; every other byte stays zero.
std::vector<uint8_t> Ctrl(uint32_t sender, uint8_t op) {
  std::vector<uint8_t> m = Msg(nmCtrl, sender, sizeof(TNetCtrlMsg) - kHeaderBytes);
  m[offsetof(TNetCtrlMsg, Op)] = op;
  return m;
}

// The third field is set only on the host's sources and the fourth only on the lobby's. Guests and
// strangers differ only in whether a slot is held.
const TPeerSource kGuestOnTcp{TNetPath::kTcp, kGuestSlot, false, false};
const TPeerSource kGuestOnUdp{TNetPath::kUdp, kGuestSlot, false, false};
const TPeerSource kStrangerOnUdp{TNetPath::kUdp, TPeerSource::kNoSlotHeld, false, false};
const TPeerSource kStrangerOnTcp{TNetPath::kTcp, TPeerSource::kNoSlotHeld, false, false};
const TPeerSource kLobbyOnUdp{TNetPath::kUdp, TPeerSource::kNoSlotHeld, false, true};
const TPeerSource kHostOnTcp{TNetPath::kTcp, TPeerSource::kNoSlotHeld, true, false};
const TPeerSource kHostOnUdp{TNetPath::kUdp, TPeerSource::kNoSlotHeld, true, false};
// These fields match kStrangerOnUdp; the second name only says what the case is testing.
const TPeerSource kNotHostOnUdp{TNetPath::kUdp, TPeerSource::kNoSlotHeld, false, false};

// Each payload is a whole message size less the header, since Msg adds the header again.
constexpr uint32_t kEntryPayload = sizeof(TNetEntryMsg) - kHeaderBytes;
constexpr uint32_t kMembersPayload = sizeof(TNetMembersMsg) - kHeaderBytes;
constexpr uint32_t kKeyPayload = kKeyMsgBytes - kHeaderBytes;
constexpr uint32_t kKeysPayload = kKeysMsgBytes - kHeaderBytes;
// The 100 extra bytes make the snapshot part non-empty. A message carrying only kSnapshotKeyBytes
// is refused as kWrongLength.
constexpr uint32_t kSnapshotPayload = kSnapshotKeyBytes + 100;
// One past the last known op, so the message fails on its field value (kBadField) rather than on
// its length.
constexpr uint8_t kBadOp = kLastOhSt + 1;

// One row holds the role that checks, the source the bytes came from, the bytes, and the expected
// refusal. kNone means the message is taken.
struct Case {
  const char* What;
  TNetRole Role;
  TPeerSource From;
  std::vector<uint8_t> Bytes;
  TPeerRefusal Expect;
  uint32_t Sender = 0;  // the sender handed on when taken
};

std::vector<Case> Cases() {
  constexpr auto kHost = TNetRole::kHost;
  constexpr auto kGuest = TNetRole::kGuest;
  using R = TPeerRefusal;
  // The join request is built by hand: it fills all of sizeof(TNetJoinMsg), header included, and
  // its Size word is 0.
  std::vector<uint8_t> join(sizeof(TNetJoinMsg), 0);
  const TNetMsgHeader join_head{nmJoin, kNoSender, 0};
  std::memcpy(join.data(), &join_head, sizeof(join_head));
  // The first seven rows are taken. Relayed chat and records keep the original writer's slot (3)
  // even though the host sent them. The lobby probe carries kNoSender but is handed on as the
  // host's slot. Every later row is refused with the reason named in its last field.
  return {
      {"key record from its member by UDP", kHost, kGuestOnUdp,
       Msg(nmKeyToHost, kGuestSlot, kKeyPayload), R::kNone, kGuestSlot},
      {"join request from anyone", kHost, kStrangerOnUdp, join, R::kNone, kNoSender},
      {"entry on a new connection", kHost, kStrangerOnTcp, Msg(nmEntry, kNoSender, kEntryPayload),
       R::kNone, kNoSender},
      {"chat relayed by the host keeps its writer", kGuest, kHostOnTcp,
       Msg(nmChatToHost, kOtherGuest, 3), R::kNone, kOtherGuest},
      {"record relayed by the host keeps its owner", kGuest, kHostOnTcp,
       Msg(nmRecord, kOtherGuest, 9), R::kNone, kOtherGuest},
      {"host keys by UDP", kGuest, kHostOnUdp, Msg(nmKeysToGuests, kHostSlot, kKeysPayload),
       R::kNone, kHostSlot},
      {"probe from the lobby during a check", kHost, kLobbyOnUdp, Msg(nmUdpCheck, kNoSender, 0),
       R::kNone, kHostSlot},

      {"wrong sender on TCP", kHost, kGuestOnTcp, Ctrl(kOtherGuest, ohTimeMeasureReply),
       R::kWrongSender},
      {"wrong sender on UDP", kHost, kGuestOnUdp, Msg(nmKeyToHost, kOtherGuest, kKeyPayload),
       R::kWrongSender},
      {"a guest's key record claiming the host's slot", kHost, kGuestOnUdp,
       Msg(nmKeyToHost, kHostSlot, kKeyPayload), R::kWrongSender},
      {"a guest's control message claiming a lower guest's slot", kHost, kGuestOnTcp,
       Ctrl(kLowerGuest, ohTimeMeasureReply), R::kWrongSender},
      {"key record from a stranger's address", kHost, kStrangerOnUdp,
       Msg(nmKeyToHost, kGuestSlot, kKeyPayload), R::kNotMember},
      {"snapshot from a guest", kHost, kGuestOnTcp, Msg(nmSnapshot, kGuestSlot, kSnapshotPayload),
       R::kWrongDirection},
      {"member list from a guest", kHost, kGuestOnTcp, Msg(nmMembers, kGuestSlot, kMembersPayload),
       R::kWrongDirection},
      {"rosters from a guest", kHost, kGuestOnTcp, Msg(nmTeam, kGuestSlot, 10), R::kWrongDirection},
      {"host keys from a guest", kHost, kGuestOnUdp, Msg(nmKeysToGuests, kGuestSlot, kKeysPayload),
       R::kWrongDirection},
      {"join answer sent to a host", kHost, kStrangerOnUdp, Msg(nmJoinOk, kHostSlot, 8),
       R::kWrongDirection},
      {"probe from elsewhere", kHost, kStrangerOnUdp, Msg(nmUdpCheck, kNoSender, 0),
       R::kNotFromLobby},
      {"join request at a guest", kGuest, kHostOnUdp, join, R::kWrongDirection},
      {"key records not from the host", kGuest, kNotHostOnUdp,
       Msg(nmKeysToGuests, kHostSlot, kKeysPayload), R::kNotFromHost},
      {"host message with a guest's slot", kGuest, kHostOnTcp,
       Msg(nmMembers, kOtherGuest, kMembersPayload), R::kWrongSender},
      {"Sender 255 on a key record", kHost, kGuestOnUdp, Msg(nmKeyToHost, kNoSender, kKeyPayload),
       R::kWrongSender},
      {"Sender 255 on a control message", kGuest, kHostOnUdp, Ctrl(kNoSender, ohSyncStart),
       R::kWrongSender},
      {"Sender 255 on a relayed chat", kGuest, kHostOnTcp, Msg(nmChatToHost, kNoSender, 2),
       R::kWrongSender},
      {"a relayed chat from a slot past the room's last", kGuest, kHostOnTcp,
       Msg(nmChatToHost, kPastLastSlot, 2), R::kWrongSender},
      {"a relayed record of a slot past the room's last", kGuest, kHostOnTcp,
       Msg(nmRecord, kPastLastSlot, 9), R::kWrongSender},
      {"entry carrying a member's slot", kHost, kStrangerOnTcp,
       Msg(nmEntry, kGuestSlot, kEntryPayload), R::kWrongSender},
      {"oversize chat", kHost, kGuestOnTcp, Msg(nmChatToHost, kGuestSlot, kMaxTextBytes + 1),
       R::kWrongLength},
      {"truncated header", kHost, kGuestOnTcp, std::vector<uint8_t>(kHeaderBytes - 1, 0),
       R::kTruncated},
      {"Size larger than the bytes", kHost, kGuestOnTcp, Msg(nmChatToHost, kGuestSlot, 4, 5),
       R::kWrongLength},
      {"Size smaller than the bytes", kHost, kGuestOnTcp, Msg(nmChatToHost, kGuestSlot, 4, 3),
       R::kWrongLength},
      {"snapshot message without a snapshot", kGuest, kHostOnTcp,
       Msg(nmSnapshot, kHostSlot, kSnapshotKeyBytes), R::kWrongLength},
      {"control op out of range", kGuest, kHostOnUdp, Ctrl(kHostSlot, kBadOp), R::kBadField},
      {"a kind never sent", kGuest, kHostOnTcp, Msg(nmChatToGuests, kHostSlot, 2), R::kUnknownKind},
      {"kind 7", kGuest, kHostOnTcp, Msg(nmSnapshotAlt, kHostSlot, kSnapshotPayload),
       R::kUnknownKind},
  };
}

// A taken case must hand on the expected sender. A refused one must carry a non-empty reason,
// which is also printed when the refusal kind does not match.
TEST(PeerCheck, ForgedAndMalformedMessagesAreRefusedAndGoodOnesTaken) {
  for (const Case& c : Cases()) {
    const TPeerCheck check = CheckPeerMessage(c.Role, c.From, c.Bytes);
    EXPECT_EQ(check.error, c.Expect) << c.What << ": " << check.reason;
    if (c.Expect == TPeerRefusal::kNone) {
      EXPECT_EQ(check.Sender, c.Sender) << c.What;
    } else {
      EXPECT_FALSE(check.reason.empty()) << c.What;
    }
  }
}

// Each fixed-size kind, one byte short and one byte long, is refused.
TEST(PeerCheck, EveryFixedKindOneByteShortOrLongIsRefused) {
  // Each kind is paired with a role, a source and a sender under which its exact-size message is
  // taken. This way, any refusal of a resized copy can come only from the length.
  struct Fixed {
    uint32_t Kind;
    TNetRole Role;
    TPeerSource From;
    uint32_t Sender;
  };
  const Fixed kinds[] = {
      {nmJoin, TNetRole::kHost, kStrangerOnUdp, kNoSender},
      {nmJoinOk, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmEntry, TNetRole::kHost, kStrangerOnTcp, kNoSender},
      {nmMembers, TNetRole::kGuest, kHostOnTcp, kHostSlot},
      {nmCtrl, TNetRole::kHost, kGuestOnUdp, kGuestSlot},
      {nmKeyToHost, TNetRole::kHost, kGuestOnUdp, kGuestSlot},
      {nmSyncToHost, TNetRole::kHost, kGuestOnUdp, kGuestSlot},
      {nmUdpCheck, TNetRole::kHost, kLobbyOnUdp, kNoSender},
      {nmBusy, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmFull, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmBadVersion, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmSyncToGuests, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmKeysToGuests, TNetRole::kGuest, kHostOnUdp, kHostSlot},
      {nmLeave, TNetRole::kHost, kGuestOnTcp, kGuestSlot},
  };
  for (const Fixed& k : kinds) {
    // The dereference assumes that every kind listed has a size rule.
    const TNetKindSize rule = *NetKindSize(k.Kind);
    // A fixed kind has equal Min and Max. ASSERT stops the test here, since a range would make
    // "one byte off" meaningless.
    ASSERT_EQ(rule.Min, rule.Max) << k.Kind;
    // Min counts the header, so the payload is Min minus kHeaderBytes.
    const uint32_t payload = rule.Min - kHeaderBytes;
    // For kinds whose Size word does not count the payload, the word is left 0.
    const uint32_t size_word = rule.SizeCountsAll ? payload : 0;
    const std::vector<uint8_t> exact = Msg(k.Kind, k.Sender, payload, size_word);
    EXPECT_TRUE(CheckPeerMessage(k.Role, k.From, exact).ok()) << "kind " << k.Kind;
    for (const int delta : {-1, +1}) {
      std::vector<uint8_t> wrong = exact;
      // Shrinking drops the last byte; growing appends a zero byte.
      wrong.resize(exact.size() + delta);
      // When Size counts the payload, it is rewritten to the new length so the two agree, leaving
      // only the kind's fixed size to refuse the message. This is skipped when the payload would
      // go below zero or the header no longer fits. For example, a kind with an empty payload
      // shortened by 1 becomes kHeaderBytes - 1 bytes long.
      if (rule.SizeCountsAll && static_cast<int64_t>(payload) + delta >= 0 &&
          wrong.size() >= kHeaderBytes) {
        const uint32_t size = payload + delta;
        std::memcpy(wrong.data() + offsetof(TNetMsgHeader, Size), &size, sizeof(size));
      }
      // Anything shorter than a header is kTruncated, as in that example; every other wrong size
      // is kWrongLength.
      const TPeerRefusal expect =
          wrong.size() < kHeaderBytes ? TPeerRefusal::kTruncated : TPeerRefusal::kWrongLength;
      EXPECT_EQ(CheckPeerMessage(k.Role, k.From, wrong).error, expect)
          << "kind " << k.Kind << (delta < 0 ? " short" : " long");
    }
  }
}

// The snapshot key plus kMaxPackedSnapshot bytes is the largest length taken; one byte more is
// refused as kWrongLength.
TEST(PeerCheck, ThePackedSnapshotMayFillOneMessage) {
  const std::vector<uint8_t> largest =
      Msg(nmSnapshot, kHostSlot, kSnapshotKeyBytes + kMaxPackedSnapshot);
  EXPECT_TRUE(CheckPeerMessage(TNetRole::kGuest, kHostOnTcp, largest).ok());
  const std::vector<uint8_t> larger =
      Msg(nmSnapshot, kHostSlot, kSnapshotKeyBytes + kMaxPackedSnapshot + 1);
  EXPECT_EQ(CheckPeerMessage(TNetRole::kGuest, kHostOnTcp, larger).error,
            TPeerRefusal::kWrongLength);
}

}  // namespace
}  // namespace qx

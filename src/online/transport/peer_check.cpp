/*
 * Decides whether a raw message may go on to the handlers. CheckPeerMessage runs its checks in a
 * fixed order: length against the header, known kind, length against the kind's size rule,
 * direction for this role and path, control op in range, and last the sender field against where
 * the message came from. The first check that fails sets the refusal and its reason. Once the
 * header is read, the check carries the kind. On success, Sender holds the slot the handlers
 * should use.
 */
#include "online/transport/peer_check.h"

#include <algorithm>
#include <string>

#include "online/transport/net_msg.h"

namespace qx {

namespace {

// One row per kind. HostUdp and HostTcp are read when this peer is the host, and GuestUdp and
// GuestTcp when it is a guest.
struct TDirection {
  uint32_t Kind;
  bool HostUdp;   // a guest may send it to the host by UDP
  bool HostTcp;   // ... by TCP
  bool GuestUdp;  // the host may send it to a guest by UDP
  bool GuestTcp;  // ... by TCP
};

// What travels which way. Snapshots, rosters, member lists and the join
// answers come only from the host; rosters are never taken from a guest.
constexpr TDirection kDirections[] = {
    {nmJoin, true, false, false, false},
    {nmJoinOk, false, false, true, false},
    {nmEntry, false, true, false, false},
    {nmMembers, false, false, false, true},
    {nmCtrl, true, true, true, true},
    {nmSnapshot, false, false, false, true},
    {nmTeam, false, false, false, true},
    {nmKeyToHost, true, true, false, false},
    {nmSyncToHost, true, true, false, false},
    {nmUdpCheck, true, false, false, false},
    {nmBusy, false, false, true, false},
    {nmFull, false, false, true, false},
    {nmBadVersion, false, false, true, false},
    {nmRecord, false, true, false, true},
    {nmSyncToGuests, false, false, true, false},
    {nmKeysToGuests, false, false, true, false},
    {nmLeave, false, true, false, false},
    {nmChatToHost, false, true, false, true},
    {nmText, false, true, false, true},
};

// A kind missing from the table never travels either way.
bool MayTravel(uint32_t kind, TNetRole role, TNetPath path) {
  for (const TDirection& d : kDirections) {
    if (d.Kind != kind)
      continue;
    if (role == TNetRole::kHost)
      return path == TNetPath::kUdp ? d.HostUdp : d.HostTcp;
    return path == TNetPath::kUdp ? d.GuestUdp : d.GuestTcp;
  }
  return false;
}

bool LengthFits(const TNetKindSize& rule, const TNetMsgHeader& head, size_t bytes) {
  if (bytes < rule.Min || bytes > rule.Max)
    return false;
  // For example, a message of kHeaderBytes + 12 bytes must carry Size 12 when the rule counts all
  // bytes. Otherwise Size must be 0, and only the Min..Max range limits the length.
  if (rule.SizeCountsAll)
    return head.Size == bytes - kHeaderBytes;
  return head.Size == 0;
}

// Kinds that the host passes on for another member keep the writer's slot.
bool HostMayRelay(uint32_t kind) {
  return kind == nmRecord || kind == nmChatToHost;
}

TPeerCheck Refuse(TPeerCheck check, TPeerRefusal why, std::string reason) {
  check.error = why;
  check.reason = std::move(reason);
  return check;
}

TPeerCheck CheckSenderAtHost(TPeerCheck check, const TPeerSource& from, uint32_t sender) {
  const uint32_t kind = check.Kind;
  // A UDP probe is taken only from the lobby check, and its sender becomes 0 whatever the header
  // says.
  if (kind == nmUdpCheck) {
    if (!from.FromLobbyCheck)
      return Refuse(check, TPeerRefusal::kNotFromLobby, "probe not from the lobby");
    check.Sender = 0;
    return check;
  }
  // A joining peer holds no slot yet, so its header must name kNoSender.
  if (kind == nmJoin || kind == nmEntry) {
    if (sender != kNoSender)
      return Refuse(check, TPeerRefusal::kWrongSender, "join with a member's slot");
    check.Sender = kNoSender;
    return check;
  }
  // Every other kind needs a connection that holds a slot and a header sender equal to that slot.
  if (from.Slot == TPeerSource::kNoSlotHeld) {
    return Refuse(check, TPeerRefusal::kNotMember, "from a peer without a slot");
  }
  if (sender != from.Slot) {
    return Refuse(check, TPeerRefusal::kWrongSender,
                  "sender " + std::to_string(sender) + " on slot " + std::to_string(from.Slot));
  }
  check.Sender = from.Slot;
  return check;
}

TPeerCheck CheckSenderAtGuest(TPeerCheck check, const TPeerSource& from, uint32_t sender) {
  if (!from.FromHost)
    return Refuse(check, TPeerRefusal::kNotFromHost, "not from the host");
  // A relayable kind may name any member slot, since the host passes it on with the writer's slot;
  // every other host message must name slot 0.
  const bool relayed = HostMayRelay(check.Kind) && sender < static_cast<uint32_t>(kMembers);
  if (sender != 0 && !relayed) {
    return Refuse(check, TPeerRefusal::kWrongSender,
                  "host message with sender " + std::to_string(sender));
  }
  check.Sender = sender;
  return check;
}

}  // namespace

TPeerCheck CheckPeerMessage(TNetRole role, const TPeerSource& from,
                            std::span<const uint8_t> bytes) {
  TPeerCheck check;
  if (bytes.size() < kHeaderBytes)
    return Refuse(check, TPeerRefusal::kTruncated, "shorter than a header");
  const TNetMsgHeader head = ReadHeader(bytes);
  check.Kind = head.Kind;
  const std::optional<TNetKindSize> rule = NetKindSize(head.Kind);
  if (!rule)
    return Refuse(check, TPeerRefusal::kUnknownKind, "unknown kind " + std::to_string(head.Kind));
  if (!LengthFits(*rule, head, bytes.size())) {
    return Refuse(check, TPeerRefusal::kWrongLength,
                  "kind " + std::to_string(head.Kind) + " of " + std::to_string(bytes.size()) +
                      " bytes, Size " + std::to_string(head.Size));
  }
  if (!MayTravel(head.Kind, role, from.Path)) {
    return Refuse(check, TPeerRefusal::kWrongDirection,
                  "kind " + std::to_string(head.Kind) + " never comes this way");
  }
  if (head.Kind == nmCtrl) {
    const uint8_t op = bytes[offsetof(TNetCtrlMsg, Op)];
    if (op > kLastOhSt)
      return Refuse(check, TPeerRefusal::kBadField, "control op " + std::to_string(op));
  }
  // The sender check comes last, so the direction and length refusals take precedence over it.
  return role == TNetRole::kHost ? CheckSenderAtHost(check, from, head.Sender)
                                 : CheckSenderAtGuest(check, from, head.Sender);
}

}  // namespace qx

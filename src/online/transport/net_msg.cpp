/*
 * Holds the size rule of each message kind and the helpers that read a header and its length on a
 * stream; kinds missing from the table, such as 7 and 201, get no rule.
 */
#include "online/transport/net_msg.h"

namespace qx {

namespace {

// Pairs a wire kind with its size rule; each kind has one row and the search takes the first
// match, so row order does not matter.
struct TKindRow {
  uint32_t Kind;
  TNetKindSize Size;
};

// One row per kind that travels; the fixed sizes are the records' own.
constexpr TKindRow kKindSizes[] = {
    {nmJoin, {sizeof(TNetJoinMsg), sizeof(TNetJoinMsg), false}},
    {nmJoinOk, kFixedSize(sizeof(TNetJoinAnswerMsg))},
    {nmEntry, kFixedSize(sizeof(TNetEntryMsg))},
    {nmMembers, kFixedSize(sizeof(TNetMembersMsg))},
    {nmCtrl, kFixedSize(sizeof(TNetCtrlMsg))},
    {nmSnapshot, kBulkSize(kMinSnapshotPayload)},
    {nmTeam, kBulkSize(kMinBulkPayload)},
    {nmKeyToHost, kFixedSize(kKeyMsgBytes)},
    {nmSyncToHost, kFixedSize(kSyncMsgBytes)},
    {nmUdpCheck, kFixedSize(sizeof(TNetProbeMsg))},
    {nmBusy, kFixedSize(sizeof(TNetJoinAnswerMsg))},
    {nmFull, kFixedSize(sizeof(TNetJoinRefusalMsg))},
    {nmBadVersion, kFixedSize(sizeof(TNetJoinRefusalMsg))},
    {nmRecord, kBulkSize(kMinBulkPayload)},
    {nmSyncToGuests, kFixedSize(kSyncAreaMsgBytes)},
    {nmKeysToGuests, kFixedSize(kKeysMsgBytes)},
    {nmLeave, {sizeof(TNetLeaveMsg), sizeof(TNetLeaveMsg), false}},
    {nmChatToHost, {kHeaderBytes, kHeaderBytes + kMaxTextBytes, true}},
    {nmText, {kHeaderBytes, kHeaderBytes + kMaxTextBytes, true}},
};

}  // namespace

std::optional<TNetKindSize> NetKindSize(uint32_t kind) {
  for (const TKindRow& row : kKindSizes) {
    if (row.Kind == kind)
      return row.Size;
  }
  return std::nullopt;
}

uint32_t WireLength(const TNetMsgHeader& head) {
  // Kinds 1 and 19 with Size 0 carry filler: a leave header {19, slot, 0} takes 12 + 0 + 4 = 16
  // bytes, the size of TNetLeaveMsg; a nonzero Size is counted as it stands.
  const bool filler = head.Kind == nmJoin || head.Kind == nmLeave;
  constexpr uint32_t kFillerBytes = sizeof(TNetLeaveMsg) - kHeaderBytes;
  return kHeaderBytes + head.Size + (filler && head.Size == 0 ? kFillerBytes : 0);
}

TNetMsgHeader ReadHeader(std::span<const uint8_t> bytes) {
  TNetMsgHeader head{};
  // Copied rather than cast, since the bytes need not be aligned for the header.
  std::memcpy(&head, bytes.data(), sizeof(head));
  return head;
}

}  // namespace qx

#include "online/transport/net_msg.h"

namespace qx {

namespace {

struct TKindRow {
  uint32_t Kind;
  TNetKindSize Size;
};

// One row per kind that travels; the fixed sizes are the records' own.
constexpr TKindRow kKindSizes[] = {
    {UQN_MSG2H_JOIN, {sizeof(TNetJoinMsg), sizeof(TNetJoinMsg), false}},
    {UQN_MSG2C_JOINOK, kFixedSize(sizeof(TNetJoinAnswerMsg))},
    {UQN_MSG2H_ENTRY, kFixedSize(sizeof(TNetEntryMsg))},
    {UQN_MSG2C_MEMBERS, kFixedSize(sizeof(TNetMembersMsg))},
    {UQN_MSG_CTRL, kFixedSize(sizeof(TNetCtrlMsg))},
    {UQN_MSG2C_MIRROR, kBulkSize(kMinMirrorPayload)},
    {UQN_MSG_TEAM, kBulkSize(kMinBulkPayload)},
    {UQN_MSG2H_KEY, kFixedSize(kKeyMsgBytes)},
    {UQN_MSG2H_SYNC, kFixedSize(kSyncMsgBytes)},
    {UQN_MSG_UDPCHECK, kFixedSize(sizeof(TNetProbeMsg))},
    {UQN_MSG2C_BUSY, kFixedSize(sizeof(TNetJoinAnswerMsg))},
    {UQN_MSG2C_FULL, kFixedSize(sizeof(TNetJoinRefusalMsg))},
    {UQN_MSG2C_BADVER, kFixedSize(sizeof(TNetJoinRefusalMsg))},
    {UQN_MSG_RECORD, kBulkSize(kMinBulkPayload)},
    {UQN_MSG2C_SYNC, kFixedSize(kSyncAreaMsgBytes)},
    {UQN_MSG2C_KEYS, kFixedSize(kKeysMsgBytes)},
    {UQN_MSG2H_LEAVE, {sizeof(TNetLeaveMsg), sizeof(TNetLeaveMsg), false}},
    {UQN_MSG2H_CHAT, {kHeaderBytes, kHeaderBytes + kMaxTextBytes, true}},
    {UQN_MSG_TEXT, {kHeaderBytes, kHeaderBytes + kMaxTextBytes, true}},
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
  const bool filler = head.Kind == UQN_MSG2H_JOIN || head.Kind == UQN_MSG2H_LEAVE;
  constexpr uint32_t kFillerBytes = sizeof(TNetLeaveMsg) - kHeaderBytes;
  return kHeaderBytes + head.Size + (filler && head.Size == 0 ? kFillerBytes : 0);
}

TNetMsgHeader ReadHeader(std::span<const uint8_t> bytes) {
  TNetMsgHeader head{};
  std::memcpy(&head, bytes.data(), sizeof(head));
  return head;
}

}  // namespace qx

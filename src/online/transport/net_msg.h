// The peer messages of a room: the 12-byte header every message starts with,
// the kinds, the records carried by the handshake and the lock-step exchange,
// and the one table of sizes every reader checks a message against before it
// reads a byte of it. All integers are little-endian; the records are copied
// raw to and from the wire.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "app/shell/version_check.h"
#include "data/lock_step_records.h"

namespace qx {

static_assert(std::endian::native == std::endian::little, "peer records are copied raw");

// The wire's number, carried in the join request and compared by the host; it
// moves with the program's version whenever the wire changes.
inline constexpr uint32_t kNetProtocol = kOwnVersion;
inline constexpr uint32_t kDefaultRoomPort = 50000;
inline constexpr uint32_t kMaxNetMessage = 65535;  // header and payload together
inline constexpr uint32_t kNoSender = 255;         // a sender that is not a member yet
inline constexpr int kNameBytes = 32;
inline constexpr int kDigestBytes = 32;

// The kind in every message's header, a number on the wire. A guest sends only to the host
// and the host to the guests; the comment says which way a kind goes.
enum TNetMsgKind : uint32_t {
  nmJoin = 1,            // to the host (UDP): may I join
  nmJoinOk = 2,          // to the joiner (UDP): yes, enter over TCP
  nmEntry = 3,           // to the host (TCP): the joiner's name and password digest
  nmMembers = 4,         // to the guests (TCP): the member table
  nmCtrl = 5,            // both ways: a control op
  nmSnapshot = 6,        // to the guests (TCP): the host's packed match state
  nmSnapshotAlt = 7,     // never sent by this program; refused
  nmTeam = 8,            // to the guests (TCP): the rosters
  nmKeyToHost = 9,       // to the host: a guest's key record
  nmSyncToHost = 10,     // to the host: a guest's menu-sync record
  nmUdpCheck = 11,       // from the lobby (UDP): the port check's probe
  nmBusy = 12,           // to the joiner (UDP): another join is entering, ask again
  nmFull = 13,           // to the joiner (UDP): the room is full
  nmBadVersion = 14,     // to the joiner (UDP): another protocol number
  nmRecord = 15,         // both ways (TCP): a player record
  nmSyncToGuests = 17,   // to the guests (UDP): the four menu-sync records
  nmKeysToGuests = 18,   // to the guests (UDP): the four key records
  nmLeave = 19,          // to the host (TCP): the guest leaves
  nmChatToHost = 101,    // to the host, which relays it to the guests (TCP): a chat line
  nmText = 102,          // both ways (TCP): a control text
  nmChatToGuests = 201,  // never sent by this program; refused
};

#pragma pack(push, 1)
struct TNetMsgHeader {
  uint32_t Kind;    // @0 TNetMsgKind
  uint32_t Sender;  // @4 sender's member slot 0..3; kNoSender before it is a member
  uint32_t Size;    // @8 payload bytes after the header
};
static_assert(sizeof(TNetMsgHeader) == 12);
inline constexpr uint32_t kHeaderBytes = sizeof(TNetMsgHeader);
inline constexpr uint32_t kMaxPayload = kMaxNetMessage - kHeaderBytes;  // 65,523

// Kind 1: Size stays 0 although the protocol number follows.
struct TNetJoinMsg {
  TNetMsgHeader Head;  // @0  {1, kNoSender, 0}
  uint32_t Protocol;   // @12 kNetProtocol
};
static_assert(sizeof(TNetJoinMsg) == 16);

// Kinds 2 (accepted) and 12 (busy): the joiner's UDP port as the host saw it
// and the nonce its entry's password digest is made with.
struct TNetJoinAnswerMsg {
  TNetMsgHeader Head;  // @0  {2 or 12, 0, 8}
  uint32_t SeenPort;   // @12 the request's source UDP port
  uint32_t Nonce;      // @16 keyed hash of the joiner's address, port and time slice
};
static_assert(sizeof(TNetJoinAnswerMsg) == 20);

// Kinds 13 (full) and 14 (wrong protocol): a refusal, no nonce.
struct TNetJoinRefusalMsg {
  TNetMsgHeader Head;  // @0  {13 or 14, 0, 4}
  uint32_t SeenPort;   // @12 the request's source UDP port
};
static_assert(sizeof(TNetJoinRefusalMsg) == 16);

// Kind 3, the entry a joiner sends over its new TCP connection.
struct TNetEntryMsg {
  TNetMsgHeader Head;                    // @0  {3, kNoSender, 72}
  uint32_t SeenPort;                     // @12 own UDP port as the host reported it
  uint32_t MemberId;                     // @16 random id, 0..2^31-2
  char Name[kNameBytes];                 // @20 Shift-JIS, zero-padded
  // @52 SHA-256(nonce || password), the password empty in an open room; checked there too, as
  // it shows the joiner was answered at the port it names
  uint8_t PasswordDigest[kDigestBytes];
};
static_assert(sizeof(TNetEntryMsg) == 84);

// One slot of the member table (slot 0 the host).
struct TNetMemberRecord {
  uint8_t Used;           // @0  1 when the slot holds a member
  uint8_t Reserved[3];    // @1  zero
  uint32_t MemberId;      // @4  host 0; a guest's random id
  uint32_t Slot;          // @8  0..3
  char IP[32];            // @12 zero-terminated address text as the host sees it
  uint32_t TcpPort;       // @44 peer port of its TCP connection at the host; 0 for the host
  uint32_t UdpPort;       // @48 its UDP port as the host saw it; 0 for the host
  char Name[kNameBytes];  // @52 Shift-JIS, zero-padded
};
static_assert(sizeof(TNetMemberRecord) == 84);
using TNetMemberTable = std::array<TNetMemberRecord, kMembers>;

// Kind 4: the member list, sent by the host to every member.
struct TNetMembersMsg {
  TNetMsgHeader Head;       // @0  {4, 0, 336}
  TNetMemberTable Members;  // @12
};
static_assert(sizeof(TNetMembersMsg) == 348);

// Control operations of kind 5.
enum TOhSt : uint8_t {
  ohNone = 0,
  ohTimeMeasure = 1,          // host to a member, UDP: a ping
  ohTimeMeasureReply = 2,     // member to host, UDP: the ping's echo
  ohTimeMeasureEnd = 3,       // host to the member, TCP: end of the series with the average
  ohTimeMeasureReplyEnd = 4,  // member to host, TCP: answer to op 3
  ohSyncStart = 5,            // host to all, UDP: start the exchange
  ohSyncRelease = 6,          // never sent
  ohSnapshotRequest = 7,      // never sent; logged
  ohSnapshotReply = 8,        // any, UDP: ready after a resync
};
inline constexpr uint8_t kLastOhSt = ohSnapshotReply;

// Kind 5, a control message. The receiver keeps the 48 bytes from Stamp on.
struct TNetCtrlMsg {
  TNetMsgHeader Head;  // @0  {5, sender's slot, 52}
  uint32_t Reserved;   // @12 zero
  uint64_t Stamp;      // @16 ops 1, 2: the pinging side's counter; ops 3, 4: average round trip, ms
  uint32_t Arg;        // @24 op 5: the random seed
  uint8_t Op;          // @28 TOhSt
  uint8_t ArgByte;     // @29 op 5: input delay, frames
  uint8_t Reserved2[2];  // @30 zero
  uint8_t Data[32];      // @32 ops 5, 8: a key record
};
static_assert(sizeof(TNetCtrlMsg) == 64);
inline constexpr size_t kCtrlKeptFrom = offsetof(TNetCtrlMsg, Stamp);
static_assert(kCtrlRecordSize == sizeof(TNetCtrlMsg) - kCtrlKeptFrom,
              "a kept control record is the message from its stamp on");
// The fields of a kept control record, by where they sit in it.
inline constexpr size_t kCtrlKeptArgAt = offsetof(TNetCtrlMsg, Arg) - kCtrlKeptFrom;
inline constexpr size_t kCtrlKeptOpAt = offsetof(TNetCtrlMsg, Op) - kCtrlKeptFrom;
inline constexpr size_t kCtrlKeptArgByteAt = offsetof(TNetCtrlMsg, ArgByte) - kCtrlKeptFrom;

// Kind 19: a guest leaves; four filler bytes beyond Size 0.
struct TNetLeaveMsg {
  TNetMsgHeader Head;  // @0  {19, own slot, 0}
  uint32_t Filler;     // @12 ignored
};
static_assert(sizeof(TNetLeaveMsg) == 16);

// Kind 11, the lobby's port-check probe: the header alone.
struct TNetProbeMsg {
  TNetMsgHeader Head;  // @0 {11, any, 0}
};
static_assert(sizeof(TNetProbeMsg) == 12);
#pragma pack(pop)

// Lock-step records (kinds 9, 10, 17, 18): the header then the payload.
inline constexpr uint32_t kKeyMsgBytes = kHeaderBytes + kKeyRecordSize;                   // 44
inline constexpr uint32_t kKeysMsgBytes = kHeaderBytes + kMembers * kKeyRecordSize;       // 140
inline constexpr uint32_t kSyncMsgBytes = kHeaderBytes + kSyncRecordSize;                 // 36
inline constexpr uint32_t kSyncAreaMsgBytes = kHeaderBytes + kMembers * kSyncRecordSize;  // 108
static_assert(kKeyMsgBytes == 44 && kKeysMsgBytes == 140);
static_assert(kSyncMsgBytes == 36 && kSyncAreaMsgBytes == 108);

// The snapshot message (kind 6): four key records, then a packed snapshot.
inline constexpr uint32_t kSnapshotKeyBytes = kMembers * kKeyRecordSize;
inline constexpr uint32_t kMaxPackedSnapshot = kMaxPayload - kSnapshotKeyBytes;  // 65,395
static_assert(kMaxPackedSnapshot == 65395);

// How many bytes a message of one kind may hold (header included), and whether
// the header's Size must equal the bytes that follow it. Kinds 1 and 19 carry
// four bytes beyond a Size of 0.
struct TNetKindSize {
  uint32_t Min;
  uint32_t Max;
  bool SizeCountsAll;  // Size == bytes - 12; false only for the filler kinds
};

inline constexpr TNetKindSize kFixedSize(uint32_t bytes) {
  return {bytes, bytes, true};
}
inline constexpr TNetKindSize kBulkSize(uint32_t min_payload) {
  return {kHeaderBytes + min_payload, kMaxNetMessage, true};
}
inline constexpr uint32_t kMinSnapshotPayload = kSnapshotKeyBytes + 1;
inline constexpr uint32_t kMinBulkPayload = 1;
inline constexpr uint32_t kMaxTextBytes = 1024;  // chat and control text, Shift-JIS

// The size rule of a kind; nullopt for a kind this program neither sends nor takes.
std::optional<TNetKindSize> NetKindSize(uint32_t kind);

// Bytes a message with this header takes on a stream: the header, Size bytes,
// and the filler of kinds 1 and 19.
uint32_t WireLength(const TNetMsgHeader& head);

// The header at the front of bytes (which must hold at least kHeaderBytes).
TNetMsgHeader ReadHeader(std::span<const uint8_t> bytes);

// The message's bytes as a record of type T; bytes must hold exactly sizeof(T).
template <typename T>
T ReadRecord(std::span<const uint8_t> bytes) {
  T rec{};
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(&rec, bytes.data(), sizeof(T));
  return rec;
}

// A name or address text into a fixed field: zero-padded, always zero-terminated.
template <size_t N>
void PutFieldText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The raw bytes of a record, for sending.
template <typename T>
std::span<const uint8_t> RecordBytes(const T& rec) {
  return {reinterpret_cast<const uint8_t*>(&rec), sizeof(T)};
}

}  // namespace qx

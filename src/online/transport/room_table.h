// The room's member table and the joins the host has answered but not yet
// seen enter, behind one lock; records are copied out under it. The host
// fills it from join requests and entries; a guest keeps the host's list.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/transport/net_msg.h"
#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/outcome.h"

namespace qx {

// The host's answer to one join request.
struct TJoinReply {
  uint32_t Kind = 0;        // nmJoinOk, _BUSY, _FULL or _BADVER
  uint32_t Nonce = 0;       // for JOINOK and BUSY
  bool NewPending = false;  // this request opened a pending join
};

enum class TEntryRefusal : uint8_t {
  kNone = 0,
  kNoPendingJoin,  // nobody at that address was answered recently
  kWrongPassword,  // the digest does not match the room's password
  kRoomFull,       // every guest slot is taken
  kAlreadyMember,  // the connection already holds a slot
  kTooManyWrong,   // the address sent too many wrong passwords lately: not checked
};
struct TEntryResult : platform::Outcome<TEntryRefusal> {
  uint32_t Slot = 0;  // 1..3 when ok()
};

class TRoomTable {
 public:
  // A pending join lasts this long without its entry.
  static constexpr int64_t kPendingMs = 3000;
  // At most this many joins wait at once, and at most kMaxPendingPerAddress of
  // them from one address (several players behind one router may join at
  // once); more are answered busy without a nonce, so that a few sockets
  // asking again and again cannot keep the others out.
  static constexpr size_t kMaxPending = 32;
  static constexpr size_t kMaxPendingPerAddress = 2;
  static constexpr uint32_t kNoConnection = 0;

  explicit TRoomTable(platform::Clock& clock) : clock_(clock) {}

  // Host: slot 0 := the host, the other slots and every pending join cleared.
  void OpenAsHost(std::string_view name, uint32_t max_members, std::string_view password);
  // Everything cleared (guest before joining; the host's table is kept by Disconnect).
  void ClearAll();
  // Pending joins forgotten (a new room).
  void ClearPending();

  // Host: the answer to a join request from `from` carrying `protocol`.
  TJoinReply AnswerJoin(const platform::NetAddress& from, uint32_t protocol);
  // Host: stores an entry that came on connection `conn` from `peer` (its TCP address).
  // A locked room refuses it unchecked unless `may_check_password`.
  TEntryResult TakeEntry(uint32_t conn, const platform::NetAddress& peer, const TNetEntryMsg& entry,
                         bool may_check_password);
  // Host: frees the slot of a closed connection; its slot, or 0 when it held none.
  uint32_t RemoveConnection(uint32_t conn);

  // The slot of a connection or UDP address; nullopt when none.
  std::optional<uint32_t> SlotOfConnection(uint32_t conn) const;
  std::optional<uint32_t> SlotOfUdp(const platform::NetAddress& from) const;
  // Where a member's UDP goes and which connection is its; nullopt when the slot is free.
  std::optional<platform::NetAddress> UdpOf(uint32_t slot) const;
  uint32_t ConnectionOf(uint32_t slot) const;

  // Guest: the host's member list replaces the table.
  void ReplaceAll(const TNetMemberTable& members);

  TNetMemberTable Members() const;
  bool IsMember(uint32_t slot) const;
  uint32_t MemberCount() const;

 private:
  struct TPending {
    platform::NetAddress From;
    uint32_t Nonce = 0;
    uint32_t Kind = 0;  // the answer it was given
    int64_t Expires = 0;
  };
  int64_t NowMs() const;
  void ExpirePending();        // under lock_
  uint32_t CountUsed() const;  // under lock_

  platform::Clock& clock_;
  mutable std::mutex lock_;  // guards everything below
  TNetMemberTable members_{};
  std::array<uint32_t, kMembers> conns_{};            // connection of each slot
  std::array<platform::NetAddress, kMembers> udp_{};  // UDP address of each slot
  std::vector<TPending> pending_;
  uint32_t max_members_ = kMembers;
  std::string password_;
};

}  // namespace qx

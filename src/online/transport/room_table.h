// The room's member table behind one lock; records are copied out under it.
// The host fills it from the entries it takes; a guest keeps the host's list.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "online/transport/net_msg.h"
#include "platform/net_address.h"
#include "platform/outcome.h"

namespace qx {

enum class TEntryRefusal : uint8_t {
  kNone = 0,
  kNoAnsweredJoin,  // the digest is of no nonce this host answered that address and port with
  kWrongPassword,   // the digest is not of the room's password with a nonce of that address
  kAnswerUsed,      // a member who entered with the same answer is in the room
  kRoomFull,        // every guest slot is taken
  kAlreadyMember,   // the connection already holds a slot
  kTooManyWrong,    // the address sent too many wrong passwords lately: not checked
};
struct TEntryResult : platform::Outcome<TEntryRefusal> {
  uint32_t Slot = 0;  // 1..3 when ok()
};

class TRoomTable {
 public:
  static constexpr uint32_t kNoConnection = 0;

  TRoomTable() = default;

  // Host: slot 0 := the host, the other slots cleared.
  void OpenAsHost(std::string_view name, uint32_t max_members);
  // Everything cleared (guest before joining; the host's table is kept by Disconnect).
  void ClearAll();

  // Host: every place the room has is taken.
  bool IsFull() const;
  // Host: the member of an entry already checked, which came on connection `conn` from `peer`
  // (its TCP address), takes the first free guest slot.
  TEntryResult AddMember(uint32_t conn, const platform::NetAddress& peer,
                         const TNetEntryMsg& entry);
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
  uint32_t CountUsed() const;  // under lock_

  mutable std::mutex lock_;  // guards everything below
  TNetMemberTable members_{};
  std::array<uint32_t, kMembers> conns_{};            // connection of each slot
  std::array<platform::NetAddress, kMembers> udp_{};  // UDP address of each slot
  uint32_t max_members_ = kMembers;
};

}  // namespace qx

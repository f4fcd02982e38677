/*
 * Holds the member records with each guest slot's TCP connection and UDP address behind one mutex.
 * The host opens it with itself in slot 0 and fills guest slots from checked entries; handlers map
 * connections and addresses back to slots. A guest only replaces the records wholesale.
 */
#include "online/transport/room_table.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr char kHostIpText[] = "127.0.0.1";

}  // namespace

void TRoomTable::OpenAsHost(std::string_view name, uint32_t max_members) {
  std::lock_guard<std::mutex> guard(lock_);
  members_ = {};
  conns_ = {};
  udp_ = {};
  // Clamped to 1..kMembers: a value of 0 becomes 1, a room where the host alone counts and
  // AddMember always refuses.
  max_members_ = std::clamp<uint32_t>(max_members, 1, kMembers);
  TNetMemberRecord& host = members_[0];
  host.Used = 1;
  host.Slot = 0;
  PutFieldText(host.IP, kHostIpText);
  PutFieldText(host.Name, name);
}

void TRoomTable::ClearAll() {
  std::lock_guard<std::mutex> guard(lock_);
  members_ = {};
  conns_ = {};
  udp_ = {};
}

// Called only with lock_ held; the public counters take it first, since std::mutex is not
// recursive.
uint32_t TRoomTable::CountUsed() const {
  return static_cast<uint32_t>(std::count_if(
      members_.begin(), members_.end(), [](const TNetMemberRecord& m) { return m.Used == 1; }));
}

bool TRoomTable::IsFull() const {
  std::lock_guard<std::mutex> guard(lock_);
  return CountUsed() >= max_members_;
}

TEntryResult TRoomTable::AddMember(uint32_t conn, const platform::NetAddress& peer,
                                   const TNetEntryMsg& entry) {
  TEntryResult result;
  std::lock_guard<std::mutex> guard(lock_);
  // One connection holds one slot: a repeated entry on it is refused before any slot is touched.
  if (std::find(conns_.begin(), conns_.end(), conn) != conns_.end()) {
    result.error = TEntryRefusal::kAlreadyMember;
    result.reason = "a second entry on one connection";
    return result;
  }
  // The count is checked on each pass: with max_members 2 the host alone makes it 1, so slot 1 is
  // taken; a later entry finds 2 and ends at kRoomFull.
  for (uint32_t slot = 1; slot < kMembers && CountUsed() < max_members_; ++slot) {
    TNetMemberRecord& m = members_[slot];
    if (m.Used == 1)
      continue;
    m = {};
    m.Used = 1;
    m.MemberId = entry.MemberId;
    m.Slot = slot;
    PutFieldText(m.IP, peer.IpText());
    m.TcpPort = peer.port;
    m.UdpPort = entry.SeenPort;
    std::memcpy(m.Name, entry.Name, sizeof(m.Name));
    // The name is copied whole, then cut with a zero at kNameBytes - 1, so it ends inside the
    // record even when the entry's did not.
    m.Name[kNameBytes - 1] = 0;
    conns_[slot] = conn;
    // The joiner's UDP address: where its join request came from, as its answered nonce shows.
    udp_[slot] = {peer.ip, static_cast<uint16_t>(entry.SeenPort)};
    result.Slot = slot;
    return result;
  }
  result.error = TEntryRefusal::kRoomFull;
  result.reason = "no free slot";
  return result;
}

uint32_t TRoomTable::RemoveConnection(uint32_t conn) {
  std::lock_guard<std::mutex> guard(lock_);
  for (uint32_t slot = 1; slot < kMembers; ++slot) {
    // kNoConnection is never matched, so freed slots, whose connection is that zero value, are
    // never found again.
    if (conn != kNoConnection && conns_[slot] == conn && members_[slot].Used == 1) {
      members_[slot] = {};
      conns_[slot] = kNoConnection;
      udp_[slot] = {};
      return slot;
    }
  }
  return 0;
}

std::optional<uint32_t> TRoomTable::SlotOfConnection(uint32_t conn) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (uint32_t slot = 1; slot < kMembers; ++slot) {
    if (conn != kNoConnection && conns_[slot] == conn && members_[slot].Used == 1)
      return slot;
  }
  return std::nullopt;
}

std::optional<uint32_t> TRoomTable::SlotOfUdp(const platform::NetAddress& from) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (uint32_t slot = 1; slot < kMembers; ++slot) {
    if (members_[slot].Used == 1 && udp_[slot] == from)
      return slot;
  }
  return std::nullopt;
}

std::optional<platform::NetAddress> TRoomTable::UdpOf(uint32_t slot) const {
  std::lock_guard<std::mutex> guard(lock_);
  // Slot 0 is the host itself and never gets a UDP target here.
  if (slot >= kMembers || members_[slot].Used != 1 || slot == 0)
    return std::nullopt;
  return udp_[slot];
}

uint32_t TRoomTable::ConnectionOf(uint32_t slot) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (slot >= kMembers || members_[slot].Used != 1)
    return kNoConnection;
  return conns_[slot];
}

// Only the records change; conns_, udp_ and max_members_ are left as they were.
void TRoomTable::ReplaceAll(const TNetMemberTable& members) {
  std::lock_guard<std::mutex> guard(lock_);
  members_ = members;
}

TNetMemberTable TRoomTable::Members() const {
  std::lock_guard<std::mutex> guard(lock_);
  return members_;
}

bool TRoomTable::IsMember(uint32_t slot) const {
  std::lock_guard<std::mutex> guard(lock_);
  return slot < kMembers && members_[slot].Used == 1;
}

uint32_t TRoomTable::MemberCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return CountUsed();
}

}  // namespace qx

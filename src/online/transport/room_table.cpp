#include "online/transport/room_table.h"

#include <algorithm>
#include <cstring>

#include "online/transport/join_password.h"
#include "platform/room_password.h"

namespace qx {

namespace {

constexpr char kHostIpText[] = "127.0.0.1";

}  // namespace

int64_t TRoomTable::NowMs() const {
  constexpr int64_t kMsPerSecond = 1000;
  return clock_.Now() / std::max<int64_t>(1, clock_.Frequency() / kMsPerSecond);
}

void TRoomTable::OpenAsHost(std::string_view name, uint32_t max_members,
                            std::string_view password) {
  std::lock_guard<std::mutex> guard(lock_);
  members_ = {};
  conns_ = {};
  udp_ = {};
  pending_.clear();
  max_members_ = std::clamp<uint32_t>(max_members, 1, kMembers);
  password_ =
      std::string(password.substr(0, std::min(password.size(), platform::kRoomPasswordChars)));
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
  pending_.clear();
  password_.clear();
}

void TRoomTable::ClearPending() {
  std::lock_guard<std::mutex> guard(lock_);
  pending_.clear();
}

void TRoomTable::ExpirePending() {
  const int64_t now = NowMs();
  std::erase_if(pending_, [now](const TPending& p) { return p.Expires <= now; });
}

uint32_t TRoomTable::CountUsed() const {
  return static_cast<uint32_t>(std::count_if(
      members_.begin(), members_.end(), [](const TNetMemberRecord& m) { return m.Used == 1; }));
}

TJoinReply TRoomTable::AnswerJoin(const platform::NetAddress& from, uint32_t protocol) {
  std::lock_guard<std::mutex> guard(lock_);
  ExpirePending();
  if (CountUsed() >= max_members_)
    return {nmFull, 0, false};
  if (protocol != kNetProtocol)
    return {nmBadVersion, 0, false};
  // A repeated request (its answer was lost, or it was busy) is answered again
  // with the same nonce, accepted once no other join waits, and waits anew.
  for (TPending& p : pending_) {
    if (p.From != from)
      continue;
    const bool others = std::any_of(pending_.begin(), pending_.end(), [&](const TPending& q) {
      return q.From != from && q.Kind == nmJoinOk;
    });
    if (!others)
      p.Kind = nmJoinOk;
    p.Expires = NowMs() + kPendingMs;
    return {p.Kind, p.Nonce, false};
  }
  const auto same_address = std::count_if(pending_.begin(), pending_.end(),
                                          [&](const TPending& q) { return q.From.ip == from.ip; });
  if (pending_.size() >= kMaxPending || static_cast<size_t>(same_address) >= kMaxPendingPerAddress)
    return {nmBusy, 0, false};
  TPending p;
  p.From = from;
  p.Nonce = DrawNetRandom();
  const bool accepted_waits = std::any_of(pending_.begin(), pending_.end(),
                                          [](const TPending& q) { return q.Kind == nmJoinOk; });
  p.Kind = accepted_waits ? nmBusy : nmJoinOk;
  p.Expires = NowMs() + kPendingMs;
  pending_.push_back(p);
  return {p.Kind, p.Nonce, true};
}

TEntryResult TRoomTable::TakeEntry(uint32_t conn, const platform::NetAddress& peer,
                                   const TNetEntryMsg& entry, bool may_check_password) {
  TEntryResult result;
  std::lock_guard<std::mutex> guard(lock_);
  ExpirePending();
  if (std::find(conns_.begin(), conns_.end(), conn) != conns_.end()) {
    result.error = TEntryRefusal::kAlreadyMember;
    result.reason = "a second entry on one connection";
    return result;
  }
  const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const TPending& p) {
    return p.From.ip == peer.ip && p.From.port == entry.SeenPort;
  });
  if (it == pending_.end()) {
    result.error = TEntryRefusal::kNoPendingJoin;
    result.reason = "entry without an answered join";
    return result;
  }
  const TPending pending = *it;
  pending_.erase(it);
  if (!password_.empty() && !may_check_password) {
    result.error = TEntryRefusal::kTooManyWrong;
    result.reason = "too many wrong room passwords from this address; not checked";
    return result;
  }
  if (!password_.empty()) {
    const TJoinDigest expected = JoinDigest(pending.Nonce, password_);
    if (!SameDigest(expected, std::span<const uint8_t, kDigestBytes>(entry.PasswordDigest))) {
      result.error = TEntryRefusal::kWrongPassword;
      result.reason = "wrong room password";
      return result;
    }
  }
  for (uint32_t slot = 1; slot < kMembers; ++slot) {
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
    m.Name[kNameBytes - 1] = 0;
    conns_[slot] = conn;
    udp_[slot] = {pending.From.ip, pending.From.port};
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

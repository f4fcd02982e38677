/*
 * Runs the host's half of a join. Answers to UDP join requests are built from the table, the
 * protocol and the entry gate alone, and an accepted or busy answer carries a nonce that
 * TJoinNonces can make again later. Each TCP connection passes through TEntryGate in Arrive, and
 * peers_ keeps the addresses of admitted connections. TakeEntry needs a known connection that is
 * not yet a member; CheckDigest then checks the password tries, the nonce digest and the single
 * use of an answer. Only after the table adds the member does the gate stop counting the
 * connection and places_ record its answer. Forget drops a connection from all three records.
 */
#include "online/transport/host_join.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "data/edition.h"
#include "data/glb_record.h"
#include "online/transport/room_log.h"
#include "platform/room_password.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"

namespace qx {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;

// Builds a refused outcome with its error and reason; the template parameter lets CheckDigest
// build a TDigestCheck the same way as an ordinary TEntryResult.
template <typename TResult = TEntryResult>
TResult Refused(TEntryRefusal why, std::string reason) {
  TResult refused;
  refused.error = why;
  refused.reason = std::move(reason);
  return refused;
}

}  // namespace

THostJoin::THostJoin(TGlobalVEK& glb, platform::Clock& clock, TRoomTable& table, TRoomLog& log)
    : glb_(glb), table_(table), log_(log), gate_(clock), nonces_(clock) {}

platform::Outcome<platform::RandomError> THostJoin::Open(std::string_view password) {
  // The password is cut to platform::kRoomPasswordChars, the same cut JoinDigest makes, so an
  // overlong password still matches the joiner's digest.
  password_ =
      std::string(password.substr(0, std::min(password.size(), platform::kRoomPasswordChars)));
  peers_.clear();
  places_.clear();
  gate_.Clear();
  // Peers, places and the gate are cleared even when no new secret can be drawn; only the secret's
  // outcome is returned.
  return nonces_.Renew();
}

// The checks run in order: a full room answers nmFull whatever the protocol, and a busy answer is
// given only to the right protocol.
uint32_t THostJoin::AnswerKind(uint32_t protocol) const {
  if (table_.IsFull())
    return nmFull;
  if (protocol != kNetProtocol)
    return nmBadVersion;
  // A joiner told busy asks again in a moment instead of connecting into a refusal.
  if (gate_.Jammed())
    return nmBusy;
  return nmJoinOk;
}

void THostJoin::AnswerRequest(platform::UdpSocket* udp, const platform::NetAddress& from,
                              const TNetJoinMsg& join) {
  const uint32_t kind = AnswerKind(join.Protocol);
  // With no socket, nothing is sent and the joining flag is not raised either.
  if (udp == nullptr)
    return;
  // One answer to one request, and nothing kept: its nonce is made again at the entry.
  if (kind == nmJoinOk || kind == nmBusy) {
    TNetJoinAnswerMsg answer{};
    // The header's size field counts only the payload bytes after the header, and the sender is 0.
    answer.Head = {kind, 0, sizeof(answer) - kHeaderBytes};
    // The answer echoes the source port the host saw; the entry names it again, and its digest is
    // checked against the nonce for that port.
    answer.SeenPort = from.port;
    answer.Nonce = nonces_.Answer(from);
    udp->SendTo(from, RecordBytes(answer));
  } else {
    TNetJoinRefusalMsg answer{};
    answer.Head = {kind, 0, sizeof(answer) - kHeaderBytes};
    answer.SeenPort = from.port;
    udp->SendTo(from, RecordBytes(answer));
  }
  if (kind == nmJoinOk)
    glb_.Net.NetEvents.Joining.store(kOn);
}

std::vector<platform::TcpConnectionId> THostJoin::Arrive(
    const platform::TcpConnectionInfo& connection) {
  if constexpr (DevDataMode == 1)
    log_.Add(platform::Utf8ToCp932("だれかきた"));
  // A connection holds no place in the room until its entry is taken.
  TEntryGate::TArrival arrival = gate_.Arrive(connection.id, connection.peer.ip);
  // One log line for each waiting connection closed to make room.
  for (size_t i = 0; i < arrival.MadeWay.size(); ++i)
    glb_.AddLog("closed a connection without an entry to let another in");
  if (!arrival.Admitted) {
    glb_.AddLog("refused a connection: every one waiting for its entry is within its grace");
    // A refused newcomer is added to the list of connections to close and is never recorded in
    // peers_.
    arrival.MadeWay.push_back(connection.id);
  } else {
    peers_[connection.id] = connection.peer;
  }
  return arrival.MadeWay;
}

std::vector<platform::TcpConnectionId> THostJoin::Overdue() {
  std::vector<platform::TcpConnectionId> overdue = gate_.Overdue();
  for (size_t i = 0; i < overdue.size(); ++i)
    glb_.AddLog("closed a connection that sent no entry in time");
  return overdue;
}

THostJoin::TDigestCheck THostJoin::CheckDigest(uint32_t ip, const TNetEntryMsg& entry) {
  const auto refuse = Refused<TDigestCheck>;
  const bool locked = !password_.empty();
  // Only a locked room consults and counts wrong tries. An open room still checks the digest, made
  // then with the empty password.
  if (locked && !gate_.MayTryPassword(ip))
    return refuse(TEntryRefusal::kTooManyWrong,
                  "too many wrong room passwords from this address; not checked");
  const std::optional<int64_t> slice = nonces_.SliceOfDigest(
      ip, entry.SeenPort, std::span<const uint8_t, kDigestBytes>(entry.PasswordDigest), password_);
  // In a locked room, a digest that matches neither slice counts as a wrong password, whether the
  // password or a stale nonce was at fault.
  if (!slice && locked) {
    gate_.CountWrongPassword(ip);
    return refuse(TEntryRefusal::kWrongPassword, "wrong room password");
  }
  // In an open room, a failure means the digest came from no answer of the current or previous
  // slice, or of another address or port.
  if (!slice)
    return refuse(TEntryRefusal::kNoAnsweredJoin, "entry whose digest is of no answered join");
  // One answer, one place: the same entry sent again on other connections takes nothing while
  // the member it let in stays.
  TDigestCheck check;
  check.Answer = {ip, entry.SeenPort, *slice};
  // A linear scan over the members' answers compares address, port and slice together.
  if (std::any_of(places_.begin(), places_.end(),
                  [&](const auto& place) { return place.second == check.Answer; }))
    return refuse(TEntryRefusal::kAnswerUsed, "entry with a join answer a member holds");
  return check;
}

TEntryResult THostJoin::TakeEntry(platform::TcpConnectionId id, const TNetEntryMsg& entry) {
  const auto peer = peers_.find(id);
  // Membership is checked before the peer lookup, so a second entry on a member's connection gets
  // kAlreadyMember.
  if (table_.SlotOfConnection(id))
    return Refused(TEntryRefusal::kAlreadyMember, "a second entry on one connection");
  if (peer == peers_.end())
    return Refused(TEntryRefusal::kNoAnsweredJoin, "entry on a connection that never came in");
  const TDigestCheck checked = CheckDigest(peer->second.ip, entry);
  if (!checked.ok())
    return Refused(checked.error, checked.reason);
  log_.Add(platform::Utf8ToCp932("接続開始"));
  // When the table refuses, the connection keeps waiting in the gate and takes no place; the
  // deadline or the caller closes it.
  const TEntryResult entered = table_.AddMember(id, peer->second, entry);
  if (!entered.ok())
    return entered;
  // The gate stops counting the connection only once it is a member, and its answer is recorded
  // only then.
  gate_.Leave(id);
  places_[id] = checked.Answer;
  glb_.Net.NetEvents.Joining.store(kOff);
  return entered;
}

void THostJoin::Forget(platform::TcpConnectionId id) {
  // Each erase does nothing when the connection is absent, so Forget works for any connection at
  // any stage.
  peers_.erase(id);
  places_.erase(id);
  gate_.Leave(id);
}

}  // namespace qx

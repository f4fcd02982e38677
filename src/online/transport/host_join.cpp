#include "online/transport/host_join.h"

#include "data/edition.h"
#include "data/glb_record.h"
#include "online/transport/room_log.h"
#include "platform/text_codec.h"
#include "platform/udp_socket.h"

namespace qx {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;

}  // namespace

THostJoin::THostJoin(TGlobalVEK& glb, platform::Clock& clock, TRoomTable& table, TRoomLog& log)
    : glb_(glb), table_(table), log_(log), gate_(clock) {}

void THostJoin::Clear() {
  table_.ClearPending();
  gate_.Clear();
}

void THostJoin::AnswerRequest(platform::UdpSocket* udp, const platform::NetAddress& from,
                              const TNetJoinMsg& join) {
  const TJoinReply reply = table_.AnswerJoin(from, join.Protocol);
  if (udp == nullptr)
    return;
  if (reply.Kind == nmJoinOk || reply.Kind == nmBusy) {
    TNetJoinAnswerMsg answer{};
    answer.Head = {reply.Kind, 0, sizeof(answer) - kHeaderBytes};
    answer.SeenPort = from.port;
    answer.Nonce = reply.Nonce;
    udp->SendTo(from, RecordBytes(answer));
  } else {
    TNetJoinRefusalMsg answer{};
    answer.Head = {reply.Kind, 0, sizeof(answer) - kHeaderBytes};
    answer.SeenPort = from.port;
    udp->SendTo(from, RecordBytes(answer));
  }
  if (reply.NewPending) {
    glb_.Net.NetEvents.Joining.store(kOn);
    log_.Add(platform::Utf8ToCp932("接続開始"));
  }
}

void THostJoin::Arrive(platform::TcpServer& server, const platform::TcpConnectionInfo& connection) {
  peers_[connection.id] = connection.peer;
  if constexpr (DevDataMode == 1)
    log_.Add(platform::Utf8ToCp932("だれかきた"));
  // A connection holds no place in the room until its entry is taken.
  for (const platform::TcpConnectionId pushed_out :
       gate_.Arrive(connection.id, connection.peer.ip)) {
    glb_.AddLog("closed a connection without an entry to let another in");
    server.Close(pushed_out);
  }
}

void THostJoin::CloseOverdue(platform::TcpServer& server) {
  for (const platform::TcpConnectionId overdue : gate_.Overdue()) {
    glb_.AddLog("closed a connection that sent no entry in time");
    server.Close(overdue);
  }
}

TEntryResult THostJoin::TakeEntry(platform::TcpConnectionId id, const TNetEntryMsg& entry) {
  const auto peer = peers_.find(id);
  if (peer == peers_.end()) {
    TEntryResult unknown;
    unknown.error = TEntryRefusal::kNoPendingJoin;
    unknown.reason = "entry on a connection that never came in";
    return unknown;
  }
  const uint32_t ip = peer->second.ip;
  const TEntryResult entered = table_.TakeEntry(id, peer->second, entry, gate_.MayTryPassword(ip));
  if (entered.error == TEntryRefusal::kWrongPassword)
    gate_.CountWrongPassword(ip);
  if (!entered.ok())
    return entered;
  gate_.Leave(id);
  glb_.Net.NetEvents.Joining.store(kOff);
  return entered;
}

void THostJoin::Forget(platform::TcpConnectionId id) {
  peers_.erase(id);
  gate_.Leave(id);
}

}  // namespace qx

// The host's side of a join: where a join is accepted. A joiner asks by UDP
// (nmJoin) and is answered at once, from nothing kept: accepted with a nonce
// made from its address, port and the time (join_nonce.h); busy (ask again
// shortly) while the entry gate would refuse a connection; full; or of
// another protocol. It then connects by TCP; the connection holds no place in
// the room until its entry (name and a digest of the nonce and the password)
// is taken, the entry gate bounds the connections that wait for theirs, and an
// address that sends too many wrong passwords is not checked for a while. The
// entry's digest is checked in an open room too: it shows that the joiner
// receives the host's answers at the UDP port it names.
//
// Network thread only, but for Open (the window thread, before the room's sockets open).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "online/transport/entry_gate.h"
#include "online/transport/join_nonce.h"
#include "online/transport/net_msg.h"
#include "online/transport/room_table.h"
#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/tcp_server.h"

namespace platform {
class UdpSocket;
}  // namespace platform

namespace qx {

class TGlobalVEK;
class TRoomLog;

class THostJoin {
 public:
  THostJoin(TGlobalVEK& glb, platform::Clock& clock, TRoomTable& table, TRoomLog& log);

  // A fresh room, locked with `password` (empty: open): a new secret for its nonces, and
  // every join answered for an earlier room, and who knocked, forgotten. Fails when no secret
  // can be drawn.
  platform::Outcome<platform::RandomError> Open(std::string_view password);
  // Answers the join request `join` from `from` on `udp` (none: the room is closing, and
  // nothing is sent); an accepted join raises the global state's joining flag.
  void AnswerRequest(platform::UdpSocket* udp, const platform::NetAddress& from,
                     const TNetJoinMsg& join);
  // A TCP connection came in: it waits for its entry, or, when every waiting one is within its
  // grace, it is refused; older ones may make way for it. The connections to close: those
  // that made way, and the newcomer itself when it was refused.
  std::vector<platform::TcpConnectionId> Arrive(const platform::TcpConnectionInfo& connection);
  // The connections that sent no entry in time, to close (on the gate's tick).
  std::vector<platform::TcpConnectionId> Overdue();
  // The entry on connection `id`: the slot it was given, or why it was refused (the caller
  // then closes the connection).
  TEntryResult TakeEntry(platform::TcpConnectionId id, const TNetEntryMsg& entry);
  // Connection `id` closed.
  void Forget(platform::TcpConnectionId id);

 private:
  // The answer an entry shows: the nonce of this address, port and slice.
  struct TAnswer {
    uint32_t Ip = 0;
    uint32_t Port = 0;
    int64_t Slice = 0;
    auto operator<=>(const TAnswer&) const = default;
  };
  struct TDigestCheck : platform::Outcome<TEntryRefusal> {
    TAnswer Answer;  // when ok()
  };
  // The answer's kind to a join request carrying `protocol`.
  uint32_t AnswerKind(uint32_t protocol) const;
  // The answer whose nonce made the entry's digest, checked against the nonces of the
  // connection's address and the entry's port; or why the entry is refused.
  TDigestCheck CheckDigest(uint32_t ip, const TNetEntryMsg& entry);

  TGlobalVEK& glb_;
  TRoomTable& table_;
  TRoomLog& log_;
  TEntryGate gate_;
  TJoinNonces nonces_;
  std::string password_;                                             // the room's, empty when open
  std::map<platform::TcpConnectionId, platform::NetAddress> peers_;  // each connection's address
  // The answer each member entered with: one answer holds one place at a time.
  std::map<platform::TcpConnectionId, TAnswer> places_;
};

}  // namespace qx

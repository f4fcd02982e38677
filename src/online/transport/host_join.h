// The host's side of a join: where a join is accepted. A joiner asks by UDP
// (nmJoin) and is answered from the member table: accepted with a nonce, busy,
// full or of another protocol. It then connects by TCP; the connection holds
// no place in the room until its entry (name and password digest) is taken,
// the entry gate bounds the connections that wait for theirs, and an address
// that sends too many wrong passwords is not checked for a while.
//
// Network thread only, but for Clear (the window thread, before the room opens).
#pragma once

#include <map>

#include "online/transport/entry_gate.h"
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

  // A fresh room: every join answered for an earlier one, and who knocked, forgotten.
  void Clear();
  // Answers the join request `join` from `from` on `udp` (none: the room is closing, and
  // nothing is sent); a new pending join raises the global state's joining flag.
  void AnswerRequest(platform::UdpSocket* udp, const platform::NetAddress& from,
                     const TNetJoinMsg& join);
  // A TCP connection came in; the oldest waiting ones may be closed to let it in.
  void Arrive(platform::TcpServer& server, const platform::TcpConnectionInfo& connection);
  // Closes the connections that sent no entry in time (on the gate's tick).
  void CloseOverdue(platform::TcpServer& server);
  // The entry on connection `id`: the slot it was given, or why it was refused (the caller
  // then closes the connection).
  TEntryResult TakeEntry(platform::TcpConnectionId id, const TNetEntryMsg& entry);
  // Connection `id` closed.
  void Forget(platform::TcpConnectionId id);

 private:
  TGlobalVEK& glb_;
  TRoomTable& table_;
  TRoomLog& log_;
  TEntryGate gate_;
  std::map<platform::TcpConnectionId, platform::NetAddress> peers_;  // each connection's address
};

}  // namespace qx

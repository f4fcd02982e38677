// The peer network object of a room: one host and up to three guests, every
// message between a guest and the host. It owns the room's sockets, the
// member table, the reliable (TCP) and fast (UDP) send paths, the key-send
// thread and the message handlers, and hands each message to its part: the
// host's side of a join to host_join.h, the lobby's port check to
// lobby_port_check.h, the chat relay to chat_relay.h; a guest's join is here.
//
// Threads: UDP and the host's TCP arrive on the network thread; a guest's TCP
// is read by PollClient on the frame-loop thread; the key-send thread sends;
// MakeRoom, StartJoin and Disconnect run on the window thread, and a join
// started there waits for the host on the join thread. A player record that
// reaches the host waits for the frame-loop thread (DrainHostRecords).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/match_net.h"
#include "app/net/room_net.h"
#include "online/transport/chat_relay.h"
#include "online/transport/host_join.h"
#include "online/transport/key_send_thread.h"
#include "online/transport/lobby_port_check.h"
#include "online/transport/msg_reassembler.h"
#include "online/transport/net_receiver.h"
#include "online/transport/net_send.h"
#include "online/transport/peer_check.h"
#include "online/transport/room_log.h"
#include "online/transport/room_table.h"
#include "platform/clock.h"
#include "platform/net_address.h"
#include "platform/net_faults.h"
#include "platform/net_service.h"
#include "platform/net_ticker.h"
#include "platform/tcp_client.h"
#include "platform/tcp_server.h"
#include "platform/udp_socket.h"
#include "platform/worker_thread.h"

namespace qx {

class TAllObTx;
class TGlobalVEK;

// MakeRoom's results.
enum TMakeRoomResult : int {
  mrMade = 0,
  mrAlreadyActive = 1,
  mrUdpFailed = 2,
  mrTcpFailed = 3,
  mrNoSecret = 4,  // the room's secret for its join answers could not be drawn
};

// JoinRoom's results.
enum TJoinRoomResult : int {
  jrJoined = 0,
  jrAlreadyActive = 1,
  jrUdpFailed = 2,
  jrConnectFailed = 3,
  jrBadAddress = 7,
  jrNoAnswer = 8,
  jrEntryFailed = 10,  // the host took the connection and never answered the entry
  jrRoomFull = 11,
  jrWrongProtocol = 12,
  jrCalledOff = 13,     // Disconnect came first: the join opened nothing
  jrRoomBusy = 14,      // the host answered busy to every request
  jrEntryRefused = 15,  // the host closed the connection on the entry (a wrong password, a
                        // room that filled meanwhile, an answer that came too late, or a
                        // crowded door that closed it at once and had room when asked again)
};

// The guest's UDP ports: the first is drawn in this range, the next ones follow it.
inline constexpr uint16_t kGuestUdpFirst = 50001;
inline constexpr uint16_t kGuestUdpLast = 51000;

class TTurnqNet final : public TRoomNet, public TMatchNet, public TNetSend {
 public:
  // The join requests a guest sends at most, each answered or not, busy or not.
  static constexpr int kJoinRequests = 5;

  struct TOptions {
    std::shared_ptr<platform::NetFaults> Faults;  // null: no faults (the game)
    TAllObTx* Block = nullptr;                    // where received rosters go; null: checked only
  };

  TTurnqNet(TGlobalVEK& glb, platform::Clock& clock, TOptions options);
  ~TTurnqNet() override;
  TTurnqNet(const TTurnqNet&) = delete;
  TTurnqNet& operator=(const TTurnqNet&) = delete;

  // Host: opens the room on `port` (0: a free port, the same for UDP and TCP).
  int MakeRoom(uint16_t port, uint32_t max_members, std::string_view name,
               std::string_view password = {});
  // Guest: joins "a.b.c.d[:port]" (default port 50000) from local UDP port
  // `local_udp_port` (0: drawn; a busy one is passed over).
  int JoinRoom(std::string_view host_address, uint16_t local_udp_port, std::string_view name,
               std::string_view password = {});
  // Guest: JoinRoom on the join thread, so the caller never waits on the network (for a host
  // that does not answer that is seconds); TakeJoinOutcome gives its result once it ended.
  void StartJoin(std::string host_address, uint16_t local_udp_port, std::string name,
                 std::string password);
  // The result of the last StartJoin once it ended, taken once; nothing while it runs.
  std::optional<int> TakeJoinOutcome();
  // Leaves the room: closes every socket. The member table keeps its contents. A join on its
  // way is called off: it ends with jrCalledOff and leaves no socket open.
  void Disconnect();
  // Guest: tells the host it leaves (kind 19).
  void LeaveRoom() override;
  // Host: lets the member of `slot` go as if it had left: its connection is closed and the
  // others' lists no longer show it; the room goes on.
  void LetGo(uint32_t slot);
  // Stops relaying chat (a match sync started at the host).
  void StopRelay() { relay_.Stop(); }

  // The port the room is on (host) or was joined at (guest).
  uint16_t RoomPort() const { return room_port_.load(); }
  // The guest's own UDP port.
  uint16_t LocalUdpPort() const;
  uint32_t MemberCount() const;
  TNetMemberTable Members() const { return table_.Members(); }

  // Sends a chat (101) or control text (102), Shift-JIS.
  void SendText(std::string_view text, bool control);
  void HostBroadcast(std::span<const uint8_t> message, bool reliable, bool to_self);
  void HostSendTo(std::span<const uint8_t> message, bool reliable, uint32_t slot);
  void GuestSend(std::span<const uint8_t> message, bool reliable);

  // The port check at lobby login: kind 11 is taken from lobby_ip while it runs.
  void SetPortCheck(bool running, uint32_t lobby_ip) { port_check_.Set(running, lobby_ip); }
  bool UdpProbeSeen() const { return port_check_.ProbeSeen(); }

  // Host: applies the player records that arrived since the last call (frame-loop thread).
  void DrainHostRecords() { receiver_.DrainRecords(); }
  TKeySendThread& KeySend() { return key_send_; }
  TRoomLog& Log() { return log_; }
  std::mutex& RecvKeyLock() { return recv_key_lock_; }
  // Milliseconds since the last message from member `slot` (a guest hears only the host),
  // counted from the last RestartSilence at the latest.
  int64_t MsSinceHeard(uint32_t slot) const { return receiver_.MsSinceHeard(slot); }
  void RestartSilence() { receiver_.RestartSilence(); }
  // The room's clock, which every wait for a member reads.
  const platform::Clock& RoomClock() const { return clock_; }
  // Host: the member list to every guest (again), each copy as that guest may see it: while the
  // exchange runs, a guest in it sees only the members in it.
  void SendMemberLists();
  // Host: the guests that asked for the sync while the exchange ran (bit 1 << slot), taken.
  uint8_t TakeSyncWaitsInExchange() { return receiver_.TakeSyncWaitsInExchange(); }
  // Messages dropped by the checks so far.
  uint64_t DroppedCount() const { return dropped_.load(); }

  // TNetView / TRoomNet / TMatchNet
  bool IsActive() const override { return active_.load(); }
  int32_t OwnSlot() const override;
  bool IsHost() const override { return active_.load() && hosting_.load(); }
  bool IsMember(int32_t member) const override;
  bool PollClient() override;
  void ProcessPendingMessages() override {}
  void AddRoomLog(std::string_view text) override { log_.Add(text); }
  bool Active() const override { return IsActive(); }
  int32_t AvgRttMs() const override { return static_cast<int32_t>(key_send_.RttStats().Avg); }
  void SleepMs(int32_t ms) override;

  // TNetSend
  bool IsHostNow() const override { return IsHost(); }
  uint32_t OwnSlotNow() const override { return static_cast<uint32_t>(OwnSlot()); }
  void Send(std::span<const uint8_t> message, bool reliable) override;
  void SendTo(std::span<const uint8_t> message, bool reliable, uint32_t slot) override;

 private:
  struct TSockets {
    std::shared_ptr<platform::UdpSocket> Udp;
    std::shared_ptr<platform::TcpServer> Server;
    std::shared_ptr<platform::TcpClient> Client;
    std::shared_ptr<platform::NetTicker> Gate;  // host: closes connections past their deadline
  };

  TSockets Sockets() const;
  void ResetSockets();
  void CloseSockets(TSockets& sockets);
  // mrMade, mrUdpFailed or mrTcpFailed.
  int OpenHostSockets(uint16_t port);
  void SayPortTakenHere(const char* protocol, uint16_t port, const platform::NetResult& failed);
  platform::NetResult OpenGuestUdp(uint16_t first_port);
  int JoinNow(std::string_view host_address, uint16_t local_udp_port, std::string_view name,
              std::string_view password);
  // The answers to one round of join requests.
  struct TJoinAnswer {
    uint32_t Kind = 0;  // the answer that stands; 0 when none came or the join was called off
    bool Busy = false;  // the host answered busy to a request of the round
  };
  // Asks until the host accepts, refuses, or `requests_left` requests (counted down) went
  // unanswered or were answered busy.
  TJoinAnswer AwaitJoinAnswer(int& requests_left);
  // Connects and sends the entry with the accepted answer's port and nonce: jrJoined (the
  // connection is the room's) or why not (jrEntryRefused: closed before a byte came).
  int Enter(std::string_view name, std::string_view password);
  // The host's answer to the entry sent on `client`: jrJoined (what came stays for PollClient),
  // jrEntryRefused, jrEntryFailed (no answer) or jrCalledOff.
  int AwaitEntryAnswer(platform::TcpClient& client);
  bool JoinCalledOff();
  // The join's connection becomes the room's, unless Disconnect called the join off.
  bool TakeJoinedClient(std::shared_ptr<platform::TcpClient> client);
  void Drop(const char* path, std::string_view reason);
  // Host: the member of connection `id` leaves the room: its place is freed, its connection
  // closed, and the others' lists no longer show it.
  void FreeMember(platform::TcpConnectionId id);

  // Network thread.
  void OnUdp(const platform::NetAddress& from, std::span<const uint8_t> bytes);
  void OnJoinRequest(const platform::NetAddress& from, std::span<const uint8_t> bytes);
  void OnJoinAnswer(uint32_t kind, std::span<const uint8_t> bytes);
  void OnTcpAccept(platform::TcpServer& server, const platform::TcpConnectionInfo& connection);
  void OnTcpData(platform::TcpConnectionId id, std::span<const uint8_t> bytes);
  void OnHostTcpMessage(platform::TcpConnectionId id, std::span<const uint8_t> bytes);
  void OnEntry(platform::TcpConnectionId id, std::span<const uint8_t> bytes);
  void OnTcpClose(const platform::TcpConnectionInfo& connection);
  // Frame-loop thread (guest).
  void OnGuestTcpMessage(std::span<const uint8_t> bytes);

  // Host: whether member `slot` is in the running exchange (a newcomer waits outside it).
  bool StartedByHost(uint32_t slot) const;
  // A member's loss that ends the room.
  void OnNetDisconnect();
  // Host: a member left alone (its leave message, or a newcomer's closed connection): the
  // others are sent the list without it and the room goes on.
  void OnMemberLeave();

  TGlobalVEK& glb_;
  platform::Clock& clock_;
  const TOptions options_;
  TRoomLog log_;
  TRoomTable table_;
  THostJoin host_join_;
  TLobbyPortCheck port_check_;
  TChatRelay relay_;
  std::mutex recv_key_lock_;  // the receive buffers of the global state
  std::mutex lists_lock_;     // one member list sending at a time, so the last made goes last
  platform::NetService service_;
  mutable std::mutex sockets_lock_;  // guards sockets_ (the pointers, not the sockets)
  TSockets sockets_;
  std::map<platform::TcpConnectionId, TMsgReassembler> streams_;  // network thread only
  std::mutex client_lock_;         // guards client_stream_ (PollClient against a new room)
  TMsgReassembler client_stream_;  // the guest's stream from the host
  std::atomic<bool> active_{false};
  std::atomic<bool> hosting_{false};
  std::atomic<uint16_t> room_port_{0};
  std::atomic<uint32_t> own_slot_{0};
  std::atomic<uint32_t> own_member_id_{0};
  std::atomic<uint64_t> dropped_{0};
  platform::NetAddress host_addr_;  // guest: where the host is (set before the sockets open)
  std::mutex join_lock_;            // guards the join answer below
  std::condition_variable join_answered_;
  bool joining_ = false;
  bool join_called_off_ = false;     // Disconnect came during the join
  std::optional<int> join_outcome_;  // the join thread's result, until taken
  uint32_t join_answer_ = 0;         // the answer's kind, 0 none yet
  uint32_t seen_udp_port_ = 0;
  uint32_t join_nonce_ = 0;
  TKeySendThread key_send_;
  TNetReceiver receiver_;
  platform::WorkerThread join_thread_;  // last: joined before the rest goes
};

}  // namespace qx

// A guest's join against a host whose door closes connections at once while every place in it
// is taken. The guest cannot tell such a close from a refused entry (both close the connection
// before a byte comes), but the door's host answers busy to join requests while it is crowded:
// a guest turned away asks again, and either gets in on a later try or ends with the busy answer;
// one whose entry was refused, asked again, is answered at once and ends refused without sending
// its entry (and so its password) again. This process plays the host by a script, with the
// real guest's join over real sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/glb_record.h"
#include "online/transport/net_msg.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_service.h"
#include "platform/tcp_server.h"
#include "platform/udp_socket.h"

namespace qx {
namespace {

constexpr int kPortTries = 16;
constexpr size_t kMaxConnections = 8;

// What the scripted host does with one connection.
enum class TDoor {
  kClosesAtOnce,  // the door is full: closed as it comes, before its entry is read
  kRefusesEntry,  // the entry is read and refused (a wrong password)
  kTakesEntry,    // the entry is taken: the member list goes back
};

// A host that answers the join requests with `answers` in turn (the last one over and over) and
// treats the connections with `doors` in turn (the last one likewise).
class TScriptedHost {
 public:
  TScriptedHost(std::vector<uint32_t> answers, std::vector<TDoor> doors)
      : answers_(answers.begin(), answers.end()), doors_(doors.begin(), doors.end()) {}

  // Opens UDP and TCP on one free port; false when none could be had.
  bool Open() {
    for (int i = 0; i < kPortTries; ++i) {
      udp_ = std::make_unique<platform::UdpSocket>(service_);
      const auto answer = [this](const platform::NetAddress& from, std::span<const uint8_t> bytes) {
        Answer(from, bytes);
      };
      if (!udp_->Open({platform::kLoopbackIp, 0}, answer).ok())
        continue;
      tcp_ = std::make_unique<platform::TcpServer>(service_);
      platform::TcpServer::Handlers handlers;
      handlers.on_accept = [this](const platform::TcpConnectionInfo& c) { Accept(c.id); };
      handlers.on_data = [this](platform::TcpConnectionId id, std::span<const uint8_t> bytes) {
        Data(id, bytes);
      };
      if (tcp_->Listen({platform::kLoopbackIp, udp_->LocalPort()}, kMaxConnections, handlers).ok())
        return true;
    }
    return false;
  }
  uint16_t Port() const { return udp_->LocalPort(); }
  int Requests() const { return requests_.load(); }
  int Entries() const { return entries_.load(); }

 private:
  template <typename T>
  static T Next(std::deque<T>& script) {
    const T next = script.front();
    if (script.size() > 1)
      script.pop_front();
    return next;
  }

  void Answer(const platform::NetAddress& from, std::span<const uint8_t> bytes) {
    if (bytes.size() < sizeof(TNetJoinMsg) || ReadHeader(bytes).Kind != nmJoin)
      return;
    requests_.fetch_add(1);
    TNetJoinAnswerMsg answer{};
    {
      std::lock_guard<std::mutex> guard(lock_);
      answer.Head = {Next(answers_), 0, sizeof(answer) - kHeaderBytes};
    }
    answer.SeenPort = from.port;
    udp_->SendTo(from, RecordBytes(answer));
  }

  void Accept(platform::TcpConnectionId id) {
    std::lock_guard<std::mutex> guard(lock_);
    const TDoor door = Next(doors_);
    if (door == TDoor::kClosesAtOnce) {
      tcp_->Close(id);
      return;
    }
    open_[id] = door;
  }

  void Data(platform::TcpConnectionId id, std::span<const uint8_t>) {
    TDoor door = TDoor::kClosesAtOnce;
    {
      std::lock_guard<std::mutex> guard(lock_);
      const auto found = open_.find(id);
      if (found == open_.end())
        return;
      door = found->second;
      open_.erase(found);
    }
    entries_.fetch_add(1);
    if (door == TDoor::kRefusesEntry) {
      tcp_->Close(id);
      return;
    }
    TNetMembersMsg members{};
    members.Head = {nmMembers, 0, sizeof(TNetMemberTable)};
    tcp_->Send(id, RecordBytes(members));
  }

  platform::NetService service_;
  std::unique_ptr<platform::UdpSocket> udp_;
  std::unique_ptr<platform::TcpServer> tcp_;
  std::mutex lock_;  // guards the scripts and open_
  std::deque<uint32_t> answers_;
  std::deque<TDoor> doors_;
  std::map<platform::TcpConnectionId, TDoor> open_;
  std::atomic<int> requests_{0};
  std::atomic<int> entries_{0};
};

struct TDoorCase {
  const char* What;
  std::vector<uint32_t> Answers;
  std::vector<TDoor> Doors;
  int Result;
  int Entries;  // entries the host read
};

TEST(RoomDoor, AGuestTurnedAwayAtACrowdedDoorAsksAgainAndGetsInOrEndsBusy) {
  const TDoorCase cases[] = {
      {"the door had room again at a later try",
       {nmJoinOk, nmBusy, nmJoinOk},
       {TDoor::kClosesAtOnce, TDoor::kTakesEntry},
       jrJoined,
       1},
      {"the door stayed crowded", {nmJoinOk, nmBusy}, {TDoor::kClosesAtOnce}, jrRoomBusy, 0},
      {"the entry was refused and the host has room",
       {nmJoinOk},
       {TDoor::kRefusesEntry},
       jrEntryRefused,
       1},
  };
  for (const TDoorCase& c : cases) {
    SCOPED_TRACE(c.What);
    TScriptedHost host(c.Answers, c.Doors);
    ASSERT_TRUE(host.Open());
    TGlobalVEK glb(TGlobalVEK::NoFile{});
    TTurnqNet guest(glb, platform::SystemClock(), {});
    EXPECT_EQ(guest.JoinRoom("127.0.0.1:" + std::to_string(host.Port()), 0, "guest"), c.Result);
    EXPECT_EQ(host.Entries(), c.Entries) << "a refused entry is not sent again";
    EXPECT_LE(host.Requests(), TTurnqNet::kJoinRequests) << "within its requests";
  }
}

}  // namespace
}  // namespace qx

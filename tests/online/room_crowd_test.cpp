// A room against a crowd. The host and the guest are test peers (qxnetpeer),
// each a process of its own; this process attacks the host from loopback
// addresses other than theirs (127.0.0.2 and up: Linux routes all of 127/8 to
// lo), with join requests repeated from 64 sockets at 32 addresses that never
// enter, or with silent TCP connections that fill the host's door to every
// address's cap from one address fewer than it takes to fill it, reopened as
// soon as the host closes them and again just before their grace ends. The
// guest gets in every time, as it does with no attack, on clean sockets and
// through the fault shim's loss.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/support/peer_process.h"
#include "online/transport/entry_gate.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_service.h"
#include "platform/tcp_client.h"
#include "platform/udp_socket.h"

namespace qx {
namespace {

using test::NumberAfter;
using test::TPeerProcess;

// The attackers' first address: the host and the guest are at 127.0.0.1.
constexpr uint32_t kFirstAttacker = platform::kLoopbackIp + 1;
constexpr uint32_t kRepeaterAddresses = 32;
constexpr uint32_t kRepeatersPerAddress = 2;
constexpr auto kRepeatEvery = std::chrono::milliseconds(100);
// The door's places but the last address's, every address at its cap.
constexpr uint32_t kSilentAddresses = TEntryGate::kCrowdAddresses - 1;
constexpr uint32_t kSilentPerAddress = TEntryGate::kMaxWaitingPerAddress;
constexpr uint32_t kSilentConnections = kSilentAddresses * kSilentPerAddress;
// A silent connection is reopened this long after it opened: just before the host's grace for
// an entry ends, so that it always waits within its grace.
constexpr auto kReopenAfter = std::chrono::milliseconds(TEntryGate::kEntryGraceMs - 400);
constexpr auto kConnectLimit = std::chrono::seconds(5);
constexpr auto kCrowdStep = std::chrono::milliseconds(1);
constexpr int kRounds = 3;  // guests who join one after another
constexpr char kLoss[] = "loss=.2,seed=41";

// Join requests from many sockets, each asking again and again and never entering.
class TJoinRepeaters {
 public:
  explicit TJoinRepeaters(uint16_t port) : host_{platform::kLoopbackIp, port} {
    for (uint32_t a = 0; a < kRepeaterAddresses; ++a) {
      for (uint32_t s = 0; s < kRepeatersPerAddress; ++s) {
        sockets_.push_back(std::make_unique<platform::UdpSocket>(service_));
        EXPECT_TRUE(sockets_.back()
                        ->Open({kFirstAttacker + a, 0},
                               [this](const platform::NetAddress&, std::span<const uint8_t>) {
                                 answers_.fetch_add(1);
                               })
                        .ok());
      }
    }
    thread_ = std::thread([this] {
      const TNetJoinMsg join{{nmJoin, kNoSender, 0}, kNetProtocol};
      while (!stop_.load()) {
        for (const auto& socket : sockets_)
          socket->SendTo(host_, RecordBytes(join));
        std::this_thread::sleep_for(kRepeatEvery);
      }
    });
  }
  ~TJoinRepeaters() {
    stop_.store(true);
    thread_.join();
  }
  // Answers the host sent the repeaters so far.
  uint64_t Answers() const { return answers_.load(); }

 private:
  const platform::NetAddress host_;
  platform::NetService service_;
  std::vector<std::unique_ptr<platform::UdpSocket>> sockets_;
  std::atomic<uint64_t> answers_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// TCP connections from many addresses, each as many as the host lets one address hold, that
// never send a byte, each opened again as soon as the host closes it and again just before its
// grace ends.
class TSilentCrowd {
 public:
  explicit TSilentCrowd(uint16_t port) : host_{platform::kLoopbackIp, port} {
    thread_ = std::thread([this] { Run(); });
  }
  ~TSilentCrowd() {
    stop_.store(true);
    thread_.join();
  }
  // Connections opened so far.
  uint64_t Opened() const { return opened_.load(); }
  // Waits until every connection was opened once.
  void AwaitFull() const {
    while (Opened() < kSilentConnections)
      std::this_thread::sleep_for(kCrowdStep);
  }

 private:
  struct TSquatter {
    std::unique_ptr<platform::TcpClient> Client;
    std::chrono::steady_clock::time_point Since;
  };
  void Run() {
    std::vector<TSquatter> squatters(kSilentConnections);
    while (!stop_.load()) {
      for (uint32_t c = 0; c < kSilentConnections; ++c) {
        TSquatter& s = squatters[c];
        const auto now = std::chrono::steady_clock::now();
        if (s.Client && !s.Client->Poll().disconnected && now - s.Since < kReopenAfter)
          continue;
        s.Client = std::make_unique<platform::TcpClient>(service_);
        s.Since = now;
        if (s.Client->Connect(host_, kConnectLimit, kFirstAttacker + c / kSilentPerAddress).ok())
          opened_.fetch_add(1);
      }
      std::this_thread::sleep_for(kCrowdStep);
    }
  }

  const platform::NetAddress host_;
  platform::NetService service_;
  std::atomic<uint64_t> opened_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

enum class TAttack { kNone, kJoinRepeaters, kSilentConnections };

struct TCrowdCase {
  const char* Name;
  TAttack Attack;
  const char* Faults;  // null: clean sockets
};

void PrintTo(const TCrowdCase& c, std::ostream* out) {
  *out << c.Name;
}

class RoomCrowdTest : public ::testing::TestWithParam<TCrowdCase> {
 protected:
  std::vector<std::string> WithFaults(std::vector<std::string> args) const {
    if (GetParam().Faults != nullptr)
      args.insert(args.end(), {"--net-faults", GetParam().Faults});
    return args;
  }
};

TEST_P(RoomCrowdTest, AGuestGetsInEveryTime) {
  TPeerProcess host(QX_NETPEER, WithFaults({"--host", "0", "--name", "host"}));
  const auto made = host.WaitForPrefix("made ");
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(NumberAfter(*made, "made"), mrMade);
  const auto port = static_cast<uint16_t>(NumberAfter(*made, "port"));

  std::unique_ptr<TJoinRepeaters> repeaters;
  std::unique_ptr<TSilentCrowd> crowd;
  if (GetParam().Attack == TAttack::kJoinRepeaters)
    repeaters = std::make_unique<TJoinRepeaters>(port);
  if (GetParam().Attack == TAttack::kSilentConnections) {
    crowd = std::make_unique<TSilentCrowd>(port);
    crowd->AwaitFull();
  }

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("guest " + std::to_string(round));
    TPeerProcess guest(QX_NETPEER, WithFaults({"--join", "127.0.0.1:" + std::to_string(port),
                                               "--name", "g" + std::to_string(round)}));
    const auto joined = guest.WaitForPrefix("joined ");
    ASSERT_TRUE(joined.has_value());
    ASSERT_EQ(NumberAfter(*joined, "joined"), jrJoined)
        << ::testing::PrintToString(host.Seen()) << ::testing::PrintToString(guest.Seen());
    const auto slot = guest.WaitFor(
        [](const std::string& l) { return l.rfind("slot ", 0) == 0 && l != "slot 0"; });
    ASSERT_TRUE(slot.has_value()) << "the member list never came";
    guest.Command("leave");  // its place is free for the next
  }
  // The attack ran all along.
  if (repeaters)
    EXPECT_GT(repeaters->Answers(), 0u);
  if (crowd)
    EXPECT_GE(crowd->Opened(), static_cast<uint64_t>(kSilentConnections));
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, RoomCrowdTest,
    ::testing::Values(TCrowdCase{"NoAttack", TAttack::kNone, nullptr},
                      TCrowdCase{"JoinRepeaters", TAttack::kJoinRepeaters, nullptr},
                      TCrowdCase{"SilentConnections", TAttack::kSilentConnections, nullptr},
                      TCrowdCase{"NoAttackThroughLoss", TAttack::kNone, kLoss},
                      TCrowdCase{"JoinRepeatersThroughLoss", TAttack::kJoinRepeaters, kLoss},
                      TCrowdCase{"SilentConnectionsThroughLoss", TAttack::kSilentConnections,
                                 kLoss}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qx

/*
 * Exercises UdpSocket and the fault shim over loopback, each test on its own NetService. Listener
 * opens a socket on a free loopback port and stores every datagram its handler receives in a
 * NetInbox; the tests send between Listeners and wait on those inboxes. The fault tests run
 * numbered key records from a socket with a NetFaults shim and compare per-kind counts and arrival
 * order, including a second run with the same seed.
 */
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/net_faults.h"
#include "platform/net_service.h"
#include "support/net_inbox.h"

namespace platform {
namespace {

using qxtest::NetInbox;

// Port 0 lets the system pick a free port.
constexpr NetAddress kAnyLoopbackPort{kLoopbackIp, 0};

// One received datagram and the address it came from.
struct Datagram {
  NetAddress from;
  std::vector<std::uint8_t> bytes;
};

// A socket on 127.0.0.1 at a free port that keeps what it receives.
struct Listener {
  // The handler captures this, so a Listener must not move. The inbox is declared before the
  // socket, so the socket is destroyed first and its handler never writes into a destroyed inbox.
  explicit Listener(NetService& service, std::shared_ptr<NetFaults> faults = nullptr)
      : socket(service, std::move(faults)) {
    opened = socket.Open(kAnyLoopbackPort,
                         [this](const NetAddress& from, std::span<const std::uint8_t> bytes) {
                           inbox.Add({from, {bytes.begin(), bytes.end()}});
                         });
  }
  NetAddress Address() const { return {kLoopbackIp, socket.LocalPort()}; }

  NetInbox<Datagram> inbox;
  UdpSocket socket;
  NetResult opened;
};

// The source reported with a datagram must be the sender's bound address, so a reply sent to it
// arrives.
TEST(UdpSocket, DatagramsGoBothWaysWithTheirSource) {
  NetService service;
  Listener host(service);
  Listener guest(service);
  ASSERT_TRUE(host.opened.ok()) << host.opened.reason;
  ASSERT_TRUE(guest.opened.ok()) << guest.opened.reason;
  ASSERT_NE(host.socket.LocalPort(), 0);

  const std::vector<std::uint8_t> request{1, 0, 0, 0, 0xFF};
  ASSERT_TRUE(guest.socket.SendTo(host.Address(), request).ok());
  ASSERT_TRUE(host.inbox.WaitForCount(1));
  const Datagram got = host.inbox.Items()[0];
  EXPECT_EQ(got.bytes, request);
  EXPECT_EQ(got.from, guest.Address());

  const std::vector<std::uint8_t> answer{2, 0, 4};
  ASSERT_TRUE(host.socket.SendTo(got.from, answer).ok());
  ASSERT_TRUE(guest.inbox.WaitForCount(1));
  EXPECT_EQ(guest.inbox.Items()[0].bytes, answer);
  EXPECT_EQ(guest.inbox.Items()[0].from, host.Address());
}

// kMaxDatagramBytes is the largest size accepted; one byte more is refused before sending.
TEST(UdpSocket, TheLargestDatagramArrivesWholeAndALargerOneIsRefused) {
  NetService service;
  Listener host(service);
  Listener guest(service);
  std::vector<std::uint8_t> largest(kMaxDatagramBytes);
  for (std::size_t i = 0; i < largest.size(); ++i) {
    largest[i] = static_cast<std::uint8_t>(i * 7);
  }
  ASSERT_TRUE(guest.socket.SendTo(host.Address(), largest).ok());
  ASSERT_TRUE(host.inbox.WaitForCount(1));
  EXPECT_EQ(host.inbox.Items()[0].bytes, largest);

  largest.push_back(0);
  EXPECT_EQ(guest.socket.SendTo(host.Address(), largest).error, NetError::kTooLarge);
}

// A failed Open leaves the socket closed and able to Open again; the reason names the busy
// address.
TEST(UdpSocket, ABusyPortIsReportedSoTheCallerCanTryAnother) {
  NetService service;
  Listener first(service);
  ASSERT_TRUE(first.opened.ok());
  UdpSocket second(service);
  const NetResult busy = second.Open(first.Address(), [](const NetAddress&, auto) {});
  EXPECT_EQ(busy.error, NetError::kAddressInUse);
  EXPECT_NE(busy.reason.find(first.Address().ToString()), std::string::npos) << busy.reason;
  EXPECT_FALSE(second.IsOpen());
  EXPECT_TRUE(second.Open(kAnyLoopbackPort, [](const NetAddress&, auto) {}).ok());
  EXPECT_TRUE(second.IsOpen());
}

// Close on a closed socket does nothing; a closed socket reports port 0 and refuses to send.
TEST(UdpSocket, OpenTwiceIsRefusedAndAClosedSocketSendsNothing) {
  NetService service;
  Listener socket(service);
  EXPECT_EQ(socket.socket.Open(kAnyLoopbackPort, [](const NetAddress&, auto) {}).error,
            NetError::kAlreadyOpen);
  socket.socket.Close();
  socket.socket.Close();
  EXPECT_EQ(socket.socket.LocalPort(), 0);
  EXPECT_EQ(socket.socket.SendTo({kLoopbackIp, 1}, std::vector<std::uint8_t>{1}).error,
            NetError::kNotOpen);
}

// The port of a Listener just destroyed, so nothing listens there.
TEST(UdpSocket, ASendToANobodyPortLeavesTheSocketReceiving) {
  NetService service;
  Listener host(service);
  Listener guest(service);
  NetAddress nobody;
  {
    Listener gone(service);
    nobody = gone.Address();
  }
  // Linux reports the ICMP answer to the next receive; the socket goes on.
  ASSERT_TRUE(guest.socket.SendTo(nobody, std::vector<std::uint8_t>{1}).ok());
  ASSERT_TRUE(guest.socket.SendTo(host.Address(), std::vector<std::uint8_t>{2}).ok());
  ASSERT_TRUE(host.inbox.WaitForCount(1));
  ASSERT_TRUE(host.socket.SendTo(guest.Address(), std::vector<std::uint8_t>{3}).ok());
  EXPECT_TRUE(guest.inbox.WaitForCount(1));
}

// The handler closes the socket it was called for; the test expects exactly one call and a closed
// socket.
TEST(UdpSocket, AHandlerMayCloseItsOwnSocket) {
  NetService service;
  NetInbox<int> calls;
  UdpSocket socket(service);
  ASSERT_TRUE(socket
                  .Open(kAnyLoopbackPort,
                        [&](const NetAddress&, std::span<const std::uint8_t>) {
                          socket.Close();
                          calls.Add(1);
                        })
                  .ok());
  Listener sender(service);
  const NetAddress to{kLoopbackIp, socket.LocalPort()};
  ASSERT_TRUE(sender.socket.SendTo(to, std::vector<std::uint8_t>{1}).ok());
  ASSERT_TRUE(calls.WaitForCount(1));
  EXPECT_FALSE(socket.IsOpen());
}

// Stopping the service closes its sockets and refuses new ones; the Listener, destroyed after the
// service, must outlive it.
TEST(UdpSocket, AStoppedServiceRefusesSendsAndSocketsOutliveIt) {
  auto service = std::make_unique<NetService>();
  Listener socket(*service);
  ASSERT_TRUE(socket.opened.ok());
  service->Stop();
  EXPECT_FALSE(socket.socket.IsOpen());
  EXPECT_EQ(socket.socket.SendTo({kLoopbackIp, 1}, std::vector<std::uint8_t>{1}).error,
            NetError::kNotOpen);
  UdpSocket late(*service);
  EXPECT_EQ(late.Open(kAnyLoopbackPort, [](const NetAddress&, auto) {}).error, NetError::kNotOpen);
  service.reset();
}

// The handler stops the service from its own thread; the service's destructor at the end of the
// scope does the rest, and the handler runs only once.
TEST(NetService, AHandlerMayStopItsOwnServiceWhichIsJoinedLater) {
  NetInbox<int> calls;
  {
    NetService service;
    UdpSocket socket(service);
    ASSERT_TRUE(socket
                    .Open(kAnyLoopbackPort,
                          [&](const NetAddress&, std::span<const std::uint8_t>) {
                            service.Stop();
                            calls.Add(1);
                          })
                    .ok());
    Listener sender(service);
    ASSERT_TRUE(
        sender.socket.SendTo({kLoopbackIp, socket.LocalPort()}, std::vector<std::uint8_t>{1}).ok());
    ASSERT_TRUE(calls.WaitForCount(1));
    // After the stop, every socket of the service refuses to send.
    EXPECT_EQ(sender.socket.SendTo(sender.Address(), std::vector<std::uint8_t>{1}).error,
              NetError::kNotOpen);
  }
  EXPECT_EQ(calls.Items().size(), 1u);
}

// The tests' messages: kind, op, then a 32-bit sequence number.
constexpr std::uint8_t kKeyKind = 9;
constexpr std::uint8_t kControlKind = 5;
constexpr std::uint8_t kSyncStartOp = 8;
constexpr std::uint8_t kPingOp = 1;

// Six bytes: kind, op, then the number in host byte order at offset 2, which NumberOf reads back.
std::vector<std::uint8_t> Numbered(std::uint8_t kind, std::uint8_t op, std::uint32_t number) {
  std::vector<std::uint8_t> message{kind, op, 0, 0, 0, 0};
  std::memcpy(message.data() + 2, &number, sizeof number);
  return message;
}
std::uint32_t NumberOf(const std::vector<std::uint8_t>& message) {
  std::uint32_t number = 0;
  std::memcpy(&number, message.data() + 2, sizeof number);
  return number;
}
NetMessageTag TestTag(std::span<const std::uint8_t> message) {
  return message.size() < 2 ? NetMessageTag{} : NetMessageTag{message[0], message[1]};
}

// counts is what AllCounts returned, read here by kind; arrival_order holds the number of each
// received copy in arrival order, doubles included.
struct FaultRun {
  std::map<std::uint32_t, NetFaultCounts> counts;
  std::vector<std::uint32_t> arrival_order;
};

// Sends `count` numbered key records through a shim and waits for every copy
// the shim let through.
FaultRun RunFaults(const NetFaultConfig& config, std::uint32_t count) {
  NetService service;
  const auto faults = std::make_shared<NetFaults>(config);
  faults->SetClassifier(TestTag);
  Listener host(service);
  Listener guest(service, faults);
  // In bursts that the receiving socket's buffer holds, so that loopback itself loses nothing.
  constexpr std::uint32_t kBurst = 25;
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_TRUE(guest.socket.SendTo(host.Address(), Numbered(kKeyKind, 0, i)).ok());
    if ((i + 1) % kBurst == 0 || i + 1 == count) {
      const NetFaultCounts counts = faults->CountsFor(kKeyKind);
      EXPECT_TRUE(host.inbox.WaitForCount(counts.sent - counts.dropped + counts.duplicated));
    }
  }
  FaultRun run{faults->AllCounts(), {}};
  for (const Datagram& datagram : host.inbox.Items()) {
    run.arrival_order.push_back(NumberOf(datagram.bytes));
  }
  return run;
}

// Field by field, since the comparison needs every count used by the fault runs.
bool SameCounts(const NetFaultCounts& a, const NetFaultCounts& b) {
  return a.sent == b.sent && a.dropped == b.dropped && a.duplicated == b.duplicated &&
         a.reordered == b.reordered && a.delayed == b.delayed;
}

// At 5% each, 300 datagrams are lost, doubled and reordered; a second run with the same seed must
// give the same counts and the same multiset of numbers.
TEST(UdpFaults, LossDuplicationAndReorderHappenAlikeForOneSeed) {
  constexpr std::uint32_t kDatagrams = 300;
  constexpr std::uint32_t kFivePercent = 50'000;
  NetFaultConfig config;
  config.loss_ppm = kFivePercent;
  config.dup_ppm = kFivePercent;
  config.reorder_ppm = kFivePercent;
  config.seed = 2026;
  const FaultRun first = RunFaults(config, kDatagrams);
  const NetFaultCounts counts = first.counts.at(kKeyKind);
  EXPECT_EQ(counts.sent, kDatagrams);
  EXPECT_GT(counts.dropped, 0u);
  EXPECT_GT(counts.duplicated, 0u);
  EXPECT_GT(counts.reordered, 0u);
  // Arrival out of order shows that reordering reached the receiver.
  EXPECT_FALSE(std::is_sorted(first.arrival_order.begin(), first.arrival_order.end()));

  const FaultRun second = RunFaults(config, kDatagrams);
  EXPECT_TRUE(SameCounts(counts, second.counts.at(kKeyKind)));
  std::vector<std::uint32_t> first_set = first.arrival_order;
  std::vector<std::uint32_t> second_set = second.arrival_order;
  // Sorted before comparing, so only which datagrams arrived and how often counts.
  std::sort(first_set.begin(), first_set.end());
  std::sort(second_set.begin(), second_set.end());
  EXPECT_EQ(first_set, second_set) << "the same datagrams are lost and doubled";
}

// With only a delay set, every datagram is counted as delayed and every one still arrives.
TEST(UdpFaults, DelayedDatagramsAllArrive) {
  constexpr std::uint32_t kDatagrams = 50;
  NetFaultConfig config;
  config.delay_ms = 2;
  config.jitter_ms = 3;
  const FaultRun run = RunFaults(config, kDatagrams);
  EXPECT_EQ(run.counts.at(kKeyKind).delayed, kDatagrams);
  EXPECT_EQ(run.arrival_order.size(), kDatagrams);
}

// Three datagrams per round: a ping and a sync start of the control kind, and a key record with
// the sync start op; only the third control sync start may be lost.
TEST(UdpFaults, ADropRuleLosesExactlyTheNthTaggedDatagram) {
  constexpr std::uint32_t kRounds = 6;
  constexpr std::uint32_t kDroppedRound = 3;
  NetService service;
  const auto faults = std::make_shared<NetFaults>(NetFaultConfig{});
  faults->SetClassifier(TestTag);
  faults->AddDropRule({kControlKind, true, kSyncStartOp, kDroppedRound});
  Listener host(service);
  Listener guest(service, faults);
  // Each round: a ping and a sync start (same kind, other ops) and a key record.
  for (std::uint32_t round = 1; round <= kRounds; ++round) {
    guest.socket.SendTo(host.Address(), Numbered(kControlKind, kPingOp, round));
    guest.socket.SendTo(host.Address(), Numbered(kControlKind, kSyncStartOp, round));
    guest.socket.SendTo(host.Address(), Numbered(kKeyKind, kSyncStartOp, round));
  }
  constexpr std::uint32_t kPerRound = 3;
  // 6 rounds × 3 datagrams, minus the one dropped: 17.
  ASSERT_TRUE(host.inbox.WaitForCount(kRounds * kPerRound - 1));
  std::vector<std::uint32_t> sync_starts;
  for (const Datagram& datagram : host.inbox.Items()) {
    if (datagram.bytes[0] == kControlKind && datagram.bytes[1] == kSyncStartOp) {
      sync_starts.push_back(NumberOf(datagram.bytes));
    }
  }
  // The key records share the op but not the kind, so they are excluded here and never dropped.
  EXPECT_EQ(sync_starts, (std::vector<std::uint32_t>{1, 2, 4, 5, 6}));
  EXPECT_EQ(faults->CountsFor(kControlKind).dropped, 1u);
  EXPECT_EQ(faults->CountsFor(kKeyKind).dropped, 0u);
}

}  // namespace
}  // namespace platform

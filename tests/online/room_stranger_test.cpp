// A joined guest takes the host's datagrams only from the host's own address:
// a stranger on the same machine who sends a guest a message of the host's
// kinds is dropped before anything reads it. This process hosts; the guest is
// a test peer (qxnetpeer) in a process of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/glb_record.h"
#include "online/support/peer_process.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_service.h"
#include "platform/udp_socket.h"

namespace qx {
namespace {

using test::NumberAfter;
using test::TPeerProcess;

constexpr int64_t kTicksPerSecond = 1'000'000;
constexpr uint32_t kTheHost = 0;  // the host's slot
constexpr char kSnapshotRequestLog[] = "log OhSt:ミラーリング要求";
constexpr char kDroppedUdpLog[] = "log dropped udp";

// A UDP socket of its own on this machine: an address the guest never joined.
class TStranger {
 public:
  TStranger() {
    socket_.Open({platform::kAnyIp, 0},
                 [](const platform::NetAddress&, std::span<const uint8_t>) {});
  }
  void SendTo(uint16_t port, std::span<const uint8_t> bytes) {
    socket_.SendTo({platform::kLoopbackIp, port}, bytes);
  }

 private:
  platform::NetService service_;
  platform::UdpSocket socket_{service_};
};

// The host's control message asking for a snapshot: a guest that takes it says so in its log.
std::vector<uint8_t> SnapshotRequestFromTheHost() {
  TNetCtrlMsg msg{};
  msg.Head = {nmCtrl, kTheHost, sizeof(TNetCtrlMsg) - kHeaderBytes};
  msg.Op = ohSnapshotRequest;
  const auto bytes = RecordBytes(msg);
  return {bytes.begin(), bytes.end()};
}

TEST(RoomStranger, AGuestDropsTheHostsKindsFromAnyOtherAddress) {
  TGlobalVEK glb{TGlobalVEK::NoFile{}};
  platform::ManualClock clock{kTicksPerSecond};
  TTurnqNet host(glb, clock, TTurnqNet::TOptions{});
  ASSERT_EQ(host.MakeRoom(0, kMembers, "host", {}), mrMade);
  TPeerProcess guest(QX_NETPEER,
                     {"--join", "127.0.0.1:" + std::to_string(host.RoomPort()), "--name", "one"});
  const auto joined = guest.WaitForPrefix("joined ");
  ASSERT_TRUE(joined.has_value());
  ASSERT_EQ(NumberAfter(*joined, "joined"), jrJoined);
  const auto guest_udp = static_cast<uint16_t>(NumberAfter(*joined, "udp"));

  TStranger stranger;
  stranger.SendTo(guest_udp, SnapshotRequestFromTheHost());
  const auto answer = guest.WaitFor([](const std::string& line) {
    return line.rfind(kDroppedUdpLog, 0) == 0 || line.rfind(kSnapshotRequestLog, 0) == 0;
  });
  ASSERT_TRUE(answer.has_value()) << "the guest said nothing of the stranger's message";
  EXPECT_EQ(answer->rfind(kDroppedUdpLog, 0), 0u) << *answer;
}

}  // namespace
}  // namespace qx

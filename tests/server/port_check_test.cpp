// The port check's form and its two probes, over real sockets on loopback.
#include "port_check.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/asio/io_context.hpp>
#include <optional>
#include <string>

#include "server/support/lobby_crowd.h"
#include "server/support/room_port.h"
#include "tcp_port_probe.h"

namespace qxlobby::testing {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";
constexpr std::chrono::milliseconds kReceiveWait{5000};
// For a port that never answers: the probe can only give up, however late.
constexpr std::chrono::milliseconds kShortTimeout{500};
// Far above any wait a loaded machine brings: an answer other than the time-out never depends
// on the machine's speed.
constexpr std::chrono::milliseconds kFarTimeout{600'000};
constexpr int kSilentAddress = 2;  // 127.0.0.2, a machine whose port never answers

struct TFormCase {
  const char* Protocol;
  const char* Port;
  TPortCheckError Error;
};

TEST(PortCheckForm, AcceptsTcpOrUdpAndRoomPortsOnly) {
  const TFormCase kCases[] = {
      {"tcp", "50000", TPortCheckError::kNone},
      {"udp", "51000", TPortCheckError::kNone},
      {"tcp", "49999", TPortCheckError::kBadPort},
      {"tcp", "51001", TPortCheckError::kBadPort},
      {"tcp", "22", TPortCheckError::kBadPort},
      {"udp", "-50000", TPortCheckError::kBadPort},
      {"udp", "5e4", TPortCheckError::kBadPort},
      {"udp", "", TPortCheckError::kBadPort},
      {"udp", "99999999999999", TPortCheckError::kBadPort},
      {"icmp", "50000", TPortCheckError::kBadProtocol},
      {"", "50000", TPortCheckError::kBadProtocol},
      {"TCP", "50000", TPortCheckError::kBadProtocol},
  };
  for (const TFormCase& c : kCases) {
    TLobbyForm form;
    form.Add("q", c.Protocol);
    form.Add("port", c.Port);
    const TParsedPortCheck parsed = ParsePortCheck(form);
    EXPECT_EQ(parsed.Result.error, c.Error) << c.Protocol << " " << c.Port;
  }
}

TEST(PortCheckForm, IgnoresAnAddressSentInTheForm) {
  TLobbyForm form;
  form.Add("q", "tcp");
  form.Add("port", "50000");
  form.Add("ip", "192.0.2.1");
  form.Add("host", "192.0.2.1");
  const TParsedPortCheck parsed = ParsePortCheck(form);
  ASSERT_TRUE(parsed.Result.ok());
  EXPECT_EQ(parsed.Request.Port, 50000);
}

TEST(PeerAddressText, DropsTheMappedPrefixOnly) {
  EXPECT_EQ(PeerAddressText("::ffff:192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(PeerAddressText("192.0.2.7"), "192.0.2.7");
  EXPECT_EQ(PeerAddressText("2001:db8::1"), "2001:db8::1");
}

// The probe's answer, running the service's kind of I/O on this thread.
bool Probe(std::string_view address, std::uint16_t port, std::chrono::milliseconds timeout) {
  boost::asio::io_context io;
  std::optional<bool> answer;
  ProbeTcpPort(io.get_executor(), address, port, timeout, [&answer](bool open) { answer = open; });
  io.run();
  EXPECT_TRUE(answer.has_value()) << "the probe never answered";
  return answer.value_or(false);
}

TEST(TcpPortProbe, TrueForAListeningPortFalseOnceClosed) {
  TRoomPort listener(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(listener.Port(), 0);
  EXPECT_TRUE(Probe(kLoopback, listener.Port(), kFarTimeout));
  listener.Close();
  EXPECT_FALSE(Probe(kLoopback, listener.Port(), kFarTimeout));
}

TEST(TcpPortProbe, FalseForTextThatIsNoAddress) {
  EXPECT_FALSE(Probe("not-an-address", kFirstRoomPort, kFarTimeout));
  EXPECT_FALSE(Probe("2001:db8::1", kFirstRoomPort, kFarTimeout));
}

// A port whose queue is full never answers: the probe gives up at its time-out.
TEST(TcpPortProbe, FalseAtItsTimeOutForAPortThatNeverAnswers) {
  const std::string address = LoopbackAddresses(kSilentAddress, 1).front();
  const TSilentRoomPort silent(address);
  ASSERT_NE(silent.Port(), 0);
  EXPECT_FALSE(Probe(address, silent.Port(), kShortTimeout));
}

TEST(SendUdpProbe, SendsTheTwelveByteHeaderOfKindEleven) {
  TRoomPort socket(TRoomPort::TKind::kUdpSocket);
  ASSERT_NE(socket.Port(), 0);
  ASSERT_TRUE(SendUdpProbe(kLoopback, socket.Port()));
  const auto datagram = socket.Receive(kReceiveWait);
  ASSERT_TRUE(datagram.has_value());
  // Kind 11, sender 255 (not a member), payload size 0; little-endian words.
  const std::vector<std::uint8_t> kProbe = {11, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*datagram, kProbe);
}

}  // namespace
}  // namespace qxlobby::testing

// The port check's form and its two probes, over real sockets on 127.0.0.1.
#include "port_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "server/support/room_port.h"

namespace qxlobby::testing {
namespace {

constexpr std::string_view kLoopback = "127.0.0.1";
constexpr std::chrono::milliseconds kReceiveWait{5000};
constexpr std::chrono::milliseconds kShortTimeout{500};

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

TEST(TcpPortAnswers, TrueForAListeningPortFalseOnceClosed) {
  TRoomPort listener(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(listener.Port(), 0);
  EXPECT_TRUE(TcpPortAnswers(kLoopback, listener.Port(), kShortTimeout));
  listener.Close();
  EXPECT_FALSE(TcpPortAnswers(kLoopback, listener.Port(), kShortTimeout));
}

TEST(TcpPortAnswers, FalseForTextThatIsNoAddress) {
  EXPECT_FALSE(TcpPortAnswers("not-an-address", 50000, kShortTimeout));
  EXPECT_FALSE(TcpPortAnswers("2001:db8::1", 50000, kShortTimeout));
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

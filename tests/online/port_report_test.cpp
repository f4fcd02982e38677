// The room log's word on the login's port checks: a port the lobby server found closed sends
// the player to the router; a check the server could not make says why and sends nobody there.
#include "online/session/port_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

constexpr uint16_t kPort = 50000;
// A default-made result stands for a check that found the port open; each other one pairs an error
// kind with its reason text.
const TPortCheckResult kOpen{};
const TPortCheckResult kClosed{TPortCheckError::kClosed, "closed"};
const TPortCheckResult kNoAnswer{TPortCheckError::kNoAnswer, "timed out"};
const TPortCheckResult kRefused{TPortCheckError::kRefused, "status 429"};
// Whether the lobby's UDP probe reached this side; with it seen, a UDP request that timed out
// still counts as open, as the second case shows.
constexpr bool kProbeSeen = true;
constexpr bool kNoProbe = false;

const std::string kTcpClosed = "TCP50000番ポートが開放されていません";
const std::string kUdpClosed = "UDP50000番ポートが開放されていません";
const std::string kTcpNoAnswer =
    "TCP50000番ポートの開放を確認できませんでした（ロビーサーバーから応答がありません）";
const std::string kUdpNoAnswer =
    "UDP50000番ポートの開放を確認できませんでした（ロビーサーバーから応答がありません）";
const std::string kUdpRefused =
    "UDP50000番ポートの開放を確認できませんでした（ロビーサーバーがチェックを受け付けませんでした"
    "）";
const std::string kBothOpen = "使用するTCPおよびUDPポートの開放を確認しました";
const std::string kMayMakeRooms = "部屋の作成、および、他ホストの部屋への入室が可能です";
const std::string kNotOpen = "使用するTCPおよびUDPポートが開放されていません";
const std::string kUnchecked = "ポートの開放を確認できませんでした";
const std::string kJoinOnly = "他ホストの部屋への入室のみ可能です";
const std::string kRouterAdvice =
    "部屋を作成する場合は、ファイヤーウォールおよびルーターの設定を行い、TCP50000番ポート、"
    "および、UDP50000番ポートを開放してください";

TEST(PortReport, AClosedPortSendsThePlayerToTheRouterAndAnUncheckedOneSaysWhy) {
  // One row: the TCP check, the UDP check request and whether its probe came, against the report's
  // Open flag and its exact lines in order.
  struct TCase {
    const char* Name;
    TPortCheckResult Tcp;
    TPortCheckResult UdpRequest;
    bool ProbeSeen;
    bool Open;
    std::vector<std::string> Lines;
  };
  // Traced on the last row: a closed TCP port and an unanswered UDP check give both port lines,
  // then the not-open summary and the router advice, so a closed port outweighs an unchecked one;
  // with nothing closed, as in "no answer from the lobby", the summary is the unchecked one and no
  // router advice follows.
  const TCase cases[] = {
      {"both open", kOpen, kOpen, kProbeSeen, true, {kBothOpen, kMayMakeRooms}},
      {"the probe came though its request timed out",
       kOpen,
       kNoAnswer,
       kProbeSeen,
       true,
       {kBothOpen, kMayMakeRooms}},
      {"tcp closed",
       kClosed,
       kOpen,
       kProbeSeen,
       false,
       {kTcpClosed, kNotOpen, kJoinOnly, kRouterAdvice}},
      {"the probe was sent and never came",
       kOpen,
       kOpen,
       kNoProbe,
       false,
       {kUdpClosed, kNotOpen, kJoinOnly, kRouterAdvice}},
      {"the service could not send the probe",
       kOpen,
       kClosed,
       kNoProbe,
       false,
       {kUdpClosed, kNotOpen, kJoinOnly, kRouterAdvice}},
      {"no answer from the lobby",
       kNoAnswer,
       kNoAnswer,
       kNoProbe,
       false,
       {kTcpNoAnswer, kUdpNoAnswer, kUnchecked, kJoinOnly}},
      {"tcp open, the udp check refused",
       kOpen,
       kRefused,
       kNoProbe,
       false,
       {kUdpRefused, kUnchecked, kJoinOnly}},
      {"tcp closed, udp unchecked",
       kClosed,
       kNoAnswer,
       kNoProbe,
       false,
       {kTcpClosed, kUdpNoAnswer, kNotOpen, kJoinOnly, kRouterAdvice}},
  };
  for (const TCase& c : cases) {
    // Each failure names its row, since one loop runs every case.
    SCOPED_TRACE(c.Name);
    // UdpVerdict folds the UDP request's result and the probe into one verdict before ReportPorts
    // sees it; kPort is the number the port lines show.
    const TPortReport report = ReportPorts(c.Tcp, UdpVerdict(c.UdpRequest, c.ProbeSeen), kPort);
    EXPECT_EQ(report.Open, c.Open);
    EXPECT_EQ(report.Lines, c.Lines);
  }
}

}  // namespace
}  // namespace qx

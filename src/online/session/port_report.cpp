#include "online/session/port_report.h"

#include <array>
#include <utility>

namespace qx {

namespace {

bool Closed(const TPortCheckResult& check) {
  return check.error == TPortCheckError::kClosed;
}

// Why a check could not be made, as the room log says it.
const char* WhyUnchecked(TPortCheckError error) {
  switch (error) {
    case TPortCheckError::kNotAsked:
      return "ロビーサーバーが設定されていません";
    case TPortCheckError::kRefused:
      return "ロビーサーバーがチェックを受け付けませんでした";
    default:
      return "ロビーサーバーから応答がありません";
  }
}

// The line of one port that is not open: closed, or not checked and why.
std::string PortLine(const char* protocol, uint16_t port, const TPortCheckResult& check) {
  const std::string name = protocol + std::to_string(port);
  if (Closed(check)) {
    return name + "番ポートが開放されていません";
  }
  return name + "番ポートの開放を確認できませんでした（" + WhyUnchecked(check.error) + "）";
}

}  // namespace

TPortCheckResult UdpVerdict(const TPortCheckResult& probe_request, bool probe_seen) {
  if (probe_seen) {
    return {};
  }
  if (!probe_request.ok()) {
    return probe_request;
  }
  return {TPortCheckError::kClosed, "the service sent its probe, and it never came"};
}

TPortReport ReportPorts(const TPortCheckResult& tcp, const TPortCheckResult& udp, uint16_t port) {
  TPortReport report;
  std::vector<std::string>& lines = report.Lines;
  if (tcp.ok() && udp.ok()) {
    report.Open = true;
    lines = {"使用するTCPおよびUDPポートの開放を確認しました",
             "部屋の作成、および、他ホストの部屋への入室が可能です"};
    return report;
  }
  const std::array<std::pair<const char*, const TPortCheckResult*>, 2> ports = {
      {{"TCP", &tcp}, {"UDP", &udp}}};
  for (const auto& [protocol, check] : ports) {
    if (!check->ok()) {
      lines.push_back(PortLine(protocol, port, *check));
    }
  }
  if (!Closed(tcp) && !Closed(udp)) {
    // Nothing was found closed: the router is not to blame, so no advice about it.
    lines.insert(lines.end(),
                 {"ポートの開放を確認できませんでした", "他ホストの部屋への入室のみ可能です"});
    return report;
  }
  const std::string number = std::to_string(port);
  lines.insert(
      lines.end(),
      {"使用するTCPおよびUDPポートが開放されていません", "他ホストの部屋への入室のみ可能です",
       "部屋を作成する場合は、ファイヤーウォールおよびルーターの設定を行い、TCP" + number +
           "番ポート、および、UDP" + number + "番ポートを開放してください"});
  return report;
}

}  // namespace qx

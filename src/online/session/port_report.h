// What the room window says of the port checks of a login: each port open,
// closed, or not checked and why, and then what the player may do. Only a
// port the lobby server found closed sends the player to the router; a check
// the server could not make says so instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/lobby/web_checks.h"

namespace qx {

struct TPortReport {
  bool Open = false;               // both ports open: the player may make rooms
  std::vector<std::string> Lines;  // the room log's lines (UTF-8), in order
};

// The UDP port's verdict: the probe's arrival; without it, what the request for it found (a
// probe the service sent but that never came means a closed port).
TPortCheckResult UdpVerdict(const TPortCheckResult& probe_request, bool probe_seen);

// The room log's report of the TCP and UDP verdicts of Port.
TPortReport ReportPorts(const TPortCheckResult& tcp, const TPortCheckResult& udp, uint16_t port);

}  // namespace qx

// Raw client sockets of the attack and crowd fixtures: each connects to the
// service on 127.0.0.1 from a loopback source address of its own
// (127.0.0.2 and up stand for as many machines).
#pragma once

#include <string>
#include <string_view>

namespace qxlobby::testing {

// A TCP connection to 127.0.0.1:port from `source` (any port), or -1.
int ConnectFrom(const std::string& source, int port);

// Whether the service has closed `fd` (end of stream or a reset); bytes the
// service sent before are read and dropped.
bool ClosedByService(int fd);

// Sends all of `bytes`; false when the connection broke.
bool SendAll(int fd, std::string_view bytes);

}  // namespace qxlobby::testing

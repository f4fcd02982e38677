// What the attack and crowd fixtures do on their raw connections to the
// service (opened from loopback addresses of their own by ConnectFrom,
// lobby_from.h).
#pragma once

#include <string_view>

namespace qxlobby::testing {

// Whether the service has closed `fd` (end of stream or a reset); bytes the
// service sent before are read and dropped.
bool ClosedByService(int fd);

// Sends all of `bytes`; false when the connection broke.
bool SendAll(int fd, std::string_view bytes);

}  // namespace qxlobby::testing

// The machine's own IPv4 address on the network it would reach the world
// through, as dotted text.
#pragma once

#include <string>

namespace platform {

// "127.0.0.1" when no such address is found (no network, no route).
std::string LocalIPv4();

}  // namespace platform

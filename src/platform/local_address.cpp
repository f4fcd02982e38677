#include "platform/local_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kLoopback[] = "127.0.0.1";
// A documentation address (TEST-NET-1): a UDP "connect" only picks the route
// and the source address; nothing is sent to it.
constexpr char kRouteProbe[] = "192.0.2.1";
constexpr uint16_t kDiscardPort = 9;

}  // namespace

std::string LocalIPv4() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    return kLoopback;
  }
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(kDiscardPort);
  ::inet_pton(AF_INET, kRouteProbe, &target.sin_addr);
  sockaddr_in own{};
  socklen_t length = sizeof own;
  const bool found = ::connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&own), &length) == 0 &&
                     own.sin_addr.s_addr != htonl(INADDR_ANY);
  ::close(s);
  char text[INET_ADDRSTRLEN] = {};
  if (!found || ::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text) == nullptr) {
    return kLoopback;
  }
  return text;
}

}  // namespace platform

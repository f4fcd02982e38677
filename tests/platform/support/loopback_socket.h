// Sockets on 127.0.0.1 for tests: bound at a port the system picks (or a
// given one), and a port that nothing listens on.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace qxtest {

struct BoundSocket {
  int fd = -1;  // -1 when the port could not be bound
  uint16_t port = 0;
};

// A socket of `type` (SOCK_STREAM, SOCK_DGRAM) bound on 127.0.0.1 at `port` (0: a free one).
inline BoundSocket BindLoopback(int type, uint16_t port = 0) {
  BoundSocket bound;
  const int s = ::socket(AF_INET, type, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t length = sizeof addr;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    if (s >= 0) {
      ::close(s);
    }
    return bound;
  }
  bound.fd = s;
  bound.port = ntohs(addr.sin_port);
  return bound;
}

// A TCP port nothing listens on: bound, then closed again.
inline uint16_t ClosedPort() {
  const BoundSocket bound = BindLoopback(SOCK_STREAM);
  ::close(bound.fd);
  return bound.port;
}

}  // namespace qxtest

/*
 * Helpers for raw connections the tests hold: a non-blocking check whether the peer closed, and a
 * send loop.
 */
#include "server/support/loopback_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace qxlobby::testing {

bool ClosedByService(int fd) {
  constexpr std::size_t kReadChunk = 4096;
  std::array<char, kReadChunk> bytes{};
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    // Nothing readable now means still open; pending data is drained until EOF or an error.
    if (::poll(&waiting, 1, 0) != 1) {
      return false;
    }
    const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (got <= 0) {
      // Any error but EAGAIN counts as closed, e.g. a reset.
      return got == 0 || errno != EAGAIN;
    }
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace qxlobby::testing

/*
 * Finds, among the process's own descriptors listed under /proc/self/fd, a listening TCP socket
 * bound to a given port and calls listen() on it again with SOMAXCONN. ListeningPort asks each
 * descriptor whether it accepts connections and reads its bound IPv4 or IPv6 port;
 * WidenListenBacklog walks the listing and stops at the first descriptor that matches.
 */
#include "listen_backlog.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <memory>
#include <string_view>

namespace qxlobby {
namespace {

constexpr const char* kOwnFds = "/proc/self/fd";

// The port a listening TCP socket is bound to, or 0 for any other descriptor.
int ListeningPort(int fd) {
  int listening = 0;
  socklen_t length = sizeof(listening);
  // A descriptor that is not a socket fails getsockopt and reads as port 0, like a socket that
  // does not listen.
  if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0) {
    return 0;
  }
  sockaddr_storage address{};
  socklen_t address_length = sizeof(address);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_length) != 0) {
    return 0;
  }
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

}  // namespace

bool WidenListenBacklog(int port) {
  const std::unique_ptr<DIR, int (*)(DIR*)> fds(::opendir(kOwnFds), ::closedir);
  if (!fds) {
    return false;
  }
  while (const dirent* entry = ::readdir(fds.get())) {
    const std::string_view name = entry->d_name;
    int fd = -1;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), fd);
    // Names such as "." and ".." fail the parse; a name counts only when all of it is a number.
    if (error == std::errc() && end == name.data() + name.size() && ListeningPort(fd) == port) {
      return ::listen(fd, SOMAXCONN) == 0;
    }
  }
  return false;
}

}  // namespace qxlobby

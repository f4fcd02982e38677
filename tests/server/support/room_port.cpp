#include "server/support/room_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "port_check.h"

namespace qxlobby::testing {
namespace {

constexpr int kPortTries = 200;

}  // namespace

bool BindsAnywhere(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Closed at once, so true only says the port was free at that moment.
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

std::uint16_t FreeRoomPort(const std::vector<std::uint16_t>& taken) {
  // Drawn at random: tests running at once rarely reach for the same port.
  std::random_device rd;
  constexpr std::int64_t kRoomPorts = kLastRoomPort - kFirstRoomPort + 1;
  for (int i = 0; i < kPortTries; ++i) {
    // rd() % kRoomPorts is an offset 0..kRoomPorts-1, keeping the port within the inclusive range.
    const auto port = static_cast<std::uint16_t>(kFirstRoomPort + rd() % kRoomPorts);
    if (std::find(taken.begin(), taken.end(), port) == taken.end() &&
        BindsAnywhere(SOCK_DGRAM, port) && BindsAnywhere(SOCK_STREAM, port)) {
      return port;
    }
  }
  // All 200 draws were taken, in use or repeated: no port.
  return 0;
}

TRoomPort::TRoomPort(TKind kind) {
  // On failure each socket is closed and the next port tried; if none binds, fd_ stays -1 and
  // port_ 0.
  for (std::int64_t port = kFirstRoomPort; port <= kLastRoomPort; ++port) {
    const int fd = ::socket(
        AF_INET, (kind == TKind::kTcpListener ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        (kind == TKind::kUdpSocket || ::listen(fd, SOMAXCONN) == 0)) {
      fd_ = fd;
      port_ = static_cast<std::uint16_t>(port);
      return;
    }
    ::close(fd);
  }
}

TRoomPort::~TRoomPort() {
  Close();
}

void TRoomPort::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    // Resetting fd_ makes the destructor's later Close do nothing.
    fd_ = -1;
  }
}

std::optional<std::vector<std::uint8_t>> TRoomPort::Receive(std::chrono::milliseconds wait) const {
  pollfd waiting{fd_, POLLIN, 0};
  if (::poll(&waiting, 1, static_cast<int>(wait.count())) != 1) {
    return std::nullopt;
  }
  constexpr std::size_t kLargestDatagram = 65536;
  std::vector<std::uint8_t> bytes(kLargestDatagram);
  const ssize_t got = ::recv(fd_, bytes.data(), bytes.size(), 0);
  if (got < 0) {
    return std::nullopt;
  }
  // Shrunk to what arrived, so an empty datagram gives an empty vector, not nothing.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace qxlobby::testing

// A socket of the test's own on 127.0.0.1 at a free port of the room range,
// for the port check to aim at.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace qxlobby::testing {

// Whether a socket of `type` (SOCK_DGRAM, SOCK_STREAM) binds `port` on every address now.
bool BindsAnywhere(int type, std::uint16_t port);
// A port of the room range free for UDP and TCP now, other than those in `taken`; 0 when
// none was found.
std::uint16_t FreeRoomPort(const std::vector<std::uint16_t>& taken = {});

class TRoomPort {
 public:
  enum class TKind { kTcpListener, kUdpSocket };
  // Binds the first free port of 50000..51000; Port() is 0 when none was free.
  explicit TRoomPort(TKind kind);
  ~TRoomPort();
  TRoomPort(const TRoomPort&) = delete;
  TRoomPort& operator=(const TRoomPort&) = delete;

  std::uint16_t Port() const { return port_; }
  // One datagram received within `wait`, or nothing.
  std::optional<std::vector<std::uint8_t>> Receive(std::chrono::milliseconds wait) const;
  // Closes the socket, leaving its port free (and most likely unanswered).
  void Close();

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace qxlobby::testing

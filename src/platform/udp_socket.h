// A UDP socket over a NetService: datagrams out from any thread, datagrams in
// on the network thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/net_address.h"
#include "platform/net_error.h"

namespace platform {

class NetFaults;
class NetService;

// The largest payload of one IPv4 datagram.
inline constexpr std::size_t kMaxDatagramBytes = 65'507;

class UdpSocket {
 public:
  // Called on the network thread for each datagram; `bytes` lives during the call.
  using ReceiveHandler =
      std::function<void(const NetAddress& from, std::span<const std::uint8_t> bytes)>;

  // `faults` (may be null: none) acts on what this socket sends.
  explicit UdpSocket(NetService& service, std::shared_ptr<NetFaults> faults = nullptr);
  // Closes the socket (see Close).
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds to `local` (ip kAnyIp: every interface; port 0: any free port) and
  // starts receiving. kAddressInUse when the port is taken.
  NetResult Open(const NetAddress& local, ReceiveHandler on_receive);
  // The bound port (0 when closed).
  std::uint16_t LocalPort() const;
  bool IsOpen() const;
  // Queues one datagram to `to`; callable from any thread; the bytes are copied.
  NetResult SendTo(const NetAddress& to, std::span<const std::uint8_t> bytes);
  // Stops receiving and closes; once it returns no handler of this socket runs
  // (when called from a handler, none after that handler). Safe to call twice.
  // Open and Close wait for the network thread: never call them holding a
  // lock that a handler of the same service takes.
  void Close();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

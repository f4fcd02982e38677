// An outgoing TCP connection over a NetService. Bytes that arrive are kept
// until the owner polls for them (a guest reads every few frames on its own
// thread); sends go through one write queue, each message written whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/net_address.h"
#include "platform/net_error.h"

namespace platform {

class NetFaults;
class NetService;

class TcpClient {
 public:
  // What Poll hands back.
  struct Received {
    std::vector<std::uint8_t> bytes;  // everything that arrived since the last poll
    bool disconnected = false;        // the connection is gone (after these bytes)
  };

  // `faults` (may be null: none) acts on what this client writes.
  explicit TcpClient(NetService& service, std::shared_ptr<NetFaults> faults = nullptr);
  // Closes (see Close).
  ~TcpClient();
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Connects to `to`, waiting at most `timeout`: ok, kRefused, kTimedOut or
  // kConnectFailed. Blocks the caller; kWrongThread on the network thread.
  // `from_ip` is this end's address (kAnyIp: the system's choice).
  NetResult Connect(const NetAddress& to, std::chrono::milliseconds timeout,
                    std::uint32_t from_ip = kAnyIp);
  bool IsConnected() const;
  // This end's address (the port the peer sees); zero when not connected.
  NetAddress LocalAddress() const;
  // Queues one whole message; any thread. kNotOpen when not connected.
  NetResult Send(std::span<const std::uint8_t> message);
  // Takes what arrived so far without waiting, and whether the connection is
  // gone. Once disconnected, every later poll says so until the next Connect.
  Received Poll();
  // Waits until bytes are waiting or the connection is gone, at most `limit`:
  // true when either holds. For callers that wait on the peer's answer.
  bool WaitForData(std::chrono::milliseconds limit);
  // Closes the connection: what was queued is still written, bytes already
  // received stay for Poll, and Poll reports the connection gone. Twice is
  // safe. Waits for the network thread, like Connect.
  void Close();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

// A listening TCP socket and its connections over a NetService. Each
// connection has one write queue: a message sent from any thread is written
// whole and in the order of its Send calls on that connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/net_address.h"
#include "platform/net_error.h"

namespace platform {

class NetFaults;
class NetService;

// A connection whose unwritten bytes pass this is closed (kQueueOverflow), so a
// peer that stops reading cannot make the writer hold without limit.
inline constexpr std::size_t kMaxTcpWriteQueueBytes = 4u << 20;

// Stable for a server's life and never reused by it; 0 is never an id.
using TcpConnectionId = std::uint32_t;

struct TcpConnectionInfo {
  TcpConnectionId id = 0;
  NetAddress peer;  // the remote end as this side sees it
};

enum class TcpCloseReason {
  kPeerClosed,     // the peer closed or reset the connection
  kLocalClose,     // Close or Stop on this side
  kError,          // a read or write failed
  kQueueOverflow,  // the write queue passed kMaxTcpWriteQueueBytes
};

class TcpServer {
 public:
  // All called on the network thread; `bytes` lives during the call.
  struct Handlers {
    std::function<void(const TcpConnectionInfo& connection)> on_accept;
    std::function<void(TcpConnectionId id, std::span<const std::uint8_t> bytes)> on_data;
    // Once per accepted connection, after its last on_data.
    std::function<void(const TcpConnectionInfo& connection, TcpCloseReason why)> on_close;
  };

  // `faults` (may be null: none) acts on what this server's connections write.
  explicit TcpServer(NetService& service, std::shared_ptr<NetFaults> faults = nullptr);
  // Stops (see Stop).
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Listen, Close and Stop wait for the network thread: never call
  // them holding a lock that a handler of the same service takes.
  // Listens on `local` (port 0: any free port). A connection beyond
  // max_connections open at once is closed at once, without on_accept.
  // kAddressInUse when the port is taken.
  NetResult Listen(const NetAddress& local, std::size_t max_connections, Handlers handlers);
  // The listening port (0 when not listening).
  std::uint16_t LocalPort() const;
  // Queues one whole message on the connection's write queue; any thread.
  NetResult Send(TcpConnectionId id, std::span<const std::uint8_t> message);
  // Closes one connection: nothing more is delivered from it, what was queued
  // is still written, and on_close runs with kLocalClose before this returns.
  // Any thread (it waits for the network thread).
  void Close(TcpConnectionId id);
  // The connections open now, in the order they were accepted.
  std::vector<TcpConnectionInfo> Connections() const;
  // Stops listening and closes every connection (their queued messages are
  // still written) without on_close; once it returns no handler of this server
  // runs (when called from a handler, none after it). Twice is safe.
  void Stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

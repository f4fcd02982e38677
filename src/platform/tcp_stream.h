// One open TCP connection with its read loop and its one write queue, shared
// by the server's connections and the client. Only the sockets' own .cpp
// files see it (it holds Asio types).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/net_error.h"
#include "platform/net_faults.h"
#include "platform/net_service_impl.h"
#include "platform/tcp_server.h"

namespace platform {

class TcpStream : public std::enable_shared_from_this<TcpStream> {
 public:
  using BytesHandler = std::function<void(std::span<const std::uint8_t> bytes)>;
  using EndHandler = std::function<void(TcpCloseReason why)>;

  // Takes a connected socket. Call Start before anything else.
  TcpStream(std::shared_ptr<NetService::Impl> service, asio::ip::tcp::socket socket,
            std::shared_ptr<NetFaults> faults);

  // Network thread: registers with the service and starts reading; false when
  // the service has stopped (the socket is closed then). Bytes go to on_bytes,
  // and the end, once, to on_end, unless the owner closed or abandoned it.
  bool Start(BytesHandler on_bytes, EndHandler on_end);
  // Any thread: queues one whole message.
  NetResult Enqueue(std::span<const std::uint8_t> message);
  // Network thread: delivers nothing more, writes what is queued, then closes.
  void Close();
  // Network thread: closes at once, dropping what is queued, without on_end.
  void Abandon();

  const NetAddress& Peer() const { return peer_; }
  const NetAddress& Local() const { return local_; }

 private:
  // A slice of one message; a message is queued as its slices back to back.
  struct Piece {
    std::shared_ptr<const std::vector<std::uint8_t>> message;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint32_t wait_ms = 0;  // pause before this slice is written
  };

  void ReadNext();
  void WriteNext();
  void Wrote(std::size_t size);
  // The service's stop: ends at once and tells the owner, if it still listens.
  void Cut() { End(TcpCloseReason::kLocalClose, true); }
  // Ends the connection: tells on_end when `tell`, then closes the socket.
  void End(TcpCloseReason why, bool tell);

  const std::shared_ptr<NetService::Impl> service_;
  asio::ip::tcp::socket socket_;
  asio::steady_timer pause_;        // holds a slice back
  asio::steady_timer flush_limit_;  // bounds the last writes after Close
  const std::shared_ptr<NetFaults> faults_;
  const NetAddress peer_;
  const NetAddress local_;
  std::uint64_t closer_id_ = 0;

  // Network thread only.
  static constexpr std::size_t kReadBytes = 64 * 1024;
  std::array<std::uint8_t, kReadBytes> read_buffer_{};
  BytesHandler on_bytes_;
  EndHandler on_end_;
  bool ended_ = false;

  std::mutex queue_lock_;  // guards the four below
  std::deque<Piece> queue_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;  // a write or pause is under way
  bool closing_ = false;  // no more messages are taken
};

}  // namespace platform

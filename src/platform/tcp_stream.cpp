/*
 * Runs one TCP connection on the service's network thread. A read loop hands each chunk to
 * on_bytes, and a write loop drains a mutex-guarded queue of message slices that Enqueue fills
 * from any thread. Enqueue posts WriteNext only when writing_ is false, so one write or pause is
 * in flight at a time and slices go out in queue order. Close stops delivery and lets the queue
 * drain within kFlushLimit, while End is the one teardown path, guarded by ended_, which every
 * completion handler checks first. Start must run before any other call so the service's stop can
 * reach Cut.
 */
#include "platform/tcp_stream.h"

#include <chrono>

namespace platform {
namespace {

// How long a closed connection may take to write what was queued before it
// is cut; a peer that has stopped reading would hold it for ever otherwise.
constexpr std::chrono::seconds kFlushLimit{5};

// These errors count as the peer going away (kPeerClosed); any other read or write error becomes
// kError.
bool PeerEnded(const asio::error_code& error) {
  return error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::broken_pipe || error == asio::error::connection_aborted;
}

}  // namespace

TcpStream::TcpStream(std::shared_ptr<NetService::Impl> service, asio::ip::tcp::socket socket,
                     std::shared_ptr<NetFaults> faults)
    : service_(std::move(service)),
      socket_(std::move(socket)),
      pause_(service_->io),
      flush_limit_(service_->io),
      faults_(std::move(faults)),
      peer_([this] {
        // The endpoints are read once and stored, so Peer and Local keep their values after the
        // socket closes; the error from this call is not checked.
        asio::error_code error;
        return FromEndpoint(socket_.remote_endpoint(error));
      }()),
      local_([this] {
        asio::error_code error;
        return FromEndpoint(socket_.local_endpoint(error));
      }()) {
  // The game's messages are small and wanted at once.
  asio::error_code error;
  // A failure to turn off Nagle's delay is ignored; the stream still works without it.
  socket_.set_option(asio::ip::tcp::no_delay(true), error);
}

bool TcpStream::Start(BytesHandler on_bytes, EndHandler on_end) {
  closer_id_ = RegisterCloser(*service_, weak_from_this(), &TcpStream::Cut);
  // A zero id means the service refused the registration; the socket is closed and ended_ set so
  // that a later Close or End does nothing.
  if (closer_id_ == 0) {
    asio::error_code error;
    socket_.close(error);
    ended_ = true;
    return false;
  }
  on_bytes_ = std::move(on_bytes);
  on_end_ = std::move(on_end);
  ReadNext();
  return true;
}

NetResult TcpStream::Enqueue(std::span<const std::uint8_t> message) {
  NetFaults::StreamPlan plan;
  if (faults_) {
    // The fault plan is made outside the lock. Without faults the message becomes one slice of its
    // full size with no wait.
    plan = faults_->PlanStream(message);
  } else {
    plan.piece_sizes.push_back(static_cast<std::uint32_t>(message.size()));
  }
  const std::lock_guard hold(queue_lock_);
  if (closing_) {
    return {NetError::kNotOpen, "connection to " + peer_.ToString() + " closed"};
  }
  // A dropped or empty message reports success without touching the queue.
  if (plan.drop || message.empty()) {
    return {};
  }
  // With the 4 MiB limit (4,194,304 bytes), 4,000,000 queued plus a 200,000-byte message gives
  // 4,200,000 and closes. closing_ is set under the lock so later Enqueue calls fail with
  // kNotOpen, and End is posted to run on the network thread.
  if (queued_bytes_ + message.size() > kMaxTcpWriteQueueBytes) {
    closing_ = true;
    service_->Post(
        [self = shared_from_this()] { self->End(TcpCloseReason::kQueueOverflow, true); });
    return {NetError::kQueueFull,
            "write queue to " + peer_.ToString() + " full: connection closed"};
  }
  // All slices share one copy of the message. The first slice waits hold_ms and the rest wait
  // gap_ms; piece sizes {3, 5} of an 8-byte message give slices at offsets 0 and 3.
  const auto bytes =
      std::make_shared<const std::vector<std::uint8_t>>(message.begin(), message.end());
  std::size_t offset = 0;
  for (const std::uint32_t size : plan.piece_sizes) {
    const std::uint32_t wait_ms = offset == 0 ? plan.hold_ms : plan.gap_ms;
    queue_.push_back({bytes, offset, size, wait_ms});
    offset += size;
  }
  queued_bytes_ += message.size();
  // If writing_ is already true, the running WriteNext chain will reach this message, so only the
  // first message after an idle spell posts one.
  if (!writing_) {
    writing_ = true;
    service_->Post([self = shared_from_this()] { self->WriteNext(); });
  }
  return {};
}

// One shared read buffer means one read in flight; the next read starts only after on_bytes
// returns and the stream is still open.
void TcpStream::ReadNext() {
  socket_.async_read_some(
      asio::buffer(read_buffer_),
      [self = shared_from_this()](const asio::error_code& error, std::size_t size) {
        if (self->ended_) {
          return;
        }
        if (error) {
          self->End(PeerEnded(error) ? TcpCloseReason::kPeerClosed : TcpCloseReason::kError, true);
          return;
        }
        if (self->on_bytes_) {
          // A copy: the handler may close this stream, which lets go of on_bytes_.
          const BytesHandler handler = self->on_bytes_;
          handler(std::span<const std::uint8_t>(self->read_buffer_.data(), size));
        }
        if (!self->ended_) {
          self->ReadNext();
        }
      });
}

// Peeks at the front slice under the lock without popping it. Wrote pops it after the write
// completes, so queued_bytes_ keeps counting it meanwhile. An empty queue clears writing_ and,
// once Close has asked, finishes with kLocalClose.
void TcpStream::WriteNext() {
  Piece piece;
  bool finished = false;
  {
    const std::lock_guard hold(queue_lock_);
    if (ended_) {
      return;
    }
    if (queue_.empty()) {
      writing_ = false;
      finished = closing_;
    } else {
      piece = queue_.front();
    }
  }
  if (finished) {
    End(TcpCloseReason::kLocalClose, false);
    return;
  }
  // No slice and not closing: the queue is empty and the loop stops until Enqueue posts again.
  if (!piece.message) {
    return;
  }
  // writing_ stays true during the pause. When it fires, the slice's wait_ms is zeroed so the next
  // WriteNext writes it instead of waiting again.
  if (piece.wait_ms != 0) {
    pause_.expires_after(std::chrono::milliseconds(piece.wait_ms));
    pause_.async_wait([self = shared_from_this()](const asio::error_code& error) {
      if (error || self->ended_) {
        return;
      }
      {
        const std::lock_guard hold(self->queue_lock_);
        self->queue_.front().wait_ms = 0;
      }
      self->WriteNext();
    });
    return;
  }
  asio::async_write(
      socket_, asio::buffer(piece.message->data() + piece.offset, piece.size),
      [self = shared_from_this(), size = piece.size](const asio::error_code& error, std::size_t) {
        if (self->ended_) {
          return;
        }
        if (error) {
          self->End(PeerEnded(error) ? TcpCloseReason::kPeerClosed : TcpCloseReason::kError, true);
          return;
        }
        self->Wrote(size);
      });
}

void TcpStream::Wrote(std::size_t size) {
  {
    const std::lock_guard hold(queue_lock_);
    queue_.pop_front();
    queued_bytes_ -= size;
  }
  WriteNext();
}

// The handlers are dropped first, so nothing more is delivered and on_end never runs for this
// close.
void TcpStream::Close() {
  if (ended_) {
    return;
  }
  on_bytes_ = nullptr;
  on_end_ = nullptr;
  bool idle = false;
  {
    const std::lock_guard hold(queue_lock_);
    closing_ = true;
    // Enqueue sets writing_ whenever it queues, so writing_ false means nothing is left to write
    // and End can run now.
    idle = !writing_;
  }
  if (idle) {
    End(TcpCloseReason::kLocalClose, false);
    return;
  }
  // Otherwise the write loop ends the stream once the queue empties. If it has not done so within
  // kFlushLimit, the timer does. End cancels this timer, and the cancelled wait does nothing.
  flush_limit_.expires_after(kFlushLimit);
  flush_limit_.async_wait([self = shared_from_this()](const asio::error_code& error) {
    if (!error) {
      self->Abandon();
    }
  });
}

void TcpStream::Abandon() {
  End(TcpCloseReason::kLocalClose, false);
}

// ended_ is set before anything else, so re-entry from a handler or a late completion returns at
// once. Clearing the queue under the lock with closing_ set makes every later Enqueue fail.
// Cancelling the timers makes their pending waits end with an error, which they ignore.
void TcpStream::End(TcpCloseReason why, bool tell) {
  if (ended_) {
    return;
  }
  ended_ = true;
  {
    const std::lock_guard hold(queue_lock_);
    closing_ = true;
    queue_.clear();
    queued_bytes_ = 0;
  }
  service_->Unregister(closer_id_);
  asio::error_code error;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_both, error);
  socket_.close(error);
  pause_.cancel();
  flush_limit_.cancel();
  on_bytes_ = nullptr;
  const EndHandler on_end = std::move(on_end_);
  on_end_ = nullptr;
  if (tell && on_end) {
    on_end(why);
  }
}

}  // namespace platform

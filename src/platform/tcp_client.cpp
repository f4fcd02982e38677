/*
 * Opens one outgoing TCP connection at a time on a NetService's network thread and buffers what
 * arrives for a caller on another thread. Connect posts Begin and blocks on the Attempt's promise;
 * Begin races async_connect against a timer and the service's stop. On success, Connected wraps
 * the socket in a TcpStream whose callbacks feed Received and Ended. All shared fields live in
 * State under one mutex, and Poll, WaitForData and Send read them from the owner's thread. The
 * opening counter lets Connect and Close turn stale callbacks into no-ops.
 */
#include "platform/tcp_client.h"

#include <condition_variable>
#include <future>
#include <mutex>

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"
#include "platform/tcp_stream.h"

namespace platform {
namespace {

// Bytes a client keeps for its owner's next poll; past this the peer is
// sending faster than the game could ever use, and the connection is cut.
constexpr std::size_t kMaxUnpolledBytes = 8u << 20;

NetResult Stopped() {
  return {NetError::kNotOpen, "the network thread has stopped"};
}

NetResult ConnectFailure(const asio::error_code& error, const NetAddress& to) {
  const std::string reason = to.ToString() + ": " + error.message();
  // Refused and timed-out connects get their own errors; any other failure is kConnectFailed. Each
  // carries the address and the system's message.
  if (error == asio::error::connection_refused) {
    return {NetError::kRefused, reason};
  }
  if (error == asio::error::timed_out) {
    return {NetError::kTimedOut, reason};
  }
  return {NetError::kConnectFailed, reason};
}

// One connection attempt, alive until it has its answer.
struct Attempt {
  explicit Attempt(asio::io_context& io) : socket(io), timer(io) {}
  asio::ip::tcp::socket socket;
  asio::steady_timer timer;
  std::promise<NetResult> answer;
  std::uint64_t closer_id = 0;
  // The promise may be set only once, yet the connect handler, the timer and the service's closer
  // can each try. This flag lets only the first one through.
  bool answered = false;  // network thread only
};

}  // namespace

struct TcpClient::State : std::enable_shared_from_this<State> {
  State(std::shared_ptr<NetService::Impl> service_impl, std::shared_ptr<NetFaults> shim)
      : service(std::move(service_impl)), faults(std::move(shim)) {}

  // Network thread: starts a connection attempt.
  void Begin(const std::shared_ptr<Attempt>& attempt, const NetAddress& to,
             std::chrono::milliseconds timeout, std::uint32_t from_ip, std::uint64_t opening);
  // Network thread: the attempt's socket is connected.
  void Connected(asio::ip::tcp::socket socket, std::uint64_t opening);
  void Received(std::span<const std::uint8_t> bytes, std::uint64_t opening);
  void Ended(std::uint64_t opening);

  const std::shared_ptr<NetService::Impl> service;
  const std::shared_ptr<NetFaults> faults;

  mutable std::mutex lock;  // guards everything below
  std::condition_variable changed;
  // Example: Connect makes it 1 and Close makes it 2, so a Received or Connected carrying 1 that
  // arrives afterwards is dropped.
  std::uint64_t opening = 0;  // counts Connect calls, so an old stream's news is ignored
  std::shared_ptr<TcpStream> stream;
  std::vector<std::uint8_t> received;
  bool connected = false;
  bool disconnected = false;
  NetAddress local;
  NetAddress peer;
};

TcpClient::TcpClient(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>(service.impl(), std::move(faults))) {}

TcpClient::~TcpClient() {
  Close();
}

NetResult TcpClient::Connect(const NetAddress& to, std::chrono::milliseconds timeout,
                             std::uint32_t from_ip) {
  if (state_->service->OnThread()) {
    // Connect blocks on a future that only the network thread fulfils, so waiting on that thread
    // would never return.
    return {NetError::kWrongThread, "connect waits, so not on the network thread"};
  }
  std::uint64_t opening = 0;
  {
    const std::lock_guard hold(state_->lock);
    if (state_->connected) {
      return {NetError::kAlreadyOpen, "already connected to " + state_->peer.ToString()};
    }
    opening = ++state_->opening;
    // Clears what the previous connection left, so the first Poll after a new Connect does not
    // report the old disconnect.
    state_->received.clear();
    state_->disconnected = false;
  }
  const auto attempt = std::make_shared<Attempt>(state_->service->io);
  std::future<NetResult> answer = attempt->answer.get_future();
  if (!state_->service->Post([state = state_, attempt, to, timeout, from_ip, opening] {
        state->Begin(attempt, to, timeout, from_ip, opening);
      })) {
    // If the service no longer takes work, Begin never runs, so the failure is returned here
    // instead of waiting.
    return Stopped();
  }
  // Blocks until finish sets the attempt's one answer.
  return answer.get();
}

void TcpClient::State::Begin(const std::shared_ptr<Attempt>& attempt, const NetAddress& to,
                             std::chrono::milliseconds timeout, std::uint32_t from_ip,
                             std::uint64_t opening) {
  // The attempt's one answer: connected, refused, timed out, or the service stopped.
  const auto finish = [service = service, attempt](NetResult result) {
    if (attempt->answered) {
      return false;
    }
    attempt->answered = true;
    // Once the attempt is answered, the service's stop no longer needs to answer it.
    service->Unregister(attempt->closer_id);
    asio::error_code ignored;
    attempt->timer.cancel();
    if (!result.ok()) {
      // A failure closes the socket so a pending async_connect ends. On success the socket has
      // already been moved into the stream.
      attempt->socket.close(ignored);
    }
    attempt->answer.set_value(std::move(result));
    return true;
  };
  // The closer holds only a weak pointer, so a finished attempt is not kept alive by the service.
  attempt->closer_id = service->Register([weak = std::weak_ptr<Attempt>(attempt), finish] {
    if (weak.lock()) {
      finish(Stopped());
    }
  });
  // A zero id is answered at once as Stopped, and no socket work is started.
  if (attempt->closer_id == 0) {
    attempt->answered = true;
    attempt->answer.set_value(Stopped());
    return;
  }
  if (from_ip != kAnyIp) {
    asio::error_code error;
    attempt->socket.open(asio::ip::tcp::v4(), error);
    if (!error) {
      // Port 0 lets the system pick the local port on the chosen address.
      attempt->socket.bind(ToEndpoint<asio::ip::tcp::endpoint>({from_ip, 0}), error);
    }
    if (error) {
      finish(ConnectFailure(error, to));
      return;
    }
  }
  attempt->socket.async_connect(
      ToEndpoint<asio::ip::tcp::endpoint>(to),
      [self = shared_from_this(), attempt, to, opening, finish](const asio::error_code& error) {
        // The timer or the service's stop may already have answered and closed the socket; a late
        // completion like that is ignored.
        if (attempt->answered) {
          return;
        }
        if (error) {
          finish(ConnectFailure(error, to));
          return;
        }
        // The stream is installed before the answer is set, so IsConnected and Send already see it
        // by the time Connect returns ok.
        self->Connected(std::move(attempt->socket), opening);
        finish({});
      });
  attempt->timer.expires_after(timeout);
  attempt->timer.async_wait([attempt, to, finish](const asio::error_code& error) {
    // A cancelled wait reports an error and is ignored. Only a real expiry answers kTimedOut, and
    // finish's socket close then ends the connect.
    if (!error) {
      finish({NetError::kTimedOut, to.ToString() + ": no answer in time"});
    }
  });
}

void TcpClient::State::Connected(asio::ip::tcp::socket socket, std::uint64_t opening) {
  const auto fresh = std::make_shared<TcpStream>(service, std::move(socket), faults);
  const std::weak_ptr<State> weak = weak_from_this();
  {
    const std::lock_guard hold(lock);
    // A Close or a newer Connect since this attempt bumped the counter, so the new stream is not
    // installed.
    if (opening != this->opening) {
      return;
    }
    stream = fresh;
    connected = true;
    local = fresh->Local();
    peer = fresh->Peer();
  }
  // The callbacks hold State weakly, so a stream that outlives its client does not keep the client
  // alive. Both carry this opening so it can be checked.
  const bool started = fresh->Start(
      [weak, opening](std::span<const std::uint8_t> bytes) {
        if (const auto self = weak.lock()) {
          self->Received(bytes, opening);
        }
      },
      [weak, opening](TcpCloseReason) {
        if (const auto self = weak.lock()) {
          self->Ended(opening);
        }
      });
  if (!started) {
    // A stream that fails to start is treated as already ended, so Poll reports the disconnect.
    Ended(opening);
  }
}

void TcpClient::State::Received(std::span<const std::uint8_t> bytes, std::uint64_t opening) {
  std::shared_ptr<TcpStream> flooded;
  {
    const std::lock_guard hold(lock);
    if (opening != this->opening) {
      return;
    }
    // Example: with 8 MiB minus 10 bytes held, a 20-byte chunk would pass the cap, so it is not
    // kept and the connection is cut. Bytes already held stay for Poll.
    if (received.size() + bytes.size() > kMaxUnpolledBytes) {
      flooded = stream;
    } else {
      received.insert(received.end(), bytes.begin(), bytes.end());
    }
  }
  // Waiters wake both for new bytes and, below, for the disconnect.
  changed.notify_all();
  if (flooded) {
    flooded->Abandon();
    Ended(opening);
  }
}

void TcpClient::State::Ended(std::uint64_t opening) {
  {
    const std::lock_guard hold(lock);
    if (opening != this->opening) {
      return;
    }
    connected = false;
    disconnected = true;
    // disconnected stays true until the next Connect clears it, so every later Poll reports it.
    stream.reset();
  }
  changed.notify_all();
}

bool TcpClient::IsConnected() const {
  const std::lock_guard hold(state_->lock);
  return state_->connected;
}

NetAddress TcpClient::LocalAddress() const {
  const std::lock_guard hold(state_->lock);
  return state_->connected ? state_->local : NetAddress{};
}

NetResult TcpClient::Send(std::span<const std::uint8_t> message) {
  std::shared_ptr<TcpStream> stream;
  {
    const std::lock_guard hold(state_->lock);
    stream = state_->stream;
  }
  if (!stream) {
    return {NetError::kNotOpen, "not connected"};
  }
  // The stream pointer was copied under the lock and is used outside it, so a concurrent Close
  // cannot drop the last reference mid-call.
  return stream->Enqueue(message);
}

TcpClient::Received TcpClient::Poll() {
  Received taken;
  const std::lock_guard hold(state_->lock);
  // The swap leaves the buffer empty for the next arrivals; disconnected is read, not cleared.
  taken.bytes.swap(state_->received);
  taken.disconnected = state_->disconnected;
  return taken;
}

bool TcpClient::WaitForData(std::chrono::milliseconds limit) {
  std::unique_lock hold(state_->lock);
  // On timeout wait_for returns the predicate's current value, so true still means data or a
  // disconnect.
  return state_->changed.wait_for(
      hold, limit, [this] { return !state_->received.empty() || state_->disconnected; });
}

void TcpClient::Close() {
  std::shared_ptr<TcpStream> stream;
  {
    const std::lock_guard hold(state_->lock);
    // Taking the stream out makes later Sends fail with kNotOpen at once.
    stream.swap(state_->stream);
    // Only a live connection turns into a reported disconnect; closing a client that never
    // connected leaves Poll quiet.
    if (state_->connected) {
      state_->connected = false;
      state_->disconnected = true;
    }
    // Bumping the counter turns every callback still in flight from the old stream, and any
    // pending Connected, into a no-op.
    ++state_->opening;
  }
  state_->changed.notify_all();
  if (stream) {
    // The stream is closed on the network thread, and this call waits for that to finish.
    state_->service->RunSync([stream] { stream->Close(); });
  }
}

}  // namespace platform

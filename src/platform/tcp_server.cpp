/*
 * Accepts incoming TCP connections on a NetService's network thread, gives each one a numbered
 * TcpStream, and reports accepts, data and closes through the caller's Handlers. Listen, Close and
 * Stop do their work on the network thread through RunSync, while Send and Connections read the
 * connection list from any thread under its mutex. An accept loop re-arms itself after every
 * accept and retries after failures. Every path that ends a connection first removes its entry, so
 * on_close fires at most once per connection and never after Stop.
 */
#include "platform/tcp_server.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"
#include "platform/tcp_stream.h"

namespace platform {
namespace {

// After a failed accept (out of descriptors, say) the next try waits this long
// rather than spinning.
constexpr std::chrono::milliseconds kAcceptRetry{50};

NetResult Stopped() {
  return {NetError::kNotOpen, "the network thread has stopped"};
}

}  // namespace

struct TcpServer::State : std::enable_shared_from_this<State> {
  struct Entry {
    TcpConnectionInfo info;
    std::shared_ptr<TcpStream> stream;
  };

  State(std::shared_ptr<NetService::Impl> service_impl, std::shared_ptr<NetFaults> shim)
      : service(std::move(service_impl)),
        faults(std::move(shim)),
        acceptor(service->io),
        retry(service->io) {}

  NetResult ListenNow(const NetAddress& local, std::size_t limit, Handlers on);
  void AcceptNext();
  void Accepted(asio::ip::tcp::socket socket);
  void Ended(TcpConnectionId id, TcpCloseReason why);
  void CloseNow(TcpConnectionId id);
  // Stops listening and ends every connection: flushed by Stop, cut by the
  // service's own stop.
  void StopNow(bool flush);
  // The service's stop: ends everything at once.
  void Cut() { StopNow(false); }
  std::shared_ptr<TcpStream> Find(TcpConnectionId id) const;
  std::optional<Entry> Remove(TcpConnectionId id);
  std::vector<TcpConnectionInfo> Infos() const;

  const std::shared_ptr<NetService::Impl> service;
  const std::shared_ptr<NetFaults> faults;
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer retry;
  // Atomic because LocalPort reads it from any thread while the network thread writes it.
  std::atomic<std::uint16_t> port{0};

  // Network thread only.
  Handlers handlers;
  std::size_t max_connections = 0;
  bool listening = false;
  std::uint64_t closer_id = 0;

  mutable std::mutex lock;         // guards the two below
  std::vector<Entry> connections;  // in the order they were accepted
  // Ids start at 1 and only grow, so an id is not reused within one server.
  TcpConnectionId next_id = 1;
};

TcpServer::TcpServer(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>(service.impl(), std::move(faults))) {}

TcpServer::~TcpServer() {
  Stop();
}

NetResult TcpServer::Listen(const NetAddress& local, std::size_t max_connections,
                            Handlers handlers) {
  // If RunSync never runs the routine, this default is what Listen returns.
  NetResult result = Stopped();
  state_->service->RunSync(
      [&] { result = state_->ListenNow(local, max_connections, std::move(handlers)); });
  return result;
}

NetResult TcpServer::State::ListenNow(const NetAddress& local, std::size_t limit, Handlers on) {
  if (listening) {
    // A second Listen before Stop is refused rather than rebinding.
    return {NetError::kAlreadyOpen, "already listening on port " + std::to_string(port)};
  }
  asio::error_code error;
  acceptor.open(asio::ip::tcp::v4(), error);
  if (!error) {
    // Lets a port in TIME_WAIT be used again at once; a port someone listens on stays refused.
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
  }
  if (!error) {
    acceptor.bind(ToEndpoint<asio::ip::tcp::endpoint>(local), error);
  }
  if (!error) {
    acceptor.listen(asio::socket_base::max_listen_connections, error);
  }
  // Each step runs only if the previous one succeeded. The first error closes the half-opened
  // acceptor and is reported through BindFailure.
  if (error) {
    asio::error_code ignored;
    acceptor.close(ignored);
    return BindFailure(error, local);
  }
  // Registers Cut so the service's own stop cuts every connection. A zero id means the
  // registration was refused, and the acceptor is closed again.
  closer_id = RegisterCloser(*service, weak_from_this(), &State::Cut);
  if (closer_id == 0) {
    acceptor.close(error);
    return Stopped();
  }
  handlers = std::move(on);
  max_connections = limit;
  listening = true;
  // Read from the bound socket, so binding port 0 reports the port the system picked.
  port = acceptor.local_endpoint(error).port();
  AcceptNext();
  return {};
}

void TcpServer::State::AcceptNext() {
  acceptor.async_accept(
      [self = shared_from_this()](const asio::error_code& error, asio::ip::tcp::socket socket) {
        // StopNow closes the acceptor, whose pending accept then completes here; with listening
        // false the loop ends.
        if (!self->listening) {
          return;
        }
        if (!error) {
          self->Accepted(std::move(socket));
          self->AcceptNext();
          return;
        }
        // A failed accept waits kAcceptRetry before trying again, instead of spinning on an error
        // that repeats at once.
        self->retry.expires_after(kAcceptRetry);
        self->retry.async_wait([self](const asio::error_code& waited) {
          if (!waited && self->listening) {
            self->AcceptNext();
          }
        });
      });
}

void TcpServer::State::Accepted(asio::ip::tcp::socket socket) {
  TcpConnectionInfo info;
  {
    const std::lock_guard hold(lock);
    // Example: with max_connections 2 and two entries, a third accepted socket is closed at once
    // and no handler is called; a limit of 0 refuses all connections.
    if (connections.size() >= max_connections) {
      asio::error_code ignored;
      socket.close(ignored);
      return;
    }
    info.id = next_id++;
  }
  const auto stream = std::make_shared<TcpStream>(service, std::move(socket), faults);
  info.peer = stream->Peer();
  {
    const std::lock_guard hold(lock);
    // The entry is added before Start, so any end the stream reports can find and remove it.
    connections.push_back({info, stream});
  }
  const std::weak_ptr<State> weak = weak_from_this();
  const bool started = stream->Start(
      [weak, id = info.id](std::span<const std::uint8_t> bytes) {
        const auto self = weak.lock();
        if (self && self->handlers.on_data) {
          // Copies the handler before calling it, so clearing handlers during the call does not
          // destroy the function being run.
          const auto on_data = self->handlers.on_data;
          on_data(id, bytes);
        }
      },
      [weak, id = info.id](TcpCloseReason why) {
        if (const auto self = weak.lock()) {
          self->Ended(id, why);
        }
      });
  if (!started) {
    // A stream that fails to start is dropped quietly, with no on_accept and no on_close.
    Remove(info.id);
    return;
  }
  if (handlers.on_accept) {
    const auto on_accept = handlers.on_accept;
    on_accept(info);
  }
}

std::optional<TcpServer::State::Entry> TcpServer::State::Remove(TcpConnectionId id) {
  const std::lock_guard hold(lock);
  const auto found = std::find_if(connections.begin(), connections.end(),
                                  [id](const Entry& entry) { return entry.info.id == id; });
  if (found == connections.end()) {
    return std::nullopt;
  }
  // The entry is moved out before the erase, so the caller still gets the stream and the info.
  Entry entry = std::move(*found);
  connections.erase(found);
  return entry;
}

std::shared_ptr<TcpStream> TcpServer::State::Find(TcpConnectionId id) const {
  const std::lock_guard hold(lock);
  for (const Entry& entry : connections) {
    if (entry.info.id == id) {
      return entry.stream;
    }
  }
  return nullptr;
}

void TcpServer::State::Ended(TcpConnectionId id, TcpCloseReason why) {
  const auto entry = Remove(id);
  // Remove finds nothing when CloseNow or StopNow already took the entry, so each connection gets
  // at most one on_close, and none after Stop.
  if (entry && listening && handlers.on_close) {
    const auto on_close = handlers.on_close;
    on_close(entry->info, why);
  }
}

void TcpServer::State::CloseNow(TcpConnectionId id) {
  // Removing before closing means any end the stream reports afterwards finds no entry, so only
  // kLocalClose reaches on_close.
  const auto entry = Remove(id);
  if (!entry) {
    return;
  }
  entry->stream->Close();
  if (listening && handlers.on_close) {
    const auto on_close = handlers.on_close;
    on_close(entry->info, TcpCloseReason::kLocalClose);
  }
}

void TcpServer::State::StopNow(bool flush) {
  // A second stop, or a stop while not listening, does nothing.
  if (!listening) {
    return;
  }
  listening = false;
  port = 0;
  // Unregistered first, so the service's stop does not run Cut on a server that has already
  // stopped.
  service->Unregister(closer_id);
  asio::error_code error;
  acceptor.close(error);
  retry.cancel();
  // Cleared so that no handler runs after the stop.
  handlers = {};
  std::vector<Entry> ending;
  {
    const std::lock_guard hold(lock);
    // The list is swapped out under the lock, and the streams are ended outside it.
    ending.swap(connections);
  }
  for (const Entry& entry : ending) {
    if (flush) {
      // Stop lets queued writes finish through Close, while the service's stop (Cut) uses Abandon.
      entry.stream->Close();
    } else {
      entry.stream->Abandon();
    }
  }
}

std::uint16_t TcpServer::LocalPort() const {
  return state_->port;
}

NetResult TcpServer::Send(TcpConnectionId id, std::span<const std::uint8_t> message) {
  // Find copies the stream under the lock, so Enqueue runs outside it and can be called from any
  // thread.
  const auto stream = state_->Find(id);
  if (!stream) {
    return {NetError::kUnknownConnection, "no open connection " + std::to_string(id)};
  }
  return stream->Enqueue(message);
}

void TcpServer::Close(TcpConnectionId id) {
  // Runs on the network thread and waits, because CloseNow reads handlers and listening, which
  // only that thread touches.
  state_->service->RunSync([state = state_, id] { state->CloseNow(id); });
}

std::vector<TcpConnectionInfo> TcpServer::Connections() const {
  return state_->Infos();
}

std::vector<TcpConnectionInfo> TcpServer::State::Infos() const {
  const std::lock_guard hold(lock);
  std::vector<TcpConnectionInfo> infos;
  // Copies the infos in accepted order, giving the caller a snapshot that later changes do not
  // affect.
  infos.reserve(connections.size());
  for (const Entry& entry : connections) {
    infos.push_back(entry.info);
  }
  return infos;
}

void TcpServer::Stop() {
  state_->service->RunSync([state = state_] { state->StopNow(true); });
}

}  // namespace platform

#include "http_server.h"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "http_request_reader.h"
#include "port_check.h"

namespace qxlobby {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

constexpr int kHttpVersion = 11;
// The read buffer holds a whole header and a read's worth of the body.
constexpr std::size_t kReadBufferBytes = kMaxHeaderBytes + 8 * 1024;
// After a refused request the rest of what the client sends is read and
// dropped for a while, so the refusal reaches it before the connection closes
// (closing with unread bytes resets the connection, which can lose the reply).
constexpr std::size_t kDrainBytes = 256 * 1024;
constexpr std::chrono::seconds kDrainDeadline{2};
constexpr std::size_t kDrainChunk = 16 * 1024;
constexpr const char* kFaultType = "text/plain";
constexpr std::chrono::milliseconds kAcceptRetry{50};

using TPlainStream = beast::tcp_stream;
using TTlsStream = beast::ssl_stream<beast::tcp_stream>;

template <class Stream>
class TConnectionReply;

template <class Stream>
class TConnection final : public std::enable_shared_from_this<TConnection<Stream>>,
                          public TMakesWay {
 public:
  TConnection(Stream stream, THttpServer::TShared& shared, std::string address)
      : stream_(std::move(stream)), shared_(shared), slot_(shared.Table, std::move(address)) {}

  // Takes a place in the table; false (the connection is to be dropped) when refused.
  bool Admit() { return slot_.Admit(this->weak_from_this()); }

  void MakeWay() override {
    asio::post(stream_.get_executor(),
               [self = this->shared_from_this()] { self->Lowest().close(); });
  }

  // What a deferred request's reply does with its connection (see TDeferredReply).
  asio::any_io_executor Executor() { return stream_.get_executor(); }
  void Waits() { slot_.Waiting(); }
  bool Resumes() { return slot_.Answering(); }

  void Send(const TWebReply& reply, bool keep_alive) {
    // The last reply frees the place at once: the client may reconnect as soon as it has it.
    lingers_ = !keep_alive && slot_.Closing();
    response_.emplace(static_cast<http::status>(reply.Status), kHttpVersion);
    response_->set(http::field::content_type, reply.ContentType);
    response_->body() = reply.Body;
    response_->keep_alive(keep_alive);
    response_->prepare_payload();
    Lowest().expires_after(shared_.Limits.WriteDeadline);
    http::async_write(
        stream_, *response_,
        [self = this->shared_from_this(), keep_alive](const error_code& ec, std::size_t) {
          if (ec) {
            return;
          }
          if (keep_alive) {
            self->slot_.Waiting();
            self->ReadRequest(false);
          } else if (self->lingers_) {
            self->Finish();
          }  // else it closes at once: no room for another closing connection
        });
  }

  void Start() {
    if constexpr (std::is_same_v<Stream, TTlsStream>) {
      // The handshake counts against the first request's deadline.
      Lowest().expires_after(shared_.Limits.RequestDeadline);
      stream_.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](const error_code& ec) {
                                if (!ec) {
                                  self->ReadRequest(true);
                                }
                              });
    } else {
      ReadRequest(false);
    }
  }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  // `deadline_set`: the handshake already started the clock of this request.
  void ReadRequest(bool deadline_set) {
    reader_.emplace();
    if (!deadline_set) {
      Lowest().expires_after(shared_.Limits.RequestDeadline);
    }
    http::async_read_header(stream_, buffer_, *reader_,
                            [self = this->shared_from_this()](const error_code& ec, std::size_t) {
                              self->OnHeader(ec);
                            });
  }

  void OnHeader(const error_code& ec) {
    if (ec) {
      OnFault(ec);
      return;
    }
    if (!reader_->ExpectsContinue() || reader_->is_done()) {
      ReadBody();
      return;
    }
    continue_.emplace(http::status::continue_, kHttpVersion);
    http::async_write(stream_, *continue_,
                      [self = this->shared_from_this()](const error_code& write_ec, std::size_t) {
                        if (!write_ec) {
                          self->ReadBody();
                        }
                      });
  }

  // The rest of the request, under the deadline set when its header began.
  void ReadBody() {
    http::async_read(stream_, buffer_, *reader_,
                     [self = this->shared_from_this()](const error_code& ec, std::size_t) {
                       self->OnRequest(ec);
                     });
  }

  void OnRequest(const error_code& ec) {
    if (ec) {
      OnFault(ec);
      return;
    }
    if (!slot_.Answering()) {
      return;  // it made way for a newcomer meanwhile
    }
    const bool keep_alive =
        reader_->keep_alive() && ++served_ < shared_.Limits.RequestsPerConnection;
    TWebRequest request = reader_->TakeRequest();
    request.Peer = slot_.Address();
    if (!shared_.Deferred.Takes(request)) {
      Send(shared_.Handler.Answer(request), keep_alive);
      return;
    }
    shared_.Deferred.Answer(std::move(request), std::make_shared<TConnectionReply<Stream>>(
                                                    this->shared_from_this(), keep_alive));
  }

  // A request that could not be read: a time-out or a closed connection ends
  // it quietly; a request over a limit or not HTTP is refused with its status.
  void OnFault(const error_code& ec) {
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == http::error::partial_message) {
      return;  // the connection closes as its last handler lets it go
    }
    if (slot_.Answering()) {
      Send({StatusOfReadFault(ec), kFaultType, "the request was refused\n"}, false);
    }
  }

  // Ends the connection after its last reply, lingering a while.
  void Finish() {
    if constexpr (std::is_same_v<Stream, TTlsStream>) {
      Lowest().expires_after(kDrainDeadline);
      stream_.async_shutdown([self = this->shared_from_this()](const error_code&) {});
    } else {
      error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      Lowest().expires_after(kDrainDeadline);
      Drain();
    }
  }

  void Drain() {
    stream_.async_read_some(asio::buffer(drain_), [self = this->shared_from_this()](
                                                      const error_code& ec, std::size_t bytes) {
      self->drained_ += bytes;
      if (!ec && self->drained_ < kDrainBytes) {
        self->Drain();
      }
    });
  }

  Stream stream_;
  THttpServer::TShared& shared_;
  TConnectionSlot slot_;
  beast::flat_buffer buffer_{kReadBufferBytes};
  std::optional<THttpRequestReader> reader_;
  std::optional<http::response<http::empty_body>> continue_;
  std::optional<http::response<http::string_body>> response_;
  std::size_t served_ = 0;
  bool lingers_ = false;  // its closing is counted: it may drain what the client still sends
  std::array<char, kDrainChunk> drain_{};
  std::size_t drained_ = 0;
};

// A deferred request's reply: its connection, kept alive by it until the answer is sent.
template <class Stream>
class TConnectionReply final : public TDeferredReply {
 public:
  TConnectionReply(std::shared_ptr<TConnection<Stream>> connection, bool keep_alive)
      : connection_(std::move(connection)), keep_alive_(keep_alive) {}

  asio::any_io_executor Executor() const override { return connection_->Executor(); }
  void Waits() override { connection_->Waits(); }
  bool Resumes() override { return connection_->Resumes(); }
  void Send(const TWebReply& reply) override { connection_->Send(reply, keep_alive_); }

 private:
  const std::shared_ptr<TConnection<Stream>> connection_;
  const bool keep_alive_;
};

// A connection refused a place (over its address's share, or every place being
// answered) is closed at once: it never holds more than its socket.
template <class Stream>
void Serve(const std::shared_ptr<TConnection<Stream>>& connection) {
  if (connection->Admit()) {
    connection->Start();
  }
}

}  // namespace

THttpServer::THttpServer(asio::ssl::context* tls, TWebHandler& handler,
                         TDeferredWebHandler& deferred, THttpLimits limits)
    : tls_(tls),
      shared_{handler, deferred, limits,
              TConnectionTable(
                  {limits.ConnectionsPerAddress, limits.Connections, limits.ClosingConnections})},
      acceptor_(asio::make_strand(io_)),
      accept_retry_(acceptor_.get_executor()),
      stop_signals_(io_, SIGINT, SIGTERM) {
  stop_signals_.async_wait([this](const error_code&, int) { io_.stop(); });
}

platform::Outcome<TListenError> THttpServer::Listen(const std::string& address, int port) {
  error_code ec;
  const asio::ip::address bind_address = asio::ip::make_address(address, ec);
  if (ec) {
    return {TListenError::kBadAddress, "not an address: " + address};
  }
  const tcp::endpoint endpoint(bind_address, static_cast<unsigned short>(port));
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) {
    acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  }
  if (!ec) {
    acceptor_.bind(endpoint, ec);
  }
  if (!ec) {
    // The system's longest backlog: a burst of players connecting at once loses no attempt.
    acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  }
  if (ec) {
    return {TListenError::kNoListen, ec.message()};
  }
  port_ = acceptor_.local_endpoint().port();
  Accept();
  return {};
}

void THttpServer::RunUntilStopSignal(std::size_t threads) {
  std::vector<std::thread> runners;
  for (std::size_t i = 1; i < threads; ++i) {
    runners.emplace_back([this] { io_.run(); });
  }
  io_.run();
  for (std::thread& runner : runners) {
    runner.join();
  }
}

void THttpServer::AcceptLater() {
  accept_retry_.expires_after(kAcceptRetry);
  accept_retry_.async_wait([this](const error_code& ec) {
    if (!ec) {
      Accept();
    }
  });
}

void THttpServer::Accept() {
  acceptor_.async_accept(asio::make_strand(io_), [this](const error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) {
      return;
    }
    if (ec) {
      AcceptLater();  // out of descriptors, most likely: connections close meanwhile
      return;
    }
    {
      error_code peer_ec;
      const tcp::endpoint peer = socket.remote_endpoint(peer_ec);
      std::string address = peer_ec ? std::string() : PeerAddressText(peer.address().to_string());
      if (!peer_ec) {
        socket.set_option(tcp::no_delay(true), peer_ec);
        if (tls_ != nullptr) {
          Serve(std::make_shared<TConnection<TTlsStream>>(
              TTlsStream(TPlainStream(std::move(socket)), *tls_), shared_, std::move(address)));
        } else {
          Serve(std::make_shared<TConnection<TPlainStream>>(TPlainStream(std::move(socket)),
                                                            shared_, std::move(address)));
        }
      }
    }
    Accept();
  });
}

}  // namespace qxlobby

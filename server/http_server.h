// The service's HTTP server over Boost.Beast and Boost.Asio (kept inside the
// service; the game uses standalone Asio). Every connection is served by
// asynchronous operations on a few threads, so a connection that waits costs
// no thread. Each request must arrive whole (header and body) within one
// deadline set when its reading starts; the reader holds the header and body
// limits; the connection table holds the places (a share per source address,
// and way made by unfinished connections when every place is taken).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "connection_table.h"
#include "platform/outcome.h"
#include "web_request.h"

namespace qxlobby {

// Fewer source addresses than this cannot take every place.
inline constexpr std::size_t kAddressesToFillEveryPlace = 32;

struct THttpLimits {
  std::chrono::seconds RequestDeadline{10};  // header and body of one request
  std::chrono::seconds WriteDeadline{5};     // one reply
  std::size_t Connections = 512;             // places in all
  // A few players behind one router.
  std::size_t ConnectionsPerAddress = Connections / kAddressesToFillEveryPlace;
  // Connections lingering after their last reply (each holds a socket for a while).
  std::size_t ClosingConnections = 512;
  std::size_t RequestsPerConnection = 100;  // kept alive, then the client reconnects
};

// What the server hands a request to, answered at once.
class TWebHandler {
 public:
  virtual ~TWebHandler() = default;
  // The answer; it never waits on the network.
  virtual TWebReply Answer(const TWebRequest& request) = 0;
};

// A deferred request's hold on its connection: the way its answer goes back,
// and meanwhile the connection's place, which it gives up to a newcomer while
// it only waits its turn.
class TDeferredReply {
 public:
  virtual ~TDeferredReply() = default;
  // The connection's own executor: every call below is made through it.
  virtual boost::asio::any_io_executor Executor() const = 0;
  // The request waits behind others and nothing is done for it: when every
  // place is taken, its connection may make way as an unfinished one does.
  virtual void Waits() = 0;
  // Its turn came: true when it keeps its place until it is answered; false
  // when its connection made way meanwhile (there is no one to answer).
  virtual bool Resumes() = 0;
  // Sends the answer; once.
  virtual void Send(const TWebReply& reply) = 0;
};

// What the server hands the requests to whose answer waits on the network (a
// port check waits on a connect): answered by asynchronous work on the
// server's own threads, holding none of them while it waits.
class TDeferredWebHandler {
 public:
  virtual ~TDeferredWebHandler() = default;
  // Whether it answers `request` (else the plain handler does).
  virtual bool Takes(const TWebRequest& request) const = 0;
  // Starts the answer, sent through `reply`; called through the reply's executor.
  virtual void Answer(TWebRequest request, std::shared_ptr<TDeferredReply> reply) = 0;
};

enum class TListenError { kNone, kBadAddress, kNoListen };

class THttpServer {
 public:
  // `tls`: null for plain HTTP. Everything given must outlive the server.
  THttpServer(boost::asio::ssl::context* tls, TWebHandler& handler, TDeferredWebHandler& deferred,
              THttpLimits limits);
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // Listens on `address`:`port` (0: a free port) and starts accepting.
  platform::Outcome<TListenError> Listen(const std::string& address, int port);
  int Port() const { return port_; }
  // Serves on `threads` threads until SIGINT or SIGTERM; open connections
  // end with the server.
  void RunUntilStopSignal(std::size_t threads);

  // Parts shared with the connections.
  struct TShared {
    TWebHandler& Handler;
    TDeferredWebHandler& Deferred;
    const THttpLimits Limits;
    TConnectionTable Table;
  };

 private:
  void Accept();
  void AcceptLater();

  boost::asio::ssl::context* const tls_;
  TShared shared_;
  // After the shared parts: the connections its handlers hold use them as they go.
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer accept_retry_;
  // Caught from construction on, so a signal sent once the port is printed is never missed.
  boost::asio::signal_set stop_signals_;
  int port_ = 0;
};

}  // namespace qxlobby

/*
 * Probes a TCP port with a connect raced against a timer, both held in one shared attempt that
 * each handler keeps alive until it has run; the result always reaches the caller by a post to its
 * executor.
 */
#include "tcp_port_probe.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <memory>
#include <string>

namespace qxlobby {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// One attempt: the connect and its time-out on one strand; the time-out
// closes the socket, which ends the connect.
struct TAttempt {
  // Socket and timer share one strand, so the time-out's close and the connect's completion never
  // run at once.
  explicit TAttempt(const asio::any_io_executor& executor)
      : Strand(asio::make_strand(executor)), Socket(Strand), Timeout(Strand) {}
  asio::strand<asio::any_io_executor> Strand;
  tcp::socket Socket;
  asio::steady_timer Timeout;
};

}  // namespace

void ProbeTcpPort(const asio::any_io_executor& executor, std::string_view ipv4, std::uint16_t port,
                  std::chrono::milliseconds timeout, std::function<void(bool)> done) {
  error_code ec;
  const asio::ip::address_v4 address = asio::ip::make_address_v4(std::string(ipv4), ec);
  if (ec) {
    // Posted, not called, so done never runs inside this call, even for bad text.
    asio::post(executor, [done = std::move(done)] { done(false); });
    return;
  }
  auto attempt = std::make_shared<TAttempt>(executor);
  attempt->Timeout.expires_after(timeout);
  attempt->Timeout.async_wait([attempt](const error_code& wait_ec) {
    // A cancelled wait (the connect ended first) leaves the socket alone.
    if (!wait_ec) {
      error_code ignored;
      attempt->Socket.close(ignored);
    }
  });
  attempt->Socket.async_connect(
      tcp::endpoint(address, port),
      [attempt, executor, done = std::move(done)](const error_code& connect_ec) mutable {
        attempt->Timeout.cancel();
        asio::post(executor, [done = std::move(done), open = !connect_ec] { done(open); });
      });
}

}  // namespace qxlobby

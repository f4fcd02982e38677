// Whether a TCP connection to a player's port is accepted, found by the
// service's own asynchronous I/O: while the attempt waits it holds a socket
// and a timer, never a thread.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxlobby {

// Tries ipv4:port for at most `timeout`; `done` gets true when the connection
// was accepted, false otherwise (text that is no IPv4 address included). It is
// called once, through `executor`.
void ProbeTcpPort(const boost::asio::any_io_executor& executor, std::string_view ipv4,
                  std::uint16_t port, std::chrono::milliseconds timeout,
                  std::function<void(bool)> done);

}  // namespace qxlobby

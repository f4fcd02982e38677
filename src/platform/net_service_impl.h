// The inside of a NetService, seen only by the sockets' own .cpp files (it
// holds Asio types, which no header of the game may show).
#pragma once

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/net_address.h"
#include "platform/net_error.h"
#include "platform/net_service.h"

namespace platform {

struct NetService::Impl {
  asio::io_context io{1};

  // Runs `fn` on the network thread; false (not run) once the service stops.
  bool Post(std::function<void()> fn);
  // Runs `fn` on the network thread and waits for it (inline when already
  // there); false (not run) once the service stops.
  bool RunSync(const std::function<void()>& fn);
  bool OnThread() const { return std::this_thread::get_id() == thread_id; }

  // Every socket, acceptor and stream leaves a closer here while it is open;
  // Stop runs them all on the network thread so that no work is left pending.
  // 0: the service has stopped, nothing was registered.
  std::uint64_t Register(std::function<void()> closer);
  void Unregister(std::uint64_t id);

  void Start(const std::string& name);
  void Stop();

 private:
  std::mutex lock_;  // guards the four below
  bool stopped_ = false;
  std::uint64_t next_closer_ = 1;
  std::map<std::uint64_t, std::function<void()>> closers_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::mutex join_lock_;  // guards thread_: two Stops never join at once
  std::thread thread_;

 public:
  std::thread::id thread_id;  // set once before any socket exists
};

// Registers `close` of a socket's state as its closer, holding the state weakly
// so that the registry never keeps a socket alive.
template <typename Owner>
std::uint64_t RegisterCloser(NetService::Impl& service, const std::weak_ptr<Owner>& owner,
                             void (Owner::*close)()) {
  return service.Register([owner, close] {
    if (const auto self = owner.lock()) {
      ((*self).*close)();
    }
  });
}

// Conversions between our address and Asio's endpoints.
template <typename Endpoint>
Endpoint ToEndpoint(const NetAddress& address) {
  return Endpoint(asio::ip::address_v4(address.ip), address.port);
}
template <typename Endpoint>
NetAddress FromEndpoint(const Endpoint& endpoint) {
  const auto ip = endpoint.address();
  return {ip.is_v4() ? ip.to_v4().to_uint() : kAnyIp, endpoint.port()};
}

// The result of opening or binding: kAddressInUse kept apart so that a caller
// can try another port.
NetResult BindFailure(const asio::error_code& error, const NetAddress& local);

}  // namespace platform

// A repeating call on the network thread, for the few rules that must act
// while no socket has anything to say (a connection that keeps silent).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net_error.h"

namespace platform {

class NetService;

class NetTicker {
 public:
  explicit NetTicker(NetService& service);
  // Stops (see Stop).
  ~NetTicker();
  NetTicker(const NetTicker&) = delete;
  NetTicker& operator=(const NetTicker&) = delete;

  // Calls `tick` on the network thread every `period` until Stop; kAlreadyOpen
  // when it already runs. Waits for the network thread.
  NetResult Start(std::chrono::milliseconds period, std::function<void()> tick);
  // Once it returns no tick runs (when called from a tick, none after it).
  // Twice is safe. Waits for the network thread: never call it holding a lock
  // that a tick takes.
  void Stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform

// The network thread: one I/O context and the one thread that runs it. Every
// socket made over a service delivers its handlers on that thread, one at a
// time, so a handler never races another handler of the same service.
#pragma once

#include <memory>
#include <string>

namespace platform {

class NetService {
 public:
  // Starts the thread at once, named `name` (at most 15 characters shown).
  explicit NetService(std::string name = "qx-net");
  // Stops and joins the thread (see Stop).
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // Closes every socket of this service, lets their pending work end and joins
  // the thread; the sockets deliver nothing more and their sends are refused.
  // Safe to call twice. From a handler it closes everything but cannot join
  // its own thread: the destructor's Stop joins it.
  void Stop();

  // Only for the sockets' own implementation, which keep it alive.
  struct Impl;
  std::shared_ptr<Impl> impl() const { return impl_; }

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform

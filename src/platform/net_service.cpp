/*
 * Runs one Asio I/O context on one named thread, kept alive by a work guard until Stop. Post,
 * RunSync and Register each check stopped_ under lock_, so once Stop has set it no new work is
 * queued and no new closer is kept. Stop posts every registered closer to the network thread,
 * drops the work guard so the context ends once those closers and the handlers they leave have
 * run, and then joins the thread when called from outside it.
 */
#include "platform/net_service.h"

#include <pthread.h>

#include <future>
#include <vector>

#include "platform/net_service_impl.h"

namespace platform {

NetService::NetService(std::string name) : impl_(std::make_shared<Impl>()) {
  impl_->Start(name);
}

NetService::~NetService() {
  Stop();
}

void NetService::Stop() {
  impl_->Stop();
}

void NetService::Impl::Start(const std::string& name) {
  const std::lock_guard hold(join_lock_);
  work_.emplace(asio::make_work_guard(io));
  // The name is cut to 15 characters because Linux thread names hold 16 bytes with the terminator;
  // the copy is captured by value, so the thread never reads the caller's string.
  thread_ = std::thread([this, shown = name.substr(0, 15)] {
    pthread_setname_np(pthread_self(), shown.c_str());
    io.run();
  });
  // OnThread compares against this id, which is written under join_lock_ before Start returns.
  thread_id = thread_.get_id();
}

void NetService::Impl::Stop() {
  std::map<std::uint64_t, std::function<void()>> closers;
  {
    const std::lock_guard hold(lock_);
    if (!stopped_) {
      stopped_ = true;
      // The swap empties closers_ under the lock, so a second Stop posts nothing and an Unregister
      // made by a running closer finds nothing to erase.
      closers.swap(closers_);
      for (auto& [id, closer] : closers) {
        asio::post(io, std::move(closer));
      }
      // With every socket closed the context runs out of work and the thread ends.
      work_.reset();
    }
  }
  // A stop asked for by a handler is joined by the next Stop from outside (the destructor's).
  const std::lock_guard hold(join_lock_);
  // After the first join, joinable is false, so a later Stop from outside returns at once.
  if (!OnThread() && thread_.joinable()) {
    thread_.join();
  }
}

bool NetService::Impl::Post(std::function<void()> fn) {
  const std::lock_guard hold(lock_);
  if (stopped_) {
    return false;
  }
  asio::post(io, std::move(fn));
  return true;
}

bool NetService::Impl::RunSync(const std::function<void()>& fn) {
  if (OnThread()) {
    fn();
    return true;
  }
  std::promise<void> done;
  // Capturing fn and done by reference holds because this thread waits on the future until the
  // posted call has set it.
  if (!Post([&fn, &done] {
        fn();
        done.set_value();
      })) {
    return false;
  }
  done.get_future().wait();
  return true;
}

std::uint64_t NetService::Impl::Register(std::function<void()> closer) {
  const std::lock_guard hold(lock_);
  if (stopped_) {
    return 0;
  }
  // Ids start at 1, so 0 never names a closer and can mean that the service has stopped; the first
  // Register returns 1.
  const std::uint64_t id = next_closer_++;
  closers_.emplace(id, std::move(closer));
  return id;
}

void NetService::Impl::Unregister(std::uint64_t id) {
  const std::lock_guard hold(lock_);
  closers_.erase(id);
}

NetResult BindFailure(const asio::error_code& error, const NetAddress& local) {
  const std::string reason = local.ToString() + ": " + error.message();
  // Only address-in-use gets its own kind; every other error becomes kOpenFailed, with the address
  // and Asio's message as the reason.
  if (error == asio::error::address_in_use) {
    return {NetError::kAddressInUse, reason};
  }
  return {NetError::kOpenFailed, reason};
}

}  // namespace platform

#include "platform/net_service.h"

#include "platform/net_service_impl.h"

namespace platform {

NetService::NetService(std::string name) : impl_(std::make_shared<Impl>()) {
  (void)name;
}

NetService::~NetService() {
  Stop();
}

void NetService::Stop() {
  impl_->stopped.store(true);
}

bool NetService::OnNetThread() const {
  return impl_->thread.get_id() == std::this_thread::get_id();
}

}  // namespace platform

#include "platform/udp_socket.h"

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"

namespace platform {

struct UdpSocket::State {};

UdpSocket::UdpSocket(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>()) {
  (void)service;
  (void)faults;
}

UdpSocket::~UdpSocket() {
  Close();
}

NetResult UdpSocket::Open(const NetAddress& local, ReceiveHandler on_receive) {
  (void)local;
  (void)on_receive;
  return {NetError::kOpenFailed, "not built yet"};
}

std::uint16_t UdpSocket::LocalPort() const {
  return 0;
}
bool UdpSocket::IsOpen() const {
  return false;
}

NetResult UdpSocket::SendTo(const NetAddress& to, std::span<const std::uint8_t> bytes) {
  (void)to;
  (void)bytes;
  return {NetError::kNotOpen, "socket closed"};
}

void UdpSocket::Close() {}

}  // namespace platform

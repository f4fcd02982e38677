#include "platform/tcp_client.h"

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"

namespace platform {

struct TcpClient::State {};

TcpClient::TcpClient(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>()) {
  (void)service;
  (void)faults;
}

TcpClient::~TcpClient() {
  Close();
}

NetResult TcpClient::Connect(const NetAddress& to, std::chrono::milliseconds timeout) {
  (void)to;
  (void)timeout;
  return {NetError::kConnectFailed, "not built yet"};
}

bool TcpClient::IsConnected() const {
  return false;
}
NetAddress TcpClient::LocalAddress() const {
  return {};
}
NetAddress TcpClient::PeerAddress() const {
  return {};
}

NetResult TcpClient::Send(std::span<const std::uint8_t> message) {
  (void)message;
  return {NetError::kNotOpen, "not connected"};
}

TcpClient::Received TcpClient::Poll() {
  return {{}, true};
}
bool TcpClient::WaitForData(std::chrono::milliseconds limit) {
  (void)limit;
  return true;
}
void TcpClient::Close() {}

}  // namespace platform

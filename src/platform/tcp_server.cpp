#include "platform/tcp_server.h"

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"

namespace platform {

struct TcpServer::State {};

TcpServer::TcpServer(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>()) {
  (void)service;
  (void)faults;
}

TcpServer::~TcpServer() {
  Stop();
}

NetResult TcpServer::Listen(const NetAddress& local, std::size_t max_connections,
                            Handlers handlers) {
  (void)local;
  (void)max_connections;
  (void)handlers;
  return {NetError::kOpenFailed, "not built yet"};
}

std::uint16_t TcpServer::LocalPort() const {
  return 0;
}

NetResult TcpServer::Send(TcpConnectionId id, std::span<const std::uint8_t> message) {
  (void)id;
  (void)message;
  return {NetError::kUnknownConnection, "no such connection"};
}

void TcpServer::Close(TcpConnectionId id) {
  (void)id;
}
void TcpServer::CloseAll() {}
std::vector<TcpConnectionInfo> TcpServer::Connections() const {
  return {};
}
void TcpServer::Stop() {}

}  // namespace platform

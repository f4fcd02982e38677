#include "platform/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>

namespace platform {

namespace {

constexpr int kAnswerWaitMs = 2000;
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";

// The user's runtime folder ($XDG_RUNTIME_DIR), or a per-user name in the
// temporary folder when the session has none.
QString SocketPath(const std::string& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
    return folder + "/" + QString::fromStdString(name) + "-" + QString::number(getuid());
  }
  return folder + "/" + QString::fromStdString(name);
}

}  // namespace

struct SingleInstance::Impl {
  QString path;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> on_raise;
};

SingleInstance::SingleInstance(std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->path = SocketPath(name);
}

SingleInstance::~SingleInstance() {
  if (impl_->server != nullptr) {
    impl_->server->close();  // removes the socket file
  }
}

bool SingleInstance::AskRunningToRaise() {
  QLocalSocket socket;
  socket.connectToServer(impl_->path);
  if (!socket.waitForConnected(kAnswerWaitMs)) {
    return false;
  }
  socket.write(kRaise);
  socket.waitForBytesWritten(kAnswerWaitMs);
  // The answer comes once the first instance's window thread served the request.
  while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerWaitMs)) {
  }
  return socket.readLine() == kRaised;
}

bool SingleInstance::Listen(std::function<void()> on_raise) {
  impl_->on_raise = std::move(on_raise);
  impl_->server = std::make_unique<QLocalServer>();
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl_->server->listen(impl_->path)) {
    // Nobody answered before, so the socket file is a dead run's leftover.
    QLocalServer::removeServer(impl_->path);
    if (!impl_->server->listen(impl_->path)) {
      return false;
    }
  }
  Impl* impl = impl_.get();
  QObject::connect(impl->server.get(), &QLocalServer::newConnection, impl->server.get(), [impl] {
    while (QLocalSocket* peer = impl->server->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [impl, peer] {
        if (!peer->canReadLine()) {
          return;
        }
        if (peer->readLine() == kRaise && impl->on_raise) {
          impl->on_raise();
          peer->write(kRaised);
          peer->flush();
        }
        peer->disconnectFromServer();
      });
    }
  });
  return true;
}

}  // namespace platform

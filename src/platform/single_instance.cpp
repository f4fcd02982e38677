#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>

namespace platform {

namespace {

constexpr int kAnswerWaitMs = 2000;
constexpr int kStaleCheckWaitMs = 500;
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

// Someone answers on the socket: a live server, never a dead run's leftover.
bool SomeoneListens(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  return socket.waitForConnected(kStaleCheckWaitMs);
}

}  // namespace

struct SingleInstance::Impl {
  QString path;
  int lock_fd = -1;
  std::unique_ptr<QLocalServer> server;
  std::function<void()> on_raise;

  // The lock, held from here until the process ends; false when another process holds it.
  // A runtime folder without room for the lock leaves only the socket to go by.
  bool TakeLock() {
    const QByteArray lock_path = (path + ".lock").toLocal8Bit();
    lock_fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) {
      return !SomeoneListens(path);
    }
    return ::flock(lock_fd, LOCK_EX | LOCK_NB) == 0;
  }

  // The socket is taken over only when nobody answers on it: a dead run's leftover.
  void Listen() {
    server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
      if (SomeoneListens(path)) {
        server.reset();
        return;
      }
      QLocalServer::removeServer(path);
      if (!server->listen(path)) {
        server.reset();
        return;
      }
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this] { ServeNewConnections(); });
  }

  void ServeNewConnections() {
    while (QLocalSocket* peer = server->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
        if (!peer->canReadLine()) {
          return;
        }
        if (peer->readLine() == kRaise) {
          if (on_raise) {
            on_raise();
          }
          peer->write(kRaised);
          peer->flush();
        }
        peer->disconnectFromServer();
      });
    }
  }

  // The answer comes once the running game's window thread served the request.
  bool AskToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kAnswerWaitMs)) {
      return false;
    }
    socket.write(kRaise);
    socket.waitForBytesWritten(kAnswerWaitMs);
    while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerWaitMs)) {
    }
    return socket.readLine() == kRaised;
  }
};

SingleInstance::SingleInstance(std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->path = SocketPath(name);
}

SingleInstance::~SingleInstance() {
  if (impl_->server != nullptr) {
    impl_->server->close();  // removes the socket file
  }
  if (impl_->lock_fd >= 0) {
    ::close(impl_->lock_fd);  // lets the lock go
  }
}

SingleInstance::Claim SingleInstance::ClaimOrRaise() {
  if (impl_->TakeLock()) {
    impl_->Listen();
    return Claim::kFirst;
  }
  return impl_->AskToRaise() ? Claim::kRaised : Claim::kNoAnswer;
}

void SingleInstance::OnRaise(std::function<void()> on_raise) {
  impl_->on_raise = std::move(on_raise);
}

}  // namespace platform

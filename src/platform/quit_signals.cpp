/*
 * Routes SIGTERM, SIGINT and SIGHUP through a self-pipe. The constructor makes a non-blocking pipe
 * and installs a handler that only sets a flag and writes one byte to the write end. Watch later
 * puts a QSocketNotifier on the read end, so that byte wakes the Qt event loop, which drains the
 * pipe and calls the stored on_quit there. A byte written before Watch waits in the pipe, so the
 * notifier still fires for it. The destructor puts back the handlers it replaced, then closes the
 * pipe.
 */
#include "platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <csignal>

namespace platform {

namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the self-pipe; the handler may only write to it and set the flag.
volatile sig_atomic_t pipe_write_fd = -1;
// Cleared only by the constructor and set by the handler; Received reads it.
volatile sig_atomic_t received = 0;

extern "C" void OnQuitSignal(int) {
  received = 1;
  const int fd = pipe_write_fd;
  if (fd >= 0) {
    const char byte = 1;
    // With O_NONBLOCK a full pipe makes this write fail instead of blocking the handler; the bytes
    // already waiting still wake the notifier.
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
}

}  // namespace

struct QuitSignals::Impl {
  std::array<int, 2> fds{-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void()> on_quit;
  std::array<struct sigaction, kQuitSignals.size()> previous{};
  std::array<bool, kQuitSignals.size()> taken{};
};

QuitSignals::QuitSignals() : impl_(std::make_unique<Impl>()) {
  received = 0;
  if (pipe2(impl_->fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return;  // no pipe: the signals keep their default action
  }
  pipe_write_fd = impl_->fds[1];
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kQuitSignals.size(); ++i) {
    sigaction(kQuitSignals[i], nullptr, &impl_->previous[i]);
    if (impl_->previous[i].sa_handler == SIG_IGN) {
      continue;  // whoever started us asked for this signal to be ignored
    }
    // Previous actions are saved for every signal, but only those marked taken are restored by the
    // destructor.
    impl_->taken[i] = sigaction(kQuitSignals[i], &action, nullptr) == 0;
  }
}

QuitSignals::~QuitSignals() {
  for (size_t i = 0; i < kQuitSignals.size(); ++i) {
    if (impl_->taken[i]) {
      sigaction(kQuitSignals[i], &impl_->previous[i], nullptr);
    }
  }
  // Cleared after the handlers are restored and before the descriptors close, so the handler no
  // longer writes to this pipe.
  pipe_write_fd = -1;
  impl_->notifier.reset();
  for (const int fd : impl_->fds) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void QuitSignals::Watch(std::function<void()> on_quit) {
  impl_->on_quit = std::move(on_quit);
  // A second Watch only replaces the callback; without a pipe there is nothing to watch.
  if (impl_->notifier != nullptr || impl_->fds[0] < 0) {
    return;
  }
  Impl* impl = impl_.get();
  impl->notifier = std::make_unique<QSocketNotifier>(impl->fds[0], QSocketNotifier::Read);
  QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, impl->notifier.get(), [impl] {
    char bytes[16];
    // Reads until the non-blocking pipe is empty, so the notifier does not fire again for the same
    // bytes.
    while (read(impl->fds[0], bytes, sizeof bytes) > 0) {
    }
    if (impl->on_quit) {
      impl->on_quit();
    }
  });
}

bool QuitSignals::Received() const {
  return received != 0;
}

}  // namespace platform

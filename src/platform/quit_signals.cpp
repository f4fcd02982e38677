#include "platform/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <csignal>

namespace platform {

namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the self-pipe; the handler may only write to it.
volatile sig_atomic_t pipe_write_fd = -1;

extern "C" void OnQuitSignal(int) {
  const int fd = pipe_write_fd;
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
}

}  // namespace

struct QuitSignals::Impl {
  std::array<int, 2> fds{-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  std::array<struct sigaction, kQuitSignals.size()> previous{};
  bool installed = false;
};

QuitSignals::QuitSignals(std::function<void()> on_quit) : impl_(std::make_unique<Impl>()) {
  if (pipe2(impl_->fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return;  // no pipe: the signals keep their default action
  }
  Impl* impl = impl_.get();
  impl->notifier = std::make_unique<QSocketNotifier>(impl->fds[0], QSocketNotifier::Read);
  QObject::connect(impl->notifier.get(), &QSocketNotifier::activated, impl->notifier.get(),
                   [impl, on_quit = std::move(on_quit)] {
                     char bytes[16];
                     while (read(impl->fds[0], bytes, sizeof bytes) > 0) {
                     }
                     if (on_quit) {
                       on_quit();
                     }
                   });
  pipe_write_fd = impl->fds[1];
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kQuitSignals.size(); ++i) {
    sigaction(kQuitSignals[i], &action, &impl->previous[i]);
  }
  impl->installed = true;
}

QuitSignals::~QuitSignals() {
  if (impl_->installed) {
    for (size_t i = 0; i < kQuitSignals.size(); ++i) {
      sigaction(kQuitSignals[i], &impl_->previous[i], nullptr);
    }
    pipe_write_fd = -1;
  }
  impl_->notifier.reset();
  for (const int fd : impl_->fds) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

}  // namespace platform

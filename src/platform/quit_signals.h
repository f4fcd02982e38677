// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill, Ctrl+C) turned into
// a call on the window thread, so the game can close the way its window does
// and save its files. While one of these lives, the three signals no longer
// end the process by themselves.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class QuitSignals {
 public:
  // on_quit runs on the window thread once per signal received.
  explicit QuitSignals(std::function<void()> on_quit);
  // Puts the signals' previous handlers back.
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

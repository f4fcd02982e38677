// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, kill, Ctrl+C) turned into
// a call on the window thread, so the game can close the way its window does
// and save its files. Taken over the moment this object is made, before the
// application exists; a signal the process inherited as ignored (nohup) stays
// ignored. While one of these lives, the signals no longer end the process by
// themselves.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class QuitSignals {
 public:
  // Until Watch, a signal is only remembered.
  QuitSignals();
  // Puts the signals' previous handlers back.
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // on_quit runs on the window thread for each signal, also for one received before the
  // call; a later call replaces it. Needs the application object.
  void Watch(std::function<void()> on_quit);
  // A signal has come since the start.
  bool Received() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

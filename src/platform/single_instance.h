// One running game per user. The first start takes a lock file in the user's
// runtime folder (the kernel lets it go when the process ends, however it ends)
// and listens on a local socket beside it; a later start finds the lock taken
// and asks the running game, through that socket, to raise its window.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
 public:
  enum class Claim : unsigned char {
    kFirst,     // this process is the running game now
    kRaised,    // another one runs and raised its window
    kNoAnswer,  // another one runs (its lock is held) but did not answer in time
  };

  // name: the lock's and the socket's file name (no folder).
  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the instance and starts listening for later starts, or asks the running one to
  // raise its window. Needs the application object; call it before any dialog or load.
  Claim ClaimOrRaise();
  // What a later start's request does (window thread); until set, requests are answered only.
  void OnRaise(std::function<void()> on_raise);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

// One running game per user: the first start listens on a local socket in the
// user's runtime folder; a later start asks it to raise its window and, unless
// the edition lets several run, ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class SingleInstance {
 public:
  // name: the socket's file name (no folder).
  explicit SingleInstance(std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Asks a running instance to raise its window; true when one answered.
  bool AskRunningToRaise();
  // Listens for later starts; on_raise runs on the window thread for each.
  // A socket left by a crashed run is removed first. False when listening fails.
  bool Listen(std::function<void()> on_raise);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

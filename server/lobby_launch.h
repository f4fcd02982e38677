// Starts a qxlobby program as a child process on a loopback address with a free port
// (--port 0), reads the port it prints, and stops it with SIGTERM. Used by
// the tests and the load program, which speak to the real program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/outcome.h"

namespace qxlobby {

inline constexpr char kLaunchIp[] = "127.0.0.1";

enum class TLaunchError { kNone, kNoPipe, kNoStart, kNoPort };

class TLobbyLaunch {
 public:
  TLobbyLaunch() = default;
  ~TLobbyLaunch();
  TLobbyLaunch(const TLobbyLaunch&) = delete;
  TLobbyLaunch& operator=(const TLobbyLaunch&) = delete;

  // Starts `program` on `bind_ip` with its log (stderr) going to `log_path` (empty:
  // inherited) and `extra_args` after the port and address (e.g. --cert F --key F).
  platform::Outcome<TLaunchError> Start(const std::string& program, const std::string& log_path,
                                        const std::vector<std::string>& extra_args = {},
                                        const std::string& bind_ip = kLaunchIp);
  // The port it listens on; 0 before a successful Start.
  int Port() const { return port_; }
  // The program's process id; -1 before a successful Start and after Stop.
  pid_t Pid() const { return pid_; }
  // Sends SIGTERM and waits; the exit status, or -1 when it did not exit by itself.
  int Stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qxlobby

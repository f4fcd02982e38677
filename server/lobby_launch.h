// Starts a qxlobby program as a child process on 127.0.0.1 with a free port
// (--port 0), reads the port it prints, and stops it with SIGTERM. Used by
// the tests and the load program, which speak to the real program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/outcome.h"

namespace qxlobby {

enum class TLaunchError { kNone, kNoPipe, kNoStart, kNoPort };

class TLobbyLaunch {
 public:
  TLobbyLaunch() = default;
  ~TLobbyLaunch();
  TLobbyLaunch(const TLobbyLaunch&) = delete;
  TLobbyLaunch& operator=(const TLobbyLaunch&) = delete;

  // Starts `program` with its log (stderr) going to `log_path` (empty: inherited)
  // and `extra_args` after the port and address (e.g. --cert F --key F).
  platform::Outcome<TLaunchError> Start(const std::string& program, const std::string& log_path,
                                        const std::vector<std::string>& extra_args = {});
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

// The real qxlobby program, started on a loopback address with a free port (--port 0),
// its log kept in a file; stopped with SIGTERM when the object goes.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "lobby_http_form.h"
#include "lobby_launch.h"

namespace qxlobby::testing {

class TLobbyProcess {
 public:
  // Starts it on `bind_ip` with `extra_args` after the port and address (e.g. --cert F --key F).
  explicit TLobbyProcess(const std::vector<std::string>& extra_args = {},
                         std::string bind_ip = kLaunchIp);
  ~TLobbyProcess();
  TLobbyProcess(const TLobbyProcess&) = delete;
  TLobbyProcess& operator=(const TLobbyProcess&) = delete;

  // 0 when the program did not print where it listens.
  int Port() const { return launch_.Port(); }
  pid_t Pid() const { return launch_.Pid(); }
  // Whether it started and printed where it listens.
  bool Started() const { return started_; }
  // A client of the program, with time-outs that only a hang meets.
  httplib::Client Client() const;
  // Stops the program and returns its exit status (or -1); the log stays readable.
  int Stop() { return launch_.Stop(); }
  // Everything the program wrote to its log (stderr) so far.
  std::string Log() const;
  // Waits until Done holds for the log (one line a request, so what the service has
  // handled); false when it did not within a hang guard.
  bool WaitForLog(const std::function<bool(const std::string&)>& done) const;

 private:
  std::string log_path_;
  std::string bind_ip_;
  TLobbyLaunch launch_;
  bool started_ = false;
};

// The value of `key` in a key=value reply body after "@@@", or "" when absent.
std::string ReplyValue(const std::string& body, const std::string& key);

// How many log lines hold `word` as their request word (" word id=").
int LoggedRequests(const std::string& log, const std::string& word);

}  // namespace qxlobby::testing

// A test peer (qxnetpeer) in a process of its own: its commands go to its
// stdin, its events are read from its stdout line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx::test {

class TPeerProcess {
 public:
  // Long enough for any wait of the transport (a join gives up after about 6 s);
  // only a hang ends a wait here.
  static constexpr std::chrono::seconds kHangGuard{40};

  // Starts `program` with `args`.
  TPeerProcess(const std::string& program, const std::vector<std::string>& args);
  // Sends "quit" and waits for the process to end.
  ~TPeerProcess();
  TPeerProcess(const TPeerProcess&) = delete;
  TPeerProcess& operator=(const TPeerProcess&) = delete;

  void Command(const std::string& line);
  // The next line for which `match` holds (the lines before it are kept in Seen()).
  std::optional<std::string> WaitFor(const std::function<bool(const std::string&)>& match);
  // The next line that starts with `prefix`; `quiet` bounds the silence before it.
  std::optional<std::string> WaitForPrefix(const std::string& prefix,
                                           std::chrono::seconds quiet = kHangGuard);
  // Every line read so far.
  const std::vector<std::string>& Seen() const { return seen_; }
  // Ends the peer and waits for it; its exit status.
  int Finish();
  // Kills the peer at once, as a crash or a pulled plug would end it.
  void Kill();
  // Stops the peer where it is (SIGSTOP), as a machine that stalls; Continue lets it go on.
  void Stop();
  void Continue();
  // Reads the peer's lines until it closes its output, then waits for it to end by itself; its
  // exit status. `quiet` bounds each silence (a whole match may pass without a line).
  int WaitForExit(std::chrono::seconds quiet);

 private:
  bool ReadLine(std::string& line);
  // Waits for the ended (or killed) peer and closes its pipes; its exit status.
  int Reap();
  bool ReadLine(std::string& line, std::chrono::seconds quiet);

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string buffer_;
  bool at_end_ = false;  // the peer closed its output
  std::vector<std::string> seen_;
};

// The number after `key` in a line such as "made 0 port 1234".
int NumberAfter(const std::string& line, const std::string& key);

// The frames a peer said it stepped before another member's input had come ("late inputs N" at
// its end); 0 when it said nothing. On a loaded machine such frames may part the peers until
// the host's snapshot repairs them, so only a run without them must stay in step throughout.
int LateInputs(const std::vector<std::string>& seen);

// The match steps on which a peer kept a member's record older than an input it had already
// taken from that member ("older records N" at its end); 0 when it said nothing.
int OlderRecords(const std::vector<std::string>& seen);

// A peer's waits for its members' inputs ("holds N frames F longest L" at its end).
struct THoldFigures {
  int Holds = 0;
  int Frames = 0;
  int Longest = 0;
};
THoldFigures HoldFigures(const std::vector<std::string>& seen);

}  // namespace qx::test

/*
 * Runs a peer program as a child process joined by two pipes: commands are written to its stdin,
 * and its stdout is buffered and split into lines, each kept in seen_. Every wait goes through the
 * timed ReadLine, so a wait stops on end of output or on silence past a bound. Finish, Kill and
 * WaitForExit end by waiting for the child and closing the pipes, which leaves pid_ at -1 so later
 * calls return at once.
 */
#include "online/support/peer_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace qx::test {

TPeerProcess::TPeerProcess(const std::string& program, const std::vector<std::string>& args) {
  int in[2];
  int out[2];
  // If a pipe fails, pid_ stays -1 and every other call does nothing.
  if (pipe(in) != 0 || pipe(out) != 0)
    return;
  pid_ = fork();
  // The child closes all four original descriptors, so it sees end of input once the parent closes
  // its write end.
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  to_child_ = in[1];
  from_child_ = out[0];
  // A write to a peer that has exited then fails instead of raising SIGPIPE, which would end the
  // test process.
  signal(SIGPIPE, SIG_IGN);
}

TPeerProcess::~TPeerProcess() {
  Finish();
}

int TPeerProcess::Finish() {
  if (pid_ <= 0)
    return -1;
  // The peer is told to end in two ways, by quit and by end of input, and its remaining output is
  // drained into seen_.
  Command("quit");
  close(to_child_);
  to_child_ = -1;
  int status = 0;
  // A peer that does not end on quit and on the end of its input is a hang: stop it.
  std::string line;
  while (ReadLine(line))
    seen_.push_back(line);
  if (waitpid(pid_, &status, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  close(from_child_);
  from_child_ = -1;
  pid_ = -1;
  return status;
}

void TPeerProcess::Kill() {
  if (pid_ <= 0)
    return;
  kill(pid_, SIGKILL);
  Reap();
}

void TPeerProcess::Stop() {
  if (pid_ > 0)
    kill(pid_, SIGSTOP);
}

void TPeerProcess::Continue() {
  if (pid_ > 0)
    kill(pid_, SIGCONT);
}

int TPeerProcess::Reap() {
  int status = 0;
  waitpid(pid_, &status, 0);
  close(to_child_);
  close(from_child_);
  to_child_ = -1;
  from_child_ = -1;
  pid_ = -1;
  return status;
}

void TPeerProcess::Command(const std::string& line) {
  if (to_child_ < 0)
    return;
  const std::string text = line + "\n";
  const ssize_t written = write(to_child_, text.data(), text.size());
  (void)written;
}

int TPeerProcess::WaitForExit(std::chrono::seconds quiet) {
  if (pid_ <= 0)
    return -1;
  std::string line;
  while (ReadLine(line, quiet))
    seen_.push_back(line);
  // Only a zero-byte read sets at_end_, so on a timeout or read error the peer is killed before it
  // is reaped.
  if (!at_end_) {
    kill(pid_, SIGKILL);  // silent for too long: a hang, not an end
  }
  return Reap();
}

bool TPeerProcess::ReadLine(std::string& line) {
  return ReadLine(line, kHangGuard);
}

bool TPeerProcess::ReadLine(std::string& line, std::chrono::seconds quiet) {
  // The deadline bounds the whole wait for a line, so bytes that trickle in without a newline
  // still time out.
  const auto deadline = std::chrono::steady_clock::now() + quiet;
  while (true) {
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || from_child_ < 0)
      return false;
    pollfd p{from_child_, POLLIN, 0};
    // Once the child closes its output, poll reports it ready and read returns 0, which sets
    // at_end_.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return false;
    char chunk[4096];
    const ssize_t n = read(from_child_, chunk, sizeof(chunk));
    if (n <= 0) {
      at_end_ = n == 0;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::optional<std::string> TPeerProcess::WaitFor(
    const std::function<bool(const std::string&)>& match) {
  std::string line;
  while (ReadLine(line)) {
    seen_.push_back(line);
    if (match(line))
      return line;
  }
  return std::nullopt;
}

std::optional<std::string> TPeerProcess::WaitForPrefix(const std::string& prefix,
                                                       std::chrono::seconds quiet) {
  std::string line;
  while (ReadLine(line, quiet)) {
    seen_.push_back(line);
    if (line.rfind(prefix, 0) == 0)
      return line;
  }
  return std::nullopt;
}

int NumberAfter(const std::string& line, const std::string& key) {
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    // In "made 0 port 1234", the key "port" gives 1234. A missing key, or a key that is the last
    // word, gives -1.
    if (word == key && in >> word)
      return std::stoi(word);
  }
  return -1;
}

namespace {

// The count a peer said at its end in a line "WORDS N" (`prefix` "WORDS " with `last` its last
// word); 0 when it said nothing.
int CountAtEnd(const std::vector<std::string>& seen, const std::string& prefix,
               const std::string& last) {
  for (const std::string& line : seen) {
    if (line.rfind(prefix, 0) == 0) {
      // Only the first matching line counts, and a missing number reads as 0.
      return std::max(0, NumberAfter(line, last));
    }
  }
  return 0;
}

}  // namespace

int LateInputs(const std::vector<std::string>& seen) {
  return CountAtEnd(seen, "late inputs ", "inputs");
}

int OlderRecords(const std::vector<std::string>& seen) {
  return CountAtEnd(seen, "older records ", "records");
}

}  // namespace qx::test

namespace qx::test {

THoldFigures HoldFigures(const std::vector<std::string>& seen) {
  for (const std::string& line : seen) {
    // Only the first "holds " line is read, and any figure missing from it is -1.
    if (line.rfind("holds ", 0) == 0) {
      return {NumberAfter(line, "holds"), NumberAfter(line, "frames"),
              NumberAfter(line, "longest")};
    }
  }
  return {};
}

}  // namespace qx::test

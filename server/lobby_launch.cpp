/*
 * Runs the program as a child with posix_spawn, its stdout going into a pipe, and reads the first
 * line it prints to learn its port. Stop sends SIGTERM, polls for the exit and sends SIGKILL once
 * kStopWait has passed. The destructor calls Stop, so a child still running is ended with the
 * object.
 */
#include "lobby_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "lobby_text.h"

extern char** environ;

namespace qxlobby {
namespace {

constexpr int kStartWaitMs = 20000;  // a sanitizer build starts slowly
constexpr std::chrono::milliseconds kStopWait{10000};
constexpr std::chrono::milliseconds kStopPoll{20};
constexpr std::string_view kListening = "qxlobby listening on ";
constexpr std::int64_t kMaxPort = 65535;

// The first line the program prints, waiting at most kStartWaitMs for each byte.
std::string FirstLine(int fd) {
  std::string line;
  char c = 0;
  pollfd waiting{fd, POLLIN, 0};
  // The loop ends on a poll time-out, on end of file or a failed read, or at the newline, which is
  // not kept; reading one byte at a time takes nothing past the line.
  while (::poll(&waiting, 1, kStartWaitMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
    line.push_back(c);
  }
  return line;
}

// The port of "qxlobby listening on http://IP:PORT" (or https), IP being bind_ip.
TParsedNumber PrintedPort(std::string_view line, const std::string& bind_ip) {
  const std::string address = "://" + bind_ip + ":";
  const std::size_t at = line.find(address);
  if (!line.starts_with(kListening) || at == std::string_view::npos) {
    return {{TNumberError::kEmpty, "no address printed"}, 0};
  }
  return ParseInteger(line.substr(at + address.size()), 1, kMaxPort);
}

}  // namespace

TLobbyLaunch::~TLobbyLaunch() {
  Stop();
}

platform::Outcome<TLaunchError> TLobbyLaunch::Start(const std::string& program,
                                                    const std::string& log_path,
                                                    const std::vector<std::string>& extra_args,
                                                    const std::string& bind_ip) {
  int out[2] = {-1, -1};
  // O_CLOEXEC keeps both pipe ends out of the child; its stdout is a dup2 copy of the write end,
  // which does not carry the flag.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    return {TLaunchError::kNoPipe, "no pipe for the program's output"};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (!log_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // Port 0 asks the program for a free port, which it reports in its first line.
  std::vector<const char*> argv = {program.c_str(), "--port", "0", "--bind", bind_ip.c_str()};
  for (const std::string& arg : extra_args) {
    argv.push_back(arg.c_str());
  }
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                  const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    return {TLaunchError::kNoStart, "cannot start " + program};
  }
  const std::string line = FirstLine(out[0]);
  ::close(out[0]);
  const TParsedNumber port = PrintedPort(line, bind_ip);
  if (!port.Result.ok()) {
    return {TLaunchError::kNoPort, "the program printed \"" + line + "\""};
  }
  port_ = static_cast<int>(port.Value);
  return {};
}

int TLobbyLaunch::Stop() {
  // Without a started child there is nothing to stop.
  if (pid_ < 0) {
    return -1;
  }
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kStopWait;
  bool exited = true;
  // With WNOHANG, waitpid returns 0 while the child still runs; it is checked every kStopPoll.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      exited = false;
      break;
    }
    std::this_thread::sleep_for(kStopPoll);
  }
  pid_ = -1;
  port_ = 0;
  // An exit forced by SIGKILL, or ended by any signal, gives -1.
  return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qxlobby

#include "server/support/lobby_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace qxlobby::testing {
namespace {

constexpr int kStartWaitMs = 20000;  // a sanitizer build starts slowly
constexpr int kStopWaitMs = 10000;
constexpr std::chrono::milliseconds kStopPoll{20};
constexpr time_t kClientTimeoutS = 10;

// Reads the first line the program prints, waiting at most kStartWaitMs.
std::string FirstLine(int fd) {
  std::string line;
  char c = 0;
  pollfd waiting{fd, POLLIN, 0};
  while (::poll(&waiting, 1, kStartWaitMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n') {
    line.push_back(c);
  }
  return line;
}

}  // namespace

TLobbyProcess::TLobbyProcess() {
  char log_template[] = "/tmp/qxlobby-test-log-XXXXXX";
  const int log_fd = ::mkstemp(log_template);
  log_path_ = log_template;
  int out[2] = {-1, -1};
  if (log_fd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no log file or pipe for qxlobby";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, log_fd, STDERR_FILENO);
  const char* const argv[] = {QXLOBBY_PROGRAM, "--port", "0", "--bind", "127.0.0.1", nullptr};
  const int spawned = posix_spawn(&pid_, QXLOBBY_PROGRAM, &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(log_fd);
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    ADD_FAILURE() << "cannot start " << QXLOBBY_PROGRAM;
    return;
  }
  const std::string line = FirstLine(out[0]);
  ::close(out[0]);
  const std::string kPrefix = "qxlobby listening on http://127.0.0.1:";
  if (line.rfind(kPrefix, 0) == 0) {
    port_ = std::atoi(line.c_str() + kPrefix.size());
  }
  EXPECT_GT(port_, 0) << "qxlobby printed: " << line;
}

TLobbyProcess::~TLobbyProcess() {
  Stop();
  ::unlink(log_path_.c_str());
}

int TLobbyProcess::Stop() {
  if (pid_ < 0) {
    return -1;
  }
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "qxlobby did not stop on SIGTERM";
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(kStopPoll);
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

httplib::Client TLobbyProcess::Client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_connection_timeout(kClientTimeoutS, 0);
  client.set_read_timeout(kClientTimeoutS, 0);
  return client;
}

std::string TLobbyProcess::Log() const {
  std::ifstream file(log_path_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

httplib::MultipartFormDataItems Form(
    std::initializer_list<std::pair<const char*, std::string>> fields) {
  httplib::MultipartFormDataItems items;
  for (const auto& [name, value] : fields) {
    items.push_back({name, value, "", ""});
  }
  return items;
}

std::string ReplyValue(const std::string& body, const std::string& key) {
  const std::size_t start = body.find("@@@\n");
  if (start == std::string::npos) {
    return "";
  }
  std::istringstream lines(body.substr(start + 4));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

}  // namespace qxlobby::testing

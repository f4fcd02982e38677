/*
 * Runs the real program through TLobbyLaunch with its stderr in a temporary file, which Log
 * rereads whole on each call. WaitForLog polls that text every 20 ms until a predicate holds or 60
 * s pass; the free functions count logged request words and read reply fields.
 */
#include "server/support/lobby_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace qxlobby::testing {
namespace {

// Only a hang meets it: far above the wait of any answer on a loaded machine.
constexpr time_t kClientTimeoutS = 120;
constexpr std::chrono::seconds kLogGuard{60};  // only a hang ends a wait for the log
constexpr std::chrono::milliseconds kLogLookEvery{20};

}  // namespace

TLobbyProcess::TLobbyProcess(const std::vector<std::string>& extra_args, std::string bind_ip)
    : bind_ip_(std::move(bind_ip)) {
  // mkstemp fills in the Xs and creates the file; when it fails log_path_ stays empty.
  char log_template[] = "/tmp/qxlobby-test-log-XXXXXX";
  const int log_fd = ::mkstemp(log_template);
  if (log_fd >= 0) {
    ::close(log_fd);
    log_path_ = log_template;
  }
  started_ = launch_.Start(QXLOBBY_PROGRAM, log_path_, extra_args, bind_ip_).ok();
}

TLobbyProcess::~TLobbyProcess() {
  launch_.Stop();
  if (!log_path_.empty()) {
    ::unlink(log_path_.c_str());
  }
}

httplib::Client TLobbyProcess::Client() const {
  httplib::Client client(bind_ip_, launch_.Port());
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

bool TLobbyProcess::WaitForLog(const std::function<bool(const std::string&)>& done) const {
  const auto guard = std::chrono::steady_clock::now() + kLogGuard;
  // The predicate sees the whole log each round; it is tried before the guard, so a log already
  // done returns true at once.
  while (!done(Log())) {
    if (std::chrono::steady_clock::now() > guard) {
      return false;
    }
    std::this_thread::sleep_for(kLogLookEvery);
  }
  return true;
}

int LoggedRequests(const std::string& log, const std::string& word) {
  // The space and " id=" pin the word: " login id=" does not match "relogin id=".
  const std::string mark = " " + word + " id=";
  int count = 0;
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    ++count;
  }
  return count;
}

std::string ReplyValue(const std::string& body, const std::string& key) {
  const std::size_t start = body.find("@@@\n");
  if (start == std::string::npos) {
    return "";
  }
  std::istringstream lines(body.substr(start + 4));
  std::string line;
  while (std::getline(lines, line)) {
    // The first line starting with the key and "=" wins; "st" does not match "st0=1".
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "";
}

}  // namespace qxlobby::testing

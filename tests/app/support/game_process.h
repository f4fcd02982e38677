// The real game program in a process of its own, started the way a player's desktop starts
// it: a program folder holding a copy of the built qxz, the small start data and a runtime
// folder of its own (so the single-instance lock of one test never meets another's), on the
// offscreen platform with the dummy sound driver.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/support/start_data.h"
#include "app/support/temp_program_folder.h"

extern char** environ;

namespace qx::test {

// The program folder with its game; the built program is linked in, not copied.
struct TGameFolder {
  TGameFolder() {
    WriteStartData(Path);
    WriteStartConfig(Path);
    std::filesystem::create_directories(Runtime);
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::filesystem::path built = std::filesystem::absolute("bin/qxz");
    std::error_code ec;
    std::filesystem::create_hard_link(built, Path / "qxz", ec);
    if (ec) {
      std::filesystem::copy_file(built, Path / "qxz");
    }
  }
  TTempProgramFolder Folder;
  std::filesystem::path Path = Folder.Path;
  std::filesystem::path Runtime = Folder.Path / "runtime";
  std::filesystem::path Data = Folder.Path / "data";
};

// How the desktop starts the game this time.
struct TSpawnOptions {
  std::vector<std::string> Args;
  bool IgnoreHangUp = false;  // started under nohup: SIGHUP inherited as ignored
  bool NoFileGrowth = false;  // under a file-size limit of 0 bytes
};

using namespace std::chrono_literals;

class TGameProcess {
 public:
  // Output goes through a pipe, never a file: a file-size limit would swallow it.
  explicit TGameProcess(const TGameFolder& folder, const TSpawnOptions& options = {}) {
    std::vector<std::string> args = {(folder.Path / "qxz").string()};
    args.insert(args.end(), options.Args.begin(), options.Args.end());
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + folder.Runtime.string(),
                                    "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
          entry.rfind("SDL_AUDIODRIVER=", 0) != 0) {
        env.push_back(entry);
      }
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
      envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string dir = folder.Path.string();
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {  // only async-signal-safe calls until exec
      dup2(out[1], STDERR_FILENO);
      dup2(out[1], STDOUT_FILENO);
      if (chdir(dir.c_str()) != 0) {
        _exit(127);
      }
      signal(SIGHUP, options.IgnoreHangUp ? SIG_IGN : SIG_DFL);
      if (options.NoFileGrowth) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] {
      char buffer[4096];
      ssize_t n = 0;
      while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        const std::lock_guard<std::mutex> guard(said_lock_);
        said_.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
      }
      close(fd);
    });
  }
  ~TGameProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(60));
    }
    if (reader_.joinable()) {
      reader_.join();
    }
  }
  TGameProcess(const TGameProcess&) = delete;
  TGameProcess& operator=(const TGameProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Still running (not ended, not reaped).
  bool Running() {
    if (status_) {
      return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
    }
    return !status_;
  }

  // The wait status once it has ended within the limit; empty while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

  // Ended by itself with exit code `code` within the limit (not killed by a signal).
  bool ExitsWith(int code, std::chrono::milliseconds limit) {
    const std::optional<int> status = Wait(limit);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
  }

  // What it has written to its stdout and stderr so far.
  std::string Said() const {
    const std::lock_guard<std::mutex> guard(said_lock_);
    return said_;
  }

  // The quit signals are caught by the game now (its own handler is installed).
  bool CatchesQuitSignals() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught & (1ULL << (SIGTERM - 1))) != 0;
      }
    }
    return false;
  }

  bool WaitCatchesQuitSignals(std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!CatchesQuitSignals()) {
      if (std::chrono::steady_clock::now() >= until) {
        return false;
      }
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  mutable std::mutex said_lock_;
  std::string said_;
  std::thread reader_;
};

// Asks the game running in this runtime folder to raise its window, as a later start does,
// without claiming anything itself: true when it answered (its window thread runs).
inline bool RunningGameAnswers(const std::filesystem::path& runtime,
                               std::chrono::milliseconds wait = 2000ms) {
  const std::string path = (runtime / "qxz2.5").string();
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  bool answered = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      write(fd, "raise\n", 6) == 6) {
    std::string got;
    pollfd wait_for{fd, POLLIN, 0};
    char c = 0;
    while (poll(&wait_for, 1, static_cast<int>(wait.count())) > 0 && read(fd, &c, 1) == 1 &&
           c != '\n') {
      got += c;
    }
    answered = got == "raised";
  }
  close(fd);
  return answered;
}

// Waits until the game answers (at most the limit).
inline bool WaitUntilRunning(const std::filesystem::path& runtime,
                             std::chrono::milliseconds limit = 60s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!RunningGameAnswers(runtime)) {
    if (std::chrono::steady_clock::now() >= until) {
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace qx::test

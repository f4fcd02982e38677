// An X server of the test's own (Xvfb on the first free display), for tests
// that drive real windows with xdotool. Skipped where Xvfb or xdotool is
// missing; the server ends with the test process.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace qxtest {

// The X server the tests run on; pid -1 when there is none.
inline pid_t g_server = -1;

// Starts Xvfb on the first free display and points DISPLAY at it.
inline bool StartServer() {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server ends with the test, even when it crashes
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char buffer[16];
  ssize_t n = 0;
  while (number.find('\n') == std::string::npos && (n = read(fds[0], buffer, sizeof(buffer))) > 0) {
    number.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (pid < 0 || number.empty() || number.find('\n') == std::string::npos) {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return false;
  }
  g_server = pid;
  setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

inline void StopServer() {
  if (g_server > 0) {
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = -1;
  }
}

// Runs xdotool with these arguments against the test's server.
inline void XDo(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

// Whether the program was started only to list its tests, as ctest's discovery
// does: such a run starts no server, no application and no second process.
inline bool ListingOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--gtest_list_tests") {
      return true;
    }
  }
  return false;
}

// Called first in main: libxkbcommon-x11 hands strndup a buffer without a terminating zero,
// which AddressSanitizer's strict string checks report although strndup reads no further than
// its limit, so the program runs again with that one check off.
inline void RelaxStringChecks(int argc, char** argv) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  constexpr std::string_view kStrict = "strict_string_checks=1";
  if (asan != nullptr && std::string_view(asan).find(kStrict) != std::string_view::npos &&
      std::getenv("QX_RELAXED_STRINGS") == nullptr && !ListingOnly(argc, argv)) {
    setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    setenv("QX_RELAXED_STRINGS", "1", 1);
    execv("/proc/self/exe", argv);
  }
}

// The main of a test program whose windows live on the test's own X server:
// the sanitizer setting, the server, the application, the tests. Listing the
// tests (as ctest does to find them) needs none of them, so it needs no display.
// Without a server the tests that need it skip, and the others draw offscreen.
template <typename Application>
int RunOnOwnXServer(int argc, char** argv) {
  RelaxStringChecks(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) {
    return RUN_ALL_TESTS();
  }
  if (!StartServer()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  int result = 0;
  {
    Application app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  StopServer();
  return result;
}

}  // namespace qxtest

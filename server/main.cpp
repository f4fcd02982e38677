// qxlobby: the lobby web service. Listens, prints the address it listens on
// (tests read the port from it) and serves until SIGINT or SIGTERM.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <thread>

#include "listen_backlog.h"
#include "lobby_options.h"
#include "lobby_service.h"
#include "secure_random.h"

namespace {

constexpr std::size_t kMaxRequestBody = 16 * 1024;  // a lobby form is a few hundred bytes
constexpr std::size_t kWorkerThreads = 64;          // connections served at once
constexpr time_t kReadTimeoutS = 5;
constexpr time_t kWriteTimeoutS = 5;
constexpr time_t kKeepAliveS = 3;
constexpr std::size_t kKeepAliveRequests = 100;  // per connection, then the client reconnects
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The list's version marker starts at a random 31-bit value.
constexpr std::uint64_t kVersionMask = 0x7FFFFFFF;

// Written to by the stop signals' handler, read by the thread that stops the server.
int stop_pipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char wake = 's';
  [[maybe_unused]] const ssize_t written = ::write(stop_pipe[1], &wake, 1);
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<httplib::Server> MakeServer(const qxlobby::TLobbyOptions& options) {
  if (options.CertFile.empty()) {
    return std::make_unique<httplib::Server>();
  }
  return std::make_unique<httplib::SSLServer>(options.CertFile.c_str(), options.KeyFile.c_str());
}

std::uint64_t FirstVersion() {
  std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
  std::uint64_t value = 0;
  if (qxlobby::FillRandom(bytes).ok()) {
    std::memcpy(&value, bytes.data(), sizeof(value));
  }
  return value & kVersionMask;
}

}  // namespace

int main(int argc, char** argv) {
  const qxlobby::TParsedOptions parsed =
      qxlobby::ParseLobbyOptions(std::span<const char* const>(argv + 1, argc - 1));
  if (!parsed.Result.ok() || parsed.Options.Help) {
    if (!parsed.Result.ok()) {
      std::fprintf(stderr, "qxlobby: %s\n", parsed.Result.reason.c_str());
    }
    std::fputs(qxlobby::kLobbyUsage, parsed.Options.Help ? stdout : stderr);
    return parsed.Options.Help ? 0 : kExitUsage;
  }
  const qxlobby::TLobbyOptions& options = parsed.Options;

  if (::pipe2(stop_pipe, O_CLOEXEC) != 0) {
    std::perror("qxlobby: pipe");
    return kExitFailure;
  }
  InstallStopSignals();

  const std::unique_ptr<httplib::Server> server = MakeServer(options);
  if (!server->is_valid()) {
    std::fprintf(stderr, "qxlobby: cannot read the certificate or key\n");
    return kExitFailure;
  }
  server->set_payload_max_length(kMaxRequestBody);
  server->set_read_timeout(kReadTimeoutS, 0);
  server->set_write_timeout(kWriteTimeoutS, 0);
  server->set_keep_alive_timeout(kKeepAliveS);
  server->set_keep_alive_max_count(kKeepAliveRequests);
  // A reply goes out in two writes (head and body): without this, Nagle and
  // delayed acknowledgements hold every reply back some 40 ms.
  server->set_tcp_nodelay(true);
  server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };

  qxlobby::TLobbyService service({}, FirstVersion(), stderr);
  service.Mount(*server);

  int port = options.Port;
  if (port == 0) {
    port = server->bind_to_any_port(options.Bind);
  } else if (!server->bind_to_port(options.Bind, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "qxlobby: cannot listen on %s port %d\n", options.Bind.c_str(),
                 options.Port);
    return kExitFailure;
  }
  if (!qxlobby::WidenListenBacklog(port)) {
    std::fprintf(stderr,
                 "qxlobby: keeps the listen backlog of 5; bursts of connections may wait\n");
  }
  std::printf("qxlobby listening on %s://%s:%d\n", options.CertFile.empty() ? "http" : "https",
              options.Bind.c_str(), port);
  std::fflush(stdout);

  // A stop signal (or the end of listening, below) wakes this thread.
  std::thread waiter([&server] {
    char wake = 0;
    while (::read(stop_pipe[0], &wake, 1) < 0 && errno == EINTR) {
    }
    server->stop();
  });
  const bool listened = server->listen_after_bind();
  OnStopSignal(0);
  waiter.join();
  return listened ? 0 : kExitFailure;
}

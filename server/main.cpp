// qxlobby: the lobby web service. Listens, prints the address it listens on
// (tests read the port from it) and serves until SIGINT or SIGTERM.
#include <sys/resource.h>

#include <array>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "http_server.h"
#include "lobby_options.h"
#include "lobby_service.h"
#include "port_check.h"
#include "port_check_service.h"
#include "secure_random.h"

namespace {

namespace ssl = boost::asio::ssl;

// A few threads carry every connection: a waiting one holds none.
constexpr std::size_t kIoThreads = 4;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The list's version marker starts at a random 31-bit value.
constexpr std::uint64_t kVersionMask = 0x7FFFFFFF;

std::uint64_t FirstVersion() {
  std::array<std::uint8_t, sizeof(std::uint64_t)> bytes{};
  std::uint64_t value = 0;
  if (qxlobby::FillRandom(bytes).ok()) {
    std::memcpy(&value, bytes.data(), sizeof(value));
  }
  return value & kVersionMask;
}

// The TLS context of --cert/--key, or nothing when a file cannot be used.
std::optional<ssl::context> TlsContext(const qxlobby::TLobbyOptions& options) {
  ssl::context context(ssl::context::tls_server);
  boost::system::error_code ec;
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                          ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                          ssl::context::no_tlsv1_1,
                      ec);
  if (!ec) {
    context.use_certificate_chain_file(options.CertFile, ec);
  }
  if (!ec) {
    context.use_private_key_file(options.KeyFile, ssl::context::pem, ec);
  }
  if (ec) {
    return std::nullopt;
  }
  return context;
}

// Every open connection is a descriptor: take all the system allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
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
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();

  std::optional<ssl::context> tls;
  if (!options.CertFile.empty()) {
    tls = TlsContext(options);
    if (!tls) {
      std::fprintf(stderr, "qxlobby: cannot read the certificate or key\n");
      return kExitFailure;
    }
  }
  qxlobby::TLobbyService service({}, FirstVersion(), stderr);
  const std::chrono::milliseconds connect_timeout =
      options.PortCheckTimeout ? *options.PortCheckTimeout : qxlobby::kTcpCheckTimeout;
  qxlobby::TPortCheckService port_checks(stderr, connect_timeout);
  qxlobby::THttpLimits limits;
  limits.RequestDeadline = options.RequestDeadline.value_or(limits.RequestDeadline);
  qxlobby::THttpServer server(tls ? &*tls : nullptr, service, port_checks, limits);
  const platform::Outcome<qxlobby::TListenError> listening =
      server.Listen(options.Bind, options.Port);
  if (!listening.ok()) {
    std::fprintf(stderr, "qxlobby: cannot listen on %s port %d: %s\n", options.Bind.c_str(),
                 options.Port, listening.reason.c_str());
    return kExitFailure;
  }
  std::printf("qxlobby listening on %s://%s:%d\n", tls ? "https" : "http", options.Bind.c_str(),
              server.Port());
  std::fflush(stdout);
  server.RunUntilStopSignal(kIoThreads);
  return 0;
}

// The command line of qxlobby: --port P [--bind ADDR] [--cert F --key F]
// [--request-deadline S] [--port-check-timeout S].
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/outcome.h"

namespace qxlobby {

struct TLobbyOptions {
  int Port = -1;                 // 0 picks a free port
  std::string Bind = "0.0.0.0";  // every interface: players on the LAN reach it
  std::string CertFile;          // with KeyFile: serve HTTPS
  std::string KeyFile;
  // The time one request may take to arrive whole; none: the server's own.
  std::optional<std::chrono::seconds> RequestDeadline;
  // How long a TCP port check waits on its connect; none: the service's own.
  std::optional<std::chrono::seconds> PortCheckTimeout;
  bool Help = false;
};

// A shorter deadline lets a test see connections closed and reopened without
// waiting the whole default; a longer one is of no use to any client.
inline constexpr std::int64_t kMinRequestDeadlineS = 1;
inline constexpr std::int64_t kMaxRequestDeadlineS = 600;
// A longer port check lets a test hold a flood of checks for as long as it needs them.
inline constexpr std::int64_t kMinPortCheckTimeoutS = 1;
inline constexpr std::int64_t kMaxPortCheckTimeoutS = 600;

enum class TOptionsError {
  kNone,
  kUnknown,
  kMissingValue,
  kBadPort,
  kHalfTls,
  kBadDeadline,
  kBadPortCheckTimeout
};

struct TParsedOptions {
  platform::Outcome<TOptionsError> Result;
  TLobbyOptions Options;  // valid when Result.ok()
};

TParsedOptions ParseLobbyOptions(std::span<const char* const> args);

inline constexpr const char* kLobbyUsage =
    "usage: qxlobby --port P [--bind ADDR] [--cert FILE --key FILE] [--request-deadline S]\n"
    "               [--port-check-timeout S]\n"
    "  --port P      port to listen on (0 picks a free one; the real one is printed)\n"
    "  --bind ADDR   address to listen on (default 0.0.0.0, every interface)\n"
    "  --cert FILE --key FILE   serve HTTPS with this certificate and key (PEM)\n"
    "  --request-deadline S     seconds a request may take to arrive whole (1-600, default 10)\n"
    "  --port-check-timeout S   seconds a TCP port check waits on its connect (1-600, default 2)\n";

}  // namespace qxlobby

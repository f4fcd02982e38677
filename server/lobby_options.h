// The command line of qxlobby: --port P [--bind ADDR] [--cert F --key F].
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/outcome.h"

namespace qxlobby {

struct TLobbyOptions {
  int Port = -1;                 // 0 picks a free port
  std::string Bind = "0.0.0.0";  // every interface: players on the LAN reach it
  std::string CertFile;          // with KeyFile: serve HTTPS
  std::string KeyFile;
  bool Help = false;
};

enum class TOptionsError { kNone, kUnknown, kMissingValue, kBadPort, kHalfTls };

struct TParsedOptions {
  platform::Outcome<TOptionsError> Result;
  TLobbyOptions Options;  // valid when Result.ok()
};

TParsedOptions ParseLobbyOptions(std::span<const char* const> args);

inline constexpr const char* kLobbyUsage =
    "usage: qxlobby --port P [--bind ADDR] [--cert FILE --key FILE]\n"
    "  --port P      port to listen on (0 picks a free one; the real one is printed)\n"
    "  --bind ADDR   address to listen on (default 0.0.0.0, every interface)\n"
    "  --cert FILE --key FILE   serve HTTPS with this certificate and key (PEM)\n";

}  // namespace qxlobby

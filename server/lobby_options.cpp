#include "lobby_options.h"

#include <string_view>

#include "lobby_text.h"

namespace qxlobby {
namespace {

constexpr std::int64_t kMaxPort = 65535;

}  // namespace

TParsedOptions ParseLobbyOptions(std::span<const char* const> args) {
  TParsedOptions parsed;
  TLobbyOptions& options = parsed.Options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      return parsed;
    }
    std::string* target = nullptr;
    std::string port_text;
    if (arg == "--port") {
      target = &port_text;
    } else if (arg == "--bind") {
      target = &options.Bind;
    } else if (arg == "--cert") {
      target = &options.CertFile;
    } else if (arg == "--key") {
      target = &options.KeyFile;
    } else {
      parsed.Result = {TOptionsError::kUnknown, "unknown option " + std::string(arg)};
      return parsed;
    }
    if (i + 1 >= args.size()) {
      parsed.Result = {TOptionsError::kMissingValue, std::string(arg) + " needs a value"};
      return parsed;
    }
    *target = args[++i];
    if (target == &port_text) {
      const TParsedNumber port = ParseInteger(port_text, 0, kMaxPort);
      if (!port.Result.ok()) {
        parsed.Result = {TOptionsError::kBadPort, "--port must be a number from 0 to 65535"};
        return parsed;
      }
      options.Port = static_cast<int>(port.Value);
    }
  }
  if (options.Port < 0) {
    parsed.Result = {TOptionsError::kMissingValue, "--port is required"};
  } else if (options.CertFile.empty() != options.KeyFile.empty()) {
    parsed.Result = {TOptionsError::kHalfTls, "--cert and --key go together"};
  }
  return parsed;
}

}  // namespace qxlobby

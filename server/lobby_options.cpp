/*
 * Turns the command-line arguments into TLobbyOptions and stops at the first problem.
 * ParseLobbyOptions walks the arguments in order: --help or -h ends the walk at once, and any
 * other argument must be a flag from kValueOptions followed by its value, which ReadValue stores.
 * Numbers are checked through ParseInteger, and seconds through ReadSeconds. Once the loop is
 * done, it checks what no single flag can show: that a port was given, and that the certificate
 * and key come together.
 */
#include "lobby_options.h"

#include <array>
#include <string_view>

#include "lobby_text.h"

namespace qxlobby {
namespace {

constexpr std::int64_t kMaxPort = 65535;
// TakesValue accepts only these flags. ReadValue's final branch takes any flag that is none of the
// others as --key, so a flag added here also needs its own branch there.
constexpr std::array<std::string_view, 6> kValueOptions = {
    "--port", "--bind", "--cert", "--key", "--request-deadline", "--port-check-timeout"};

bool TakesValue(std::string_view arg) {
  for (const std::string_view known : kValueOptions) {
    if (arg == known) {
      return true;
    }
  }
  return false;
}

struct TSecondsRange {
  std::int64_t Min;
  std::int64_t Max;
};

// Reads a number of seconds within `range` into `seconds`; `error` when it is not one.
platform::Outcome<TOptionsError> ReadSeconds(std::string_view arg, std::string_view value,
                                             TSecondsRange range, TOptionsError error,
                                             std::optional<std::chrono::seconds>& seconds) {
  const TParsedNumber number = ParseInteger(value, range.Min, range.Max);
  if (!number.Result.ok()) {
    return {error, std::string(arg) + " must be a number of seconds from " +
                       std::to_string(range.Min) + " to " + std::to_string(range.Max)};
  }
  // Set only on success, so a bad value leaves the optional as it was.
  seconds = std::chrono::seconds(number.Value);
  return {};
}

// Reads one option's value into `options`; an error when a number is bad.
platform::Outcome<TOptionsError> ReadValue(std::string_view arg, std::string_view value,
                                           TLobbyOptions& options) {
  if (arg == "--port") {
    const TParsedNumber port = ParseInteger(value, 0, kMaxPort);
    if (!port.Result.ok()) {
      return {TOptionsError::kBadPort, "--port must be a number from 0 to 65535"};
    }
    // A repeated flag overwrites the earlier value. The port always fits an int, since
    // ParseInteger allows only 0 to 65535.
    options.Port = static_cast<int>(port.Value);
  } else if (arg == "--request-deadline") {
    return ReadSeconds(arg, value, {kMinRequestDeadlineS, kMaxRequestDeadlineS},
                       TOptionsError::kBadDeadline, options.RequestDeadline);
  } else if (arg == "--port-check-timeout") {
    return ReadSeconds(arg, value, {kMinPortCheckTimeoutS, kMaxPortCheckTimeoutS},
                       TOptionsError::kBadPortCheckTimeout, options.PortCheckTimeout);
  } else if (arg == "--bind") {
    options.Bind = value;
  } else if (arg == "--cert") {
    options.CertFile = value;
  } else {
    options.KeyFile = value;
  }
  return {};
}

}  // namespace

TParsedOptions ParseLobbyOptions(std::span<const char* const> args) {
  TParsedOptions parsed;
  TLobbyOptions& options = parsed.Options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help returns before any later argument is read, so "--help --bogus" succeeds and the --port
    // requirement is never checked.
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      return parsed;
    }
    if (!TakesValue(arg)) {
      parsed.Result = {TOptionsError::kUnknown, "unknown option " + std::string(arg)};
      return parsed;
    }
    if (i + 1 >= args.size()) {
      parsed.Result = {TOptionsError::kMissingValue, std::string(arg) + " needs a value"};
      return parsed;
    }
    // The ++i consumes the value, so the loop resumes at the next flag: "--port 80 --bind x" is
    // read as two pairs.
    parsed.Result = ReadValue(arg, args[++i], options);
    if (!parsed.Result.ok()) {
      return parsed;
    }
  }
  // Port keeps its default of -1 only when --port never appeared, because a given value is always
  // 0 or more.
  if (options.Port < 0) {
    parsed.Result = {TOptionsError::kMissingValue, "--port is required"};
  } else if (options.CertFile.empty() != options.KeyFile.empty()) {
    parsed.Result = {TOptionsError::kHalfTls, "--cert and --key go together"};
  }
  return parsed;
}

}  // namespace qxlobby

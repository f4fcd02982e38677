/*
 * Asks the built-in address for a version file and turns the reply into an offer of a newer
 * version. CheckVersion fetches the text over HTTPS under tight time and size limits.
 * ParseVersionFile reads the text's first two lines through WholeNumber, and the result is
 * compared with kOwnVersion. Each failure fills in the error and the reason and is written to
 * stderr. An empty address returns an empty offer without making any request.
 */
#include "app/shell/version_check.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "data/game_text.h"
#include "platform/http_client.h"

#ifndef QX_VERSION_URL
#define QX_VERSION_URL ""
#endif

namespace qx {

namespace {

// Never in clear, and never long enough to hold up the start.
constexpr platform::HttpLimits kVersionLimits = {.connect_ms = 2000,
                                                 .total_ms = 4000,
                                                 .max_bytes = 4096,
                                                 .schemes = platform::HttpSchemes::kHttpsOnly};

// Trims spaces and tabs on both ends, then needs from_chars to take every remaining character: "
// 20600\t" gives 20600, while "2.6", "" or a value past int's range give nothing.
std::optional<int> WholeNumber(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
    line.remove_prefix(1);
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (line.empty() || ec != std::errc() || end != line.data() + line.size()) {
    return std::nullopt;
  }
  return value;
}

// The check runs before the game and its text log exist: a failure is said on stderr.
void SayCheckFailed(const std::string& text) {
  std::cerr << "version check: " << text << '\n';
}

}  // namespace

TVersionFile ParseVersionFile(std::string_view text) {
  const std::vector<std::string_view> lines = SplitTextLines(text);
  TVersionFile file;
  if (lines.empty() || !WholeNumber(lines[0])) {
    file.error = TVersionFileError::kNoFirstNumber;
    file.reason = "the first line is not a whole number";
    return file;
  }
  // A single numeric line is a valid file with Latest left at 0, which CheckVersion treats as
  // nothing newer.
  if (lines.size() < 2) {
    return file;
  }
  const std::optional<int> latest = WholeNumber(lines[1]);
  if (!latest) {
    file.error = TVersionFileError::kBadVersion;
    file.reason = "the second line is not a whole number";
    return file;
  }
  file.Latest = *latest;
  return file;
}

TVersionOffer CheckVersion(std::string_view address, const platform::Clock& clock) {
  TVersionOffer offer;
  if (address.empty()) {
    return offer;
  }
  platform::HttpLimits limits = kVersionLimits;
  limits.clock = &clock;
  const platform::HttpReply answer = platform::HttpGet(address, limits);
  if (!answer.ok()) {
    offer.error = TVersionCheckError::kNoAnswer;
    offer.reason = "no answer from " + std::string(address) + ": " + answer.reason;
    SayCheckFailed(offer.reason);
    return offer;
  }
  const TVersionFile file = ParseVersionFile(answer.body);
  if (!file.ok()) {
    offer.error = TVersionCheckError::kNotAVersionFile;
    offer.reason =
        "the answer from " + std::string(address) + " is not a version file: " + file.reason;
    SayCheckFailed(offer.reason);
    return offer;
  }
  // With kOwnVersion 20501, a file that names 20501 or less offers nothing, while 20600 is offered
  // as Newer.
  if (file.Latest <= kOwnVersion) {
    return offer;
  }
  offer.Newer = file.Latest;
  return offer;
}

std::string_view VersionCheckAddress() {
  return QX_VERSION_URL;
}

}  // namespace qx

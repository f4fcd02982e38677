// The start-up's version check: the text file at the version address names the
// latest version on its second line. The address is a build setting, empty by
// default, and then nothing goes over the network. Whatever goes wrong
// (no answer, a slow one, an unrelated page) counts as "no newer version" and
// is logged; the game never downloads or runs anything because of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/outcome.h"

namespace qx {

// This program's version in the file's numbering (2.5.1 -> 20501). The peer wire
// carries it as its protocol number, so it moves whenever the wire changes.
inline constexpr int kOwnVersion = 20501;

// Why a text is not a version file.
enum class TVersionFileError : uint8_t {
  kNone = 0,
  kNoFirstNumber,  // empty, or the first line is not a whole number
  kBadVersion,     // the second line is not a whole number
};
struct TVersionFile : platform::Outcome<TVersionFileError> {
  int Latest = 0;  // the version the file names; 0 when it has no second line
};

// The latest version of the file's text: the first line must be a whole number
// (not used), the second the version (0 when there is no second line).
TVersionFile ParseVersionFile(std::string_view text);

// Why the version address gave no version.
enum class TVersionCheckError : uint8_t {
  kNone = 0,
  kNoAnswer,         // refused, silent, too slow or not over TLS
  kNotAVersionFile,  // an answer that ParseVersionFile refuses
};
struct TVersionOffer : platform::Outcome<TVersionCheckError> {
  int Newer = 0;  // the newer version the address offers; 0 when none is newer
};

// What the address offers: no address asks nothing and offers nothing. Failures
// are written to the log as well. Its time limits are measured on Clock.
TVersionOffer CheckVersion(std::string_view address,
                           const platform::Clock& clock = platform::SystemClock());

// The address the game was built with ("" when the check is off).
std::string_view VersionCheckAddress();

}  // namespace qx

// The lobby script's answer: any text, the marker "@@@", then key=value lines.
// Keys are matched exactly; the first of two equal keys counts; a line without
// "=" says nothing. Numbers are read as whole decimal numbers in 32 bits, and
// anything else counts as absent, so no value from the network can index or
// size anything unchecked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/outcome.h"

namespace qx {

enum class TLobbyReplyError {
  kNone = 0,
  kNoMarker,  // no "@@@": not an answer of the lobby script
};

class TLobbyReply {
 public:
  // Most lines read from one answer; 128 players of 13 keys and 20 chat lines fit.
  static constexpr size_t kMaxLines = 4096;

  // Reads the lines after the marker (at most kMaxLines; split at CR, LF or CR LF).
  void ReadLines(std::string_view after_marker);

  // The value of key, or nothing when the key is absent.
  std::optional<std::string_view> Find(std::string_view key) const;
  // The value as text, empty when absent.
  std::string Text(std::string_view key) const;
  // The value as a whole decimal number (an optional "-" and digits, fitting 32
  // bits), or nothing when absent or not such a number.
  std::optional<int32_t> Number(std::string_view key) const;

 private:
  std::unordered_map<std::string, std::string> values_;
};

struct TLobbyReplyRead : platform::Outcome<TLobbyReplyError> {
  TLobbyReply Reply;
};

// Reads an answer of the lobby script.
TLobbyReplyRead ReadLobbyReply(std::string_view text);

enum class TWholeNumberError {
  kNone = 0,
  kNotANumber,  // spaces, signs other than one leading "-", overflow, an empty text
};
struct TWholeNumber : platform::Outcome<TWholeNumberError> {
  int32_t Value = 0;  // 0 unless ok()
};

// A whole decimal number in 32 bits ("-1", "57"), refused for anything else.
TWholeNumber ParseWholeNumber(std::string_view text);

}  // namespace qx

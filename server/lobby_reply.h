// The lobby script's reply: a marker line, "@@@", then key=value lines in the
// order they were added. Values are cleaned once more as they go in, so no
// value can ever start a line of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxlobby {

// What comes before the separator; the client drops everything up to "@@@".
inline constexpr std::string_view kReplyPreamble = "qxlobby\n@@@\n";

class TLobbyReply {
 public:
  void Add(std::string_view key, std::string_view value);
  // Adds every line of `other` after the lines already here.
  void Append(const TLobbyReply& other);
  // The first value under `key`, or nothing.
  std::optional<std::string_view> Find(std::string_view key) const;
  // The body sent to the client.
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace qxlobby

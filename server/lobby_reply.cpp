/*
 * Keeps reply lines in the order they were added and writes them after kReplyPreamble, one
 * key=value per line. Add cleans only the value; Append copies lines that are already cleaned.
 * Find returns the first of several equal keys, while Text writes all of them.
 */
#include "lobby_reply.h"

#include "lobby_text.h"

namespace qxlobby {

void TLobbyReply::Add(std::string_view key, std::string_view value) {
  lines_.emplace_back(std::string(key), StripLineBreaks(value));
}

void TLobbyReply::Append(const TLobbyReply& other) {
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

std::optional<std::string_view> TLobbyReply::Find(std::string_view key) const {
  for (const auto& [name, value] : lines_) {
    if (name == key) {
      return std::string_view(value);
    }
  }
  return std::nullopt;
}

std::string TLobbyReply::Text() const {
  std::string text(kReplyPreamble);
  for (const auto& [name, value] : lines_) {
    text.append(name).append("=").append(value).append("\n");
  }
  return text;
}

}  // namespace qxlobby

/*
 * Parses the lobby script's answer. Everything before the first "@@@" is skipped, and the lines
 * after it become a key-to-value map. ReadLobbyReply finds the marker and hands the rest to
 * ReadLines. Find is the one lookup that Text and Number build on, and Number turns any value that
 * ParseWholeNumber refuses into absent.
 */
#include "online/lobby/lobby_reply.h"

#include <charconv>

#include "data/game_text.h"

namespace qx {

namespace {

constexpr std::string_view kMarker = "@@@";

}  // namespace

TWholeNumber ParseWholeNumber(std::string_view text) {
  TWholeNumber number;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Each condition refuses on its own: an empty text, a leading plus, overflow or no digits (ec),
  // or bytes left after the digits such as "12 ". So "2147483648" overflows and is refused, while
  // "-7" passes.
  if (text.empty() || text.front() == '+' || ec != std::errc() ||
      end != text.data() + text.size()) {
    number.error = TWholeNumberError::kNotANumber;
    number.reason = "not a whole number in 32 bits";
    return number;
  }
  number.Value = value;
  return number;
}

void TLobbyReply::ReadLines(std::string_view after_marker) {
  size_t read = 0;
  for (const std::string_view line : SplitTextLines(after_marker)) {
    // The counter rises for every line, blank or without "=", so at most kMaxLines lines are
    // looked at, not kMaxLines pairs stored.
    if (read++ == kMaxLines) {
      break;
    }
    // The split is at the first "=": "a=b=c" gives key "a" and value "b=c", and "=x" gives an
    // empty key.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    // emplace keeps the value already there: the first occurrence wins.
    values_.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
}

std::optional<std::string_view> TLobbyReply::Find(std::string_view key) const {
  const auto found = values_.find(std::string(key));
  if (found == values_.end()) {
    return std::nullopt;
  }
  // The view points into the stored value, so it is only usable while this reply lives.
  return std::string_view(found->second);
}

std::string TLobbyReply::Text(std::string_view key) const {
  return std::string(Find(key).value_or(std::string_view()));
}

std::optional<int32_t> TLobbyReply::Number(std::string_view key) const {
  const std::optional<std::string_view> value = Find(key);
  if (!value) {
    return std::nullopt;
  }
  // A present but malformed value such as "12a" counts as absent, just like a missing key.
  const TWholeNumber number = ParseWholeNumber(*value);
  if (!number.ok()) {
    return std::nullopt;
  }
  return number.Value;
}

TLobbyReplyRead ReadLobbyReply(std::string_view text) {
  TLobbyReplyRead read;
  // Only the first marker counts; a later "@@@" stays part of the text after it.
  const size_t marker = text.find(kMarker);
  if (marker == std::string_view::npos) {
    read.error = TLobbyReplyError::kNoMarker;
    read.reason = "the answer has no @@@ marker";
    return read;
  }
  read.Reply.ReadLines(text.substr(marker + kMarker.size()));
  return read;
}

}  // namespace qx

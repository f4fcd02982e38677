/*
 * Reads the battle message lines from the data folder, drops comment lines and appends the "\e"
 * terminator, and keeps the request slots and both message players reset. Reload clears the last
 * request, replaces the lines, then resets slots and players, so the players are reset only after
 * the lines they point to have changed.
 */
#include "data/btl_msg.h"

#include "data/game_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {

namespace {

// A message file is a few kilobytes; this bounds what a stray file can cost.
constexpr std::size_t kMaxMsgFileBytes = 4u << 20;

}  // namespace

void PrepareMsgLines(std::vector<std::string>& lines) {
  if (lines.empty()) {
    return;
  }
  std::size_t i = 0;
  // Example: {"/c", "a", "b"} erases "/c" with i staying 0, turns "a" into "a\e" with i becoming
  // 1, then i + 1 == size ends the walk, so "b" gets no terminator.
  do {
    if (!lines[i].empty() && lines[i][0] == '/') {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      lines[i] += "\\e";
      ++i;
    }
  } while (!lines.empty() && i + 1 < lines.size());
}

TBtlMsg::TBtlMsg() {
  Reload();
}

void TBtlMsg::Reload() {
  LastRequest = 0;
  LoadMsgFile();
  ResetSlots();
}

void TBtlMsg::LoadMsgFile() {
  const std::filesystem::path file = platform::DataPath("data\\qxmsg.txt");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return;  // the lines stay as they were (prepared already)
  }
  const platform::FileBytes read =
      platform::ReadFile(file, kMaxMsgFileBytes, platform::SizeRule::kPrefix);
  if (!read.ok()) {
    return;
  }
  const std::vector<std::uint8_t>& bytes = read.bytes;
  const std::vector<std::string_view> lines =
      SplitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  lines_.assign(lines.begin(), lines.end());
  PrepareMsgLines(lines_);
}

void TBtlMsg::ResetSlots() {
  Slots.fill(0);
  player0_.Reset();
  player1_.Reset();
}

void TBtlMsg::QueueBtlMsg(std::int32_t /*kind*/, std::string_view /*name*/) {}

}  // namespace qx

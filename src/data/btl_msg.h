// The battle messages: the lines of "data\qxmsg.txt" and two message players
// that read them. Battle messages are never requested in this game; what runs
// is the loading of the file and the resets.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/now_msg.h"

namespace qx {

// Deletes comment lines (first character "/") and ends every other line with
// "\e", walking from the first line; the walk stops as soon as the next line
// to look at is the last one, so the last line stays as read unless it is the
// only one. An empty list stays empty.
void PrepareMsgLines(std::vector<std::string>& lines);

class TBtlMsg {
 public:
  // An empty list, two players on it, then Reload().
  TBtlMsg();
  TBtlMsg(const TBtlMsg&) = delete;
  TBtlMsg& operator=(const TBtlMsg&) = delete;

  // Clears the last request, LoadMsgFile(), ResetSlots(). Called after a
  // snapshot restore and on a reset of the current scene.
  void Reload();
  // Reads "data\qxmsg.txt" from the program's folder into the lines and
  // prepares them; a missing or unreadable file leaves the lines as they were.
  void LoadMsgFile();
  // Clears both request slots and resets both players.
  void ResetSlots();
  // A battle-message request from the match (message kind, player's name);
  // battle messages are not shown, so it does nothing.
  void QueueBtlMsg(std::int32_t kind, std::string_view name);

  const std::vector<std::string>& Lines() const { return lines_; }
  TNowMsg& Player(int i) { return i == 0 ? player0_ : player1_; }

  std::int32_t LastRequest = 0;          // the last request word
  std::array<std::uint8_t, 96> Slots{};  // the two request slots

 private:
  std::vector<std::string> lines_;
  TNowMsg player0_{&lines_};
  TNowMsg player1_{&lines_};
};

}  // namespace qx

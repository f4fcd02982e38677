// The lobby window ("ロビーウインドウ"): the lobby log with the chat, the login
// list, the room list with the members of the selected room, and the player's
// record pages. It shows what it is given (Shift-JIS texts) and reports what
// the player does; the lobby requests live elsewhere. Every call may come from
// any thread: it is carried out on the window thread.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_page_view.h"

class QWidget;

namespace platform {

struct LobbyPlayerRow {
  std::array<std::string, 5> cells;  // name, Lv, matches, wins, status
};

struct LobbyRoomRow {
  std::array<std::string, 4> cells;  // room name, size, lock, state
  std::vector<std::string> members;  // the host first, then the guests
};

struct LobbyLists {
  std::vector<LobbyPlayerRow> players;
  std::vector<LobbyRoomRow> rooms;
};

struct LobbyWindowActions {
  // The typed line (Shift-JIS); true when it went out (the player is logged in): only then
  // is the edit emptied and the send button held until the answer.
  std::function<bool(const std::string& text)> send_chat;
  std::function<void()> tick;  // once a second while shown
};

class LobbyWindow {
 public:
  static constexpr int kRecordTabs = 6;  // last match, last 5, 25, 50, 100, whole record
  static constexpr int kLogLimit = 255;  // a marked line clears a log longer than this

  explicit LobbyWindow(LobbyWindowActions actions);
  ~LobbyWindow();
  LobbyWindow(const LobbyWindow&) = delete;
  LobbyWindow& operator=(const LobbyWindow&) = delete;

  void Show();
  void Hide();
  // A log line: marked lines get "▼" and are added only while the window is shown.
  void AddLog(const std::string& text, bool marked);
  // Empties the log.
  void ClearLog();
  // Redraws the counts, the login list and the room list.
  void SetLists(const LobbyLists& lists);
  // The chat's send button (off while a chat is on its way).
  void SetChatSendEnabled(bool enabled);
  // The record pages, in tab order.
  void SetRecordPages(const std::array<RecordPageValues, kRecordTabs>& pages);
  // The poll counter in the caption.
  void SetPollCounter(int counter);

  // For tests that drive the window and take its picture.
  QWidget* Window() const;
  QWidget* ChatEdit() const;
  QWidget* SendButton() const;
  void ShowPage(int page);  // 0 log, 1 login list, 2 rooms, 3 record
  void ShowRecordTab(int tab);
  void SelectRoom(int room);
  std::vector<std::string> LogLines() const;     // UTF-8
  std::vector<std::string> RoomMembers() const;  // UTF-8, of the selected room
  std::string LoginCount() const;                // the "ログイン人数" field
  std::vector<std::string> LoginNames() const;   // UTF-8, the login list beside the log

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

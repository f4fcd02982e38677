// The room window ("部屋ウインドウ"): the room chat and log, the member list,
// the local and global address, and one record page per member. It shows
// what it is given (Shift-JIS texts) and reports a typed chat line. Every call
// may come from any thread: it is carried out on the window thread.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/record_page_view.h"

class QWidget;

namespace platform {

struct RoomMember {
  bool present = false;
  std::string name;  // Shift-JIS
  RecordPageValues record;
};

class RoomWindow {
 public:
  static constexpr int kLogLimit = 1024;  // a marked line clears a log longer than this

  // members: how many a room holds (the host first), one record tab each. send_chat: the typed
  // line (Shift-JIS), when the edit is not empty; true when it went out (the room is open), and
  // only then is the edit emptied.
  RoomWindow(int members, std::function<bool(const std::string& text)> send_chat);
  ~RoomWindow();
  RoomWindow(const RoomWindow&) = delete;
  RoomWindow& operator=(const RoomWindow&) = delete;

  void Show();
  void Hide();
  // "▼" + text; a log of more than kLogLimit lines is cleared first.
  void AddMsg(const std::string& text);
  // name + "　「" + message.
  void AddChatLine(const std::string& name, const std::string& message);
  // One entry per member, the host first (entries beyond the room's size are not shown). The
  // list names every member present; with `session_active` the tabs of the guests show for the
  // guests present.
  void SetMembers(std::span<const RoomMember> members, bool session_active);
  void SetAddresses(const std::string& local_ip, const std::string& global_ip);
  // The direct-connection panel (the two addresses with their labels): shown for a direct
  // room, whose players pass the address on themselves; hidden in the lobby's rooms.
  void ShowDirectPanel(bool shown);
  // Empties the log.
  void ClearLog();

  // For tests that drive the window and take its picture.
  QWidget* Window() const;
  QWidget* ChatEdit() const;
  QWidget* SendButton() const;
  QWidget* DirectPanel() const;  // its edits are named "Edit_LocalIP" and "Edit_GlobalIP"
  void ShowPage(int page);       // 0 messages, 1 members
  void ShowMemberTab(int member);
  std::vector<std::string> MemberNames() const;     // UTF-8, of the list
  std::vector<std::string> MemberTabNames() const;  // UTF-8, of the record tabs
  std::vector<bool> MemberTabsShown() const;
  std::vector<std::string> RecordValues() const;  // UTF-8, of the selected tab's record page
  std::vector<std::string> LogLines() const;      // UTF-8

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

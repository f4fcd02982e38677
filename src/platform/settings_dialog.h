// The settings dialog's connection pages, shown modally one at a time over the
// main window: the login name ("ログイン名"), the lobby's room list
// ("ロビー部屋選択") and room creation ("ロビー部屋作成"), and the direct room
// address ("ダイレクト部屋ＩＰ"). Each page has "やめる" and its confirm
// button; the texts are UTF-8. The sound page (sound_dialog.h) and the
// language question (desktop.h) are the shell's other pages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

class GameWindow;

// A row of the room list: room name, "n/2", and the lock state ("鍵" for a locked room).
struct RoomRowTexts {
  std::string name;
  std::string size;
  std::string lock;
  std::string key;  // not shown: the same room in a list given again
};

// The room list again, asked every kRoomListRefreshMs while the room page is shown; nothing
// when it has not changed.
using RoomListRefresh = std::function<std::optional<std::vector<RoomRowTexts>>()>;

struct RoomChoiceAnswer {
  int row = -1;  // the grid's selected room; -1: none selected
  std::string password;
};

// What the room page's check says of a choice.
struct RoomCheck {
  enum class State {
    kTaken,    // the page closes with the choice
    kRefused,  // the page stays open with the note
    kWaiting,  // the answer is on its way: the page waits with the note shown
  };
  State state = State::kTaken;
  std::string note;  // refused: why; waiting: what for
};

using RoomChoiceCheck = std::function<RoomCheck(const RoomChoiceAnswer&)>;

struct RoomCreateAnswer {
  int room_max = 2;
  std::string password;  // empty: an open room
};

class SettingsDialog {
 public:
  enum class Page { kLoginName, kDirectAddress, kRoomSelect, kRoomCreate };
  static constexpr int kNameChars = 30;     // the name edit's limit, in characters
  static constexpr int kAddressChars = 21;  // "255.255.255.255:65535"
  static constexpr int kPasswordChars = 8;  // printable ASCII, so 8 bytes
  static constexpr int kMinRoomMax = 2;     // a room holds two to four members
  static constexpr int kMaxRoomMax = 4;
  // The room page asks for a new list, or for the answer of the check on its way, this often.
  static constexpr int kRoomListRefreshMs = 100;

  // Caption: the window's caption (the application's name); the pages open centred over
  // Over (null: where the desktop puts them).
  SettingsDialog(const std::string& caption, const GameWindow* over);
  ~SettingsDialog();
  SettingsDialog(const SettingsDialog&) = delete;
  SettingsDialog& operator=(const SettingsDialog&) = delete;

  // The name page with Name in its edit; the name confirmed with "ログイン", or nothing when
  // the page was closed otherwise.
  std::optional<std::string> AskLoginName(std::string_view name);
  // The address page with Prefill in its edit; the address confirmed with "接続". A text Valid
  // refuses keeps the page open with a line saying so.
  std::optional<std::string> AskDirectAddress(std::string_view prefill,
                                              const std::function<bool(std::string_view)>& valid);

  // The room list with Rooms (none: a line saying no room was made, and "入室" disabled);
  // the password edit is open only for a locked room. A choice Check refuses keeps the page
  // open with its note shown. One it waits on shows its note, and the grid, the password and
  // "入室" wait too, while Check is asked again with the same choice every kRoomListRefreshMs
  // until it takes or refuses it ("やめる" still closes the page). While the page is shown and
  // not waiting the list is filled again with what Refresh gives (empty: the list stays as it
  // opened): the room selected stays selected, with its password, while its key is listed;
  // once it is gone no row is selected.
  std::optional<RoomChoiceAnswer> AskRoomSelect(const std::vector<RoomRowTexts>& rooms,
                                                const RoomChoiceCheck& check,
                                                const RoomListRefresh& refresh = {});
  // The room's making: its size (2 to 4, 2 at first), and the lock with its password (the
  // edit open only while the lock is on).
  std::optional<RoomCreateAnswer> AskRoomCreate();

  // For tests that drive the pages with real events: the page's edit (the password edits of
  // the lobby's pages), its confirm button, its "やめる" button, the refusal line, and the
  // lobby pages' room grid, lock box and size box. A test that meets the room page inside the
  // game's own calls finds it by name: "StringGrid_roomlist", "Edit_InputPass", "Button8"
  // ("入室") and "RefusalLine".
  QWidget* Edit(Page page) const;
  QWidget* ConfirmButton(Page page) const;
  QWidget* CancelButton(Page page) const;
  QWidget* RefusalLine() const;
  QWidget* RoomGrid() const;
  QWidget* LockBox() const;
  QWidget* RoomMaxBox() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The desktop clipboard's text (UTF-8); empty when it holds none.
std::string ClipboardText();

}  // namespace platform

// The settings dialog's pages as the session events show them: each shows one
// page modally and answers what the player confirmed, or nothing when the page
// was closed without it ("やめる" or the window's close). The windowed game
// shows the platform dialog; headless peers and tests answer from a script.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qx {

// A row of the room-select page: the lobby's room list as the lobby window shows it.
struct TRoomRow {
  std::string Name;  // "<host> のへや Lv<level>" (Shift-JIS)
  std::string Size;  // "n/2"
  std::string Lock;  // "満", "閉", "鍵" or "空" (Shift-JIS); never a password
  std::string Key;   // the host's lobby id: the same room after the list is taken again
};

// What the room-select page confirms: the room's row and the password typed (may be empty).
struct TRoomChoice {
  int32_t Row = -1;
  std::string Password;
};

// What the room-create page confirms: the room size and the password (empty: an open room).
struct TRoomCreate {
  int32_t RoomMax = 2;
  std::string Password;
};

// What the room-select page's check says of a choice.
enum class TRoomCheckState : uint8_t {
  kTaken,    // the page closes with the choice
  kRefused,  // the page stays open with the note
  kWaiting,  // the answer is on its way: the page shows the note and asks again
};
struct TRoomCheck {
  TRoomCheckState State = TRoomCheckState::kTaken;
  std::string Note;  // refused: why; waiting: what for (Shift-JIS)
};
// The room-select page's check of a choice while the page is open. While it answers waiting,
// the page takes no other choice and asks again with the same one every 100 ms, its window
// going on meanwhile.
using TRoomChoiceCheck = std::function<TRoomCheck(const TRoomChoice&)>;
// Asked by the room-select page every 100 ms while it is shown: the lobby's rooms again when
// its list changed since the page last asked, nothing otherwise.
using TRoomListRefresh = std::function<std::optional<std::vector<TRoomRow>>()>;

class TSettingsPages {
 public:
  virtual ~TSettingsPages() = default;
  // Page 0, "ログイン名": Name (Shift-JIS) in the edit; the name confirmed (Shift-JIS).
  virtual std::optional<std::string> AskLoginName(std::string_view name) = 0;
  // Page 3, "ダイレクト部屋ＩＰ": Prefill in the edit; the address confirmed. Valid tells an
  // address from anything else; the page keeps a text that is not one and says so.
  virtual std::optional<std::string> AskDirectAddress(
      std::string_view prefill, const std::function<bool(std::string_view)>& valid) = 0;
  // The desktop clipboard's text (the address page's prefill); empty when there is none.
  virtual std::string ClipboardText() = 0;
  // Page 1, "ロビー部屋選択": Rooms in the grid (none: the page says no room was made and
  // cannot confirm), filled again with what Refresh gives while the page is open; the room
  // selected stays selected while it is listed. A choice Check refuses keeps the page open
  // with its note; one it waits on keeps the page waiting with its note.
  virtual std::optional<TRoomChoice> AskRoomSelect(const std::vector<TRoomRow>& rooms,
                                                   const TRoomChoiceCheck& check,
                                                   const TRoomListRefresh& refresh) = 0;
  // Page 2, "ロビー部屋作成": the size 2..4 (2 at first) and the lock off, its password empty.
  virtual std::optional<TRoomCreate> AskRoomCreate() = 0;
};

// The pages of a headless peer or a test: each page takes the next answer of its queue (none
// left: closed without an answer); an answer the address check refuses is skipped, as a
// player would have to type again.
class TScriptedSettingsPages final : public TSettingsPages {
 public:
  std::optional<std::string> AskLoginName(std::string_view name) override {
    Shown.push_back(std::string(name));
    return Next(Names, nullptr);
  }
  std::optional<std::string> AskDirectAddress(
      std::string_view prefill, const std::function<bool(std::string_view)>& valid) override {
    Shown.push_back(std::string(prefill));
    return Next(Addresses, &valid);
  }
  std::string ClipboardText() override { return Clipboard; }
  // Takes choices in turn until Check takes one (its refusals go to Notes); none left:
  // closed without an answer. The choices are rows of the list as it opened: a script
  // never waits for the list to change. It waits for Check's answer instead, having no
  // window to keep going.
  std::optional<TRoomChoice> AskRoomSelect(const std::vector<TRoomRow>& rooms,
                                           const TRoomChoiceCheck& check,
                                           const TRoomListRefresh& /*refresh*/) override {
    RoomsShown.push_back(rooms);
    while (!Choices.empty()) {
      const std::optional<TRoomChoice> choice = std::move(Choices.front());
      Choices.pop_front();
      if (!choice) {
        return std::nullopt;
      }
      TRoomCheck verdict = check(*choice);
      while (verdict.State == TRoomCheckState::kWaiting) {
        std::this_thread::sleep_for(kAskAgainEvery);
        verdict = check(*choice);
      }
      if (verdict.State == TRoomCheckState::kTaken) {
        return choice;
      }
      Notes.push_back(std::move(verdict.Note));
    }
    return std::nullopt;
  }
  std::optional<TRoomCreate> AskRoomCreate() override {
    if (Creates.empty()) {
      return std::nullopt;
    }
    std::optional<TRoomCreate> answer = std::move(Creates.front());
    Creates.pop_front();
    return answer;
  }

  std::deque<std::optional<std::string>> Names;      // the name page's answers in turn
  std::deque<std::optional<std::string>> Addresses;  // the address page's answers in turn
  std::deque<std::optional<TRoomChoice>> Choices;    // the room-select page's, in turn
  std::deque<std::optional<TRoomCreate>> Creates;    // the room-create page's, in turn
  std::string Clipboard;
  std::deque<std::string> Shown;                 // what each page showed in its edit when it opened
  std::deque<std::vector<TRoomRow>> RoomsShown;  // the rooms each room-select page listed
  std::deque<std::string> Notes;                 // the room-select page's refusals

 private:
  static constexpr std::chrono::milliseconds kAskAgainEvery{10};

  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers,
                                         const std::function<bool(std::string_view)>* valid) {
    while (!answers.empty()) {
      std::optional<std::string> answer = std::move(answers.front());
      answers.pop_front();
      if (!answer || valid == nullptr || (*valid)(*answer)) {
        return answer;
      }
    }
    return std::nullopt;
  }
};

}  // namespace qx

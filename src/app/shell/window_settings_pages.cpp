/*
 * Connects the session's login and room questions to the settings dialog. Each method opens a
 * fresh dialog over the stored window with the stored title. The game's Shift-JIS texts are
 * converted to UTF-8 on the way in, and the answers are converted back on the way out. The
 * callbacks the dialog runs while it is open are wrapped in lambdas that convert in the same
 * directions: the address validator, the room check and the list refresh.
 */
#include "app/shell/window_settings_pages.h"

#include "platform/settings_dialog.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

std::optional<std::string> ToSjis(const std::optional<std::string>& utf8) {
  // A cancelled dialog's nullopt passes through unchanged; only a given answer is converted.
  return utf8 ? std::optional<std::string>(platform::Utf8ToCp932(*utf8)) : std::nullopt;
}

std::vector<platform::RoomRowTexts> Utf8Rows(const std::vector<TRoomRow>& rooms) {
  std::vector<platform::RoomRowTexts> rows;
  for (const TRoomRow& room : rooms) {
    // The room's key is copied as is; only the three shown texts are converted.
    rows.push_back({platform::Cp932ToUtf8(room.Name), platform::Cp932ToUtf8(room.Size),
                    platform::Cp932ToUtf8(room.Lock), room.Key});
  }
  return rows;
}

platform::RoomCheck::State RoomCheckState(TRoomCheckState state) {
  switch (state) {
    case TRoomCheckState::kRefused:
      return platform::RoomCheck::State::kRefused;
    case TRoomCheckState::kWaiting:
      return platform::RoomCheck::State::kWaiting;
    case TRoomCheckState::kTaken:
      // kTaken and any value outside the listed cases both map to kTaken.
      break;
  }
  return platform::RoomCheck::State::kTaken;
}

}  // namespace

std::optional<std::string> TWindowSettingsPages::AskLoginName(std::string_view name) {
  platform::SettingsDialog dialog(title_, window_);
  return ToSjis(dialog.AskLoginName(platform::Cp932ToUtf8(name)));
}

std::optional<std::string> TWindowSettingsPages::AskDirectAddress(
    std::string_view prefill, const std::function<bool(std::string_view)>& valid) {
  platform::SettingsDialog dialog(title_, window_);
  return ToSjis(dialog.AskDirectAddress(
      platform::Cp932ToUtf8(prefill),
      [&valid](std::string_view text) { return valid(platform::Utf8ToCp932(text)); }));
}

std::string TWindowSettingsPages::ClipboardText() {
  return platform::Utf8ToCp932(platform::ClipboardText());
}

std::optional<TRoomChoice> TWindowSettingsPages::AskRoomSelect(const std::vector<TRoomRow>& rooms,
                                                               const TRoomChoiceCheck& check,
                                                               const TRoomListRefresh& refresh) {
  platform::SettingsDialog dialog(title_, window_);
  const std::optional<platform::RoomChoiceAnswer> answer = dialog.AskRoomSelect(
      Utf8Rows(rooms),
      [&check](const platform::RoomChoiceAnswer& choice) {
        // The row index and the password go to the check unconverted.
        const TRoomCheck verdict = check({choice.row, choice.password});
        return platform::RoomCheck{RoomCheckState(verdict.State),
                                   platform::Cp932ToUtf8(verdict.Note)};
      },
      [&refresh]() -> std::optional<std::vector<platform::RoomRowTexts>> {
        // An empty refresh function counts as no new list, the same as a refresh that returns
        // nothing.
        if (const std::optional<std::vector<TRoomRow>> rows = refresh ? refresh() : std::nullopt) {
          return Utf8Rows(*rows);
        }
        return std::nullopt;
      });
  if (!answer) {
    return std::nullopt;
  }
  return TRoomChoice{answer->row, answer->password};  // the password edit takes ASCII only
}

std::optional<TRoomCreate> TWindowSettingsPages::AskRoomCreate() {
  platform::SettingsDialog dialog(title_, window_);
  const std::optional<platform::RoomCreateAnswer> answer = dialog.AskRoomCreate();
  if (!answer) {
    return std::nullopt;
  }
  return TRoomCreate{answer->room_max, answer->password};
}

}  // namespace qx

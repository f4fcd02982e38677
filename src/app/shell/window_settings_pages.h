// The settings dialog's connection pages over the main window, as the session
// events ask for them: the game's Shift-JIS on this side, the dialog's UTF-8
// on the other. Window thread.
#pragma once

#include <string>

#include "app/net/settings_pages.h"

namespace platform {
class GameWindow;
}

namespace qx {

class TWindowSettingsPages final : public TSettingsPages {
 public:
  // The pages open centred over Window (null: where the desktop puts them), captioned Title.
  TWindowSettingsPages(const platform::GameWindow* window, std::string title)
      : window_(window), title_(std::move(title)) {}

  std::optional<std::string> AskLoginName(std::string_view name) override;
  std::optional<std::string> AskDirectAddress(
      std::string_view prefill, const std::function<bool(std::string_view)>& valid) override;
  std::string ClipboardText() override;
  std::optional<TRoomChoice> AskRoomSelect(const std::vector<TRoomRow>& rooms,
                                           const TRoomChoiceCheck& check,
                                           const TRoomListRefresh& refresh) override;
  std::optional<TRoomCreate> AskRoomCreate() override;

 private:
  const platform::GameWindow* const window_;
  const std::string title_;
};

}  // namespace qx

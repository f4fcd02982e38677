// The main window's menu bar by language and edition: the English menu, the
// Japanese menu of the edition without a record file, and the Japanese menu
// with the room commands.
#pragma once

#include <functional>
#include <vector>

#include "app/shell/shell_texts.h"
#include "platform/game_window.h"

namespace qx {

// What the menu items do; an empty command leaves its item out.
struct TShellCommands {
  std::function<void()> Reset;       // F1
  std::function<void()> Close;       // Esc
  std::function<void()> ConfigTool;  // the configuration tool
  std::function<void()> Sound;       // the sound page
  std::function<void()> Manual;
  std::function<void()> Arrange;  // the room and lobby windows placed again
  std::function<void()> LeaveRoom;
  std::function<void()> ForceSnapshot;  // force a resynchronisation
  std::function<void()> SaveConLog;  // save the connection log
  bool ResetShortcut = true;         // F1 resets (the developer edition keeps F1 for itself)
};

std::vector<platform::Menu> BuildShellMenus(TLang lang, const TShellCommands& commands);

}  // namespace qx

/*
 * Builds the menu bar from the shell commands. One of three fixed layouts is chosen by language
 * and edition, and items whose command is empty are then removed. A top-level menu either lists
 * items or has its own action when chosen, as Manual does.
 */
#include "app/shell/shell_menus.h"

#include "data/edition.h"

namespace qx {

namespace {

using platform::Menu;
using platform::MenuItem;

std::vector<Menu> EnglishMenus(const TShellCommands& c, const char* f1) {
  return {
      {"File(&F)", {{"Reset(&R)", f1, c.Reset}, {"End(&X)", "Esc", c.Close}}, {}},
      {"Option(&O)", {{"Configuration(&C)", "", c.ConfigTool}, {"Sound(&S)", "", c.Sound}}, {}},
      {"Manual(&M)", {}, c.Manual},
  };
}

std::vector<Menu> JapaneseMenus(const TShellCommands& c, const char* f1) {
  return {
      {"ふぁいる(&F)", {{"りせっと(&R)", f1, c.Reset}, {"おわり(&X)", "Esc", c.Close}}, {}},
      {"おぷしょん(&O)", {{"こんふぃぐ(&C)", "", c.ConfigTool}, {"さうんど(&S)", "", c.Sound}}, {}},
      {"まにゅある(&M)", {}, c.Manual},
  };
}

// The room layout puts the configuration item first and adds Window and Debug menus for the room
// commands; if all of those commands are empty, the Debug menu disappears.
std::vector<Menu> JapaneseRoomMenus(const TShellCommands& c, const char* f1) {
  return {
      {"めにゅー(&M)",
       {{"こんふぃぐ(&C)", "", c.ConfigTool},
        {"りせっと(&R)", f1, c.Reset},
        {"", "", {}},
        {"おわり(&X)", "Esc", c.Close}},
       {}},
      {"ういんどう(&W)", {}, c.Arrange},
      {"デバッグ(&D)",
       {{"ログアウト(&O)", "", c.LeaveRoom},
        {"ミラーリング(&M)", "", c.ForceSnapshot},
        {"ConLog(&L)", "", c.SaveConLog}},
       {}},
      {"さうんど(&S)", {}, c.Sound},
  };
}

}  // namespace

std::vector<platform::Menu> BuildShellMenus(TLang lang, const TShellCommands& commands) {
  const char* f1 = commands.ResetShortcut ? "F1" : "";
  // English takes precedence over the edition; NoRecordMode 1 gives the plain Japanese menu, and
  // any other value gives the room menu.
  std::vector<Menu> menus = lang == TLang::kEnglish ? EnglishMenus(commands, f1)
                            : NoRecordMode == 1     ? JapaneseMenus(commands, f1)
                                                    : JapaneseRoomMenus(commands, f1);
  // Commands without an action are left out; separators stay.
  std::vector<Menu> shown;
  for (Menu& menu : menus) {
    std::erase_if(menu.items,
                  [](const MenuItem& item) { return !item.text.empty() && !item.action; });
    // A menu left with no items is dropped unless it has its own action, like Manual.
    if (!menu.items.empty() || menu.action) {
      shown.push_back(std::move(menu));
    }
  }
  return shown;
}

}  // namespace qx

// The settings dialog's connection pages, shown modally one at a time over the
// main window: the login name ("ログイン名") and the direct room address
// ("ダイレクト部屋ＩＰ"). Each page has its edit, "やめる" and its confirm
// button; the texts are UTF-8. The sound page (sound_dialog.h) and the
// language question (desktop.h) are the shell's other pages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

class GameWindow;

class SettingsDialog {
 public:
  enum class Page { kLoginName, kDirectAddress };
  static constexpr int kNameChars = 30;     // the name edit's limit, in characters
  static constexpr int kAddressChars = 21;  // "255.255.255.255:65535"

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

  // For tests that drive the pages with real events: the page's edit, its confirm button,
  // its "やめる" button, and the address page's refusal line.
  QWidget* Edit(Page page) const;
  QWidget* ConfirmButton(Page page) const;
  QWidget* CancelButton(Page page) const;
  QWidget* RefusalLine() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The desktop clipboard's text (UTF-8); empty when it holds none.
std::string ClipboardText();

}  // namespace platform

// The settings dialog's pages as the session events show them: each shows one
// page modally and answers what the player confirmed, or nothing when the page
// was closed without it ("やめる" or the window's close). The windowed game
// shows the platform dialog; headless peers and tests answer from a script.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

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

  std::deque<std::optional<std::string>> Names;      // the name page's answers in turn
  std::deque<std::optional<std::string>> Addresses;  // the address page's answers in turn
  std::string Clipboard;
  std::deque<std::string> Shown;  // what each page showed in its edit when it opened

 private:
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

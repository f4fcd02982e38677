// The options screen: the match rules of the current option record (match
// time, attack time, shot speed, the special-shot rule with its timing and
// range, and by edition gravity and the nice-shot window, or the computer's
// level and the sound settings), each row with a help line. In a room the
// host edits a network page and the guests follow.
#pragma once

#include <cstdint>
#include <string>

#include "app/scene/setup_scene.h"
#include "app/scenes/options/option_rows.h"
#include "data/caption_msg.h"

namespace qx {

class TQXOptionScene final : public TSetupScene {
 public:
  static constexpr int32_t kGamePage = 3;
  static constexpr int32_t kNetPage = 4;

  TQXOptionScene(const TSceneLinks& links, const TMenuServices& services);

  void Enter() override;
  void Step() override;
  void Draw() override;

  // The special-shot rule is none, all or random: its timing and range rows are disabled.
  bool IsRuleMode134() const;
  int32_t Page() const { return opt_page_; }
  int32_t Row() const { return opt_cursor_; }
  const std::string& HelpText() const { return help_; }

 private:
  int32_t RowCount() const;
  const TOptionRow& RowAt(int32_t i) const;
  int32_t Value(const TOptionRow& r) const;
  void SetValue(const TOptionRow& r, int32_t value);
  bool RowDisabled(int32_t i) const;
  void MoveCursor(int32_t dir);
  void EditRow(int32_t dx);
  void Defaults();
  void ApplySound();
  void SetHelp(const char* text);
  void ApplyHost();
  void WriteHost();
  int32_t RowY(int32_t i) const;
  void DrawValue(const TOptionRow& r, int32_t y, bool disabled, bool english);

  int32_t opt_page_ = kGamePage;
  int32_t opt_cursor_ = -1;  // -1 before the first step
  int32_t opt_last_ = 0;     // the last item row; DEFAULT and ENTER follow
  std::string help_;         // the help line's text
  TCaptionMsg help_line_;    // types the help text out on the screen's last text row
};

}  // namespace qx

/*
 * Runs the options screen: the rows of one page, then a DEFAULT and an ENTER item, chosen with the
 * pad or mouse, edited left and right, and drawn with labels, values and a centred help line. A
 * row's value lives either in the scene data's option record, reached by byte offset, or in the
 * global config's sound settings; each change to the latter is pushed to the sound service. In a
 * room of two or more members the network page is shown: only the host takes input, writing its
 * ready byte, cursor and seven rule values into its sync record every frame, and each guest copies
 * them from that record. When wait_count_ is zero, Step sets the next scene to the mode select.
 */
#include "app/scenes/options/option_scene.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/scene/menu_sync.h"
#include "app/scene/scene_input.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

using TKind = TOptionRow::TKind;

// Row i sits at y = 40 + 16 * i, so row 3 is drawn at y 88.
constexpr int32_t kRowsTopY = 40;
constexpr int32_t kGrades = 5;
constexpr int32_t kSecondsPerBallTime = 5;
constexpr int32_t kRowStep = 16;
constexpr int32_t kLabelX = 112;
constexpr int32_t kValueX = 200;
constexpr int32_t kArrowX = 104;
constexpr int32_t kHelpY = 228;  // the help line sits on the screen's last text row
constexpr int32_t kHeadingRow = 2;
// The frame count handed to FollowHost when a ready guest sees that the host has gone back to the
// mode select.
constexpr int32_t kGuestFollowWait = 8;
constexpr int32_t kCharPixels = 8;
constexpr int32_t kScreenCentreX = 256;

// Sync record bytes of this scene (the host's record).
constexpr int kRecReady = 0;
// The host's record is byte 0 ready, byte 1 cursor, and bytes 2..8 the seven values in kNetFields
// order, each cut to one byte.
constexpr int kRecCursor = 1;
constexpr int kRecValues = 2;
// Same fields in the same order as the network page's rows; WriteHost and ApplyHost both index the
// record by this order.
constexpr std::array<size_t, 7> kNetFields = {
    offsetof(TQXOptionRec, ComLevel), offsetof(TQXOptionRec, GameTime),
    offsetof(TQXOptionRec, BallTime), offsetof(TQXOptionRec, ShotSpeed),
    offsetof(TQXOptionRec, ShotRule), offsetof(TQXOptionRec, SuprTrig),
    offsetof(TQXOptionRec, SuprRng)};

// "M：SS" in full-width digits for a number of seconds.
std::string TimeText(int32_t seconds) {
  // Minutes take as many digits as they need, and seconds always take two: 75 becomes "1:15" in
  // full-width digits. The seconds must not be negative, since each character is used as an index
  // into kDigits.
  static constexpr const char* kDigits[10] = {"０", "１", "２", "３", "４",
                                              "５", "６", "７", "８", "９"};
  std::string t;
  for (const char c : std::to_string(seconds / 60)) {
    t += kDigits[c - '0'];
  }
  t += "：";
  t += kDigits[(seconds % 60) / 10];
  t += kDigits[seconds % 10];
  return Sjis(t.c_str());
}

}  // namespace

// Calls Enter itself, so the scene is ready to step as soon as it is built.
TQXOptionScene::TQXOptionScene(const TSceneLinks& links, const TMenuServices& services)
    : TSetupScene(links, scOption, services), help_line_(services.Glyphs) {
  Enter();
}

void TQXOptionScene::Enter() {
  TSetupScene::Enter();
  // A cursor of -1 means nothing is chosen yet: Draw shows nothing, and the first active Step puts
  // the cursor on row 0 and shows that row's help.
  opt_cursor_ = -1;
  ready_ = 0;
  help_.clear();
  help_line_.Reset();
  // A room of one member still uses the game page, and its leaving is not held back by the ready
  // step.
  opt_page_ = Room().InRoom() && Room().MemberCount() >= 2 ? kNetPage : kGamePage;
  // Index of the last editable row; the network page's 7 rows give 6, so DEFAULT is 7, ENTER is 8
  // and RowCount is 9.
  opt_last_ = static_cast<int32_t>(OptionPageRows(opt_page_ == kNetPage).size()) - 1;
  if (Linked()) {
    // A record read from the file may hold anything: every value is brought into its range.
    ClampOptionRec(Data().Opt());
  }
}

int32_t TQXOptionScene::RowCount() const {
  // DEFAULT sits at opt_last_ + 1 and ENTER at opt_last_ + 2.
  return opt_last_ + 3;  // the items, DEFAULT and ENTER
}

const TOptionRow& TQXOptionScene::RowAt(int32_t i) const {
  // The clamp maps the DEFAULT and ENTER indices onto the last row, so callers check i <=
  // opt_last_ before they use a row's data.
  return OptionPageRows(opt_page_ == kNetPage)[static_cast<size_t>(std::clamp(i, 0, opt_last_))];
}

bool TQXOptionScene::IsRuleMode134() const {
  // Without linked scene data the rule counts as 2, which disables no row.
  const int32_t rule = Linked() ? Data().Opt().ShotRule : 2;
  return rule == 1 || rule == 3 || rule == 4;
}

// The shot-special timing and range rows are disabled while the shot rule is 1, 3 or 4. DEFAULT,
// ENTER and indices out of range are never disabled.
bool TQXOptionScene::RowDisabled(int32_t i) const {
  if (i < 0 || i > opt_last_) {
    return false;
  }
  const size_t offset = RowAt(i).Offset;
  return RowAt(i).Kind == TKind::kOption &&
         (offset == offsetof(TQXOptionRec, SuprTrig) ||
          offset == offsetof(TQXOptionRec, SuprRng)) &&
         IsRuleMode134();
}

int32_t TQXOptionScene::Value(const TOptionRow& r) const {
  switch (r.Kind) {
    case TKind::kBgmVolume:
      return glb_->Config.CfgData.BgmVolume;
    case TKind::kSeVolume:
      return glb_->Config.CfgData.SeVolume;
    case TKind::kSePanWidth:
      return glb_->Config.CfgData.SePanWidth;
    default:
      return ReadOptionField(Data().Opt(), r.Offset);
  }
}

void TQXOptionScene::SetValue(const TOptionRow& r, int32_t value) {
  // Every value is clamped to the row's range; sound rows then reach ApplySound, while option rows
  // return before it.
  const int32_t v = std::clamp(value, r.Min, r.Max);
  switch (r.Kind) {
    case TKind::kBgmVolume:
      glb_->Config.CfgData.BgmVolume = static_cast<uint16_t>(v);
      break;
    case TKind::kSeVolume:
      glb_->Config.CfgData.SeVolume = static_cast<uint16_t>(v);
      break;
    case TKind::kSePanWidth:
      glb_->Config.CfgData.SePanWidth = static_cast<uint16_t>(v);
      break;
    default:
      WriteOptionField(Data().Opt(), r.Offset, v);
      return;
  }
  ApplySound();
}

void TQXOptionScene::ApplySound() {
  if (services_.Sound != nullptr) {
    services_.Sound->SetVolume(glb_->Config.CfgData.BgmVolume, glb_->Config.CfgData.SeVolume);
  }
  if (services_.SetPanWidth) {
    services_.SetPanWidth(glb_->Config.CfgData.SePanWidth);
  }
}

void TQXOptionScene::SetHelp(const char* text) {
  if (text == nullptr) {
    return;  // a row without help keeps the line as it was
  }
  // The text is converted once, so the centring and the caption use the same characters: with 15
  // characters the origin x is 256 - 15 * 8 / 2 = 196.
  help_ = Sjis(text);
  // Centred on the screen's last text row, inside the screen.
  help_line_.SetOrigin(kScreenCentreX - SjisCharCount(help_) * kCharPixels / 2, kHelpY);
  help_line_.SetCaption(help_);
}

// Adding n keeps the modulo non-negative: from row 0 with dir -1 on 9 rows the cursor goes to 8.
// Disabled rows are skipped only on the game page, and after n tries the loop stops even if every
// row was disabled.
void TQXOptionScene::MoveCursor(int32_t dir) {
  const int32_t n = RowCount();
  for (int32_t tries = 0; tries < n; ++tries) {
    opt_cursor_ = (opt_cursor_ + dir + n) % n;
    if (opt_page_ != kGamePage || !RowDisabled(opt_cursor_)) {
      return;
    }
  }
}

// The step is scaled by the direction and clamped, so a press at either end of the range changes
// nothing and plays no effect.
void TQXOptionScene::EditRow(int32_t dx) {
  const TOptionRow& r = RowAt(opt_cursor_);
  const int32_t before = Value(r);
  const int32_t after = std::clamp(before + dx * r.Step, r.Min, r.Max);
  if (after != before) {
    SetValue(r, after);
    Effect();
  }
}

// The sound settings go back to their defaults only in the edition with records and only on the
// game page, the one place where sound rows are shown.
void TQXOptionScene::Defaults() {
  Data().SetDefaults();
  if (NoRecordMode == 0 && opt_page_ == kGamePage) {
    glb_->DefaultSound();
    ApplySound();
  }
  Effect();
}

void TQXOptionScene::Step() {
  if (!BeginStep()) {
    return;
  }
  const TMenuRoom room = Room();
  const bool online = room.Online();
  const bool guest = online && !room.Host();
  // A guest applies the host's record before anything else, so the rest of this frame uses the
  // host's cursor and values.
  if (guest) {
    ApplyHost();
  }
  // With the wait count at zero, no input is read this frame.
  if (wait_count_ == 0) {
    if (next_scene_no_ != scModeSelect && services_.KeepConfig) {
      services_.KeepConfig();  // once, as the page is left with what the player confirmed
    }
    next_scene_no_ = scModeSelect;
    return;
  }
  // cursor_ is a blink phase that cycles from 0 to kBlinkFrames - 1.
  cursor_ = (cursor_ + 1) % kBlinkFrames;
  help_line_.Step();
  // Input is read only until a choice is decided, and never on a guest, whose cursor comes from
  // the host.
  if (decided_ == 0 && !guest) {
    bool moved = false;
    if (opt_cursor_ < 0) {
      opt_cursor_ = 0;
      moved = true;
    }
    const TMenuPad pad{InputForPlayer(0)};
    const int32_t own = room.OwnSlot();
    const int32_t enter_row = opt_last_ + 2;
    if (pad.Dir(TPadDir::kUp) || pad.Dir(TPadDir::kDown)) {
      MoveCursor(pad.Dir(TPadDir::kUp) ? -1 : 1);
      moved = true;
      Effect();
    } else if (pad.Pressed(kButton2)) {
      opt_cursor_ = enter_row;
      moved = true;
      Effect();
    }
    // Button 3 confirms as ENTER from any row, and it blocks both the mouse hover and the row
    // edits of this frame.
    const bool leave = pad.Pressed(kButton3);
    if (!leave) {
      // Each row the mouse is over moves the cursor, so the last such row wins. Hovering does not
      // set moved, so the help line keeps its text.
      for (int32_t i = 0; i < RowCount(); ++i) {
        if (IsMouseInRect(i, own, true)) {
          opt_cursor_ = i;
          Effect();
        }
      }
    }
    const bool click = services_.Input != nullptr && services_.Input->Mouse(own).LeftClick != 0;
    // Button 1 or a left click acts only on DEFAULT or ENTER; on an editable row only left and
    // right change anything.
    const bool act = leave || ((opt_cursor_ > opt_last_) && (pad.Pressed(kButton1) || click));
    if (opt_cursor_ <= opt_last_ && !leave) {
      // Right repeat, or the click test with its third argument true, raises the value by one
      // step; left, or the test with false, lowers it.
      if (pad.Repeat(TPadDir::kRight) || IsRectClicked(opt_cursor_, own, true, true)) {
        EditRow(1);
      } else if (pad.Repeat(TPadDir::kLeft) || IsRectClicked(opt_cursor_, own, false, true)) {
        EditRow(-1);
      }
    } else if (act && opt_cursor_ == opt_last_ + 1 && !leave) {
      Defaults();
    } else if (act) {
      // Leaving: in a room the network page waits until every member is ready, so nobody
      // leaves with rules the others do not have.
      if (opt_page_ == kNetPage && online) {
        // Only the host reaches this point in a room; WriteHost turns it into decided_ once every
        // member reports ready.
        ready_ = 1;
      } else {
        decided_ = 1;
      }
      Effect();
    }
    // Editable rows show their own help, which may be null, and ENTER shows kHelpEnter. DEFAULT
    // shows the sound-default help only on the edition with records' game page; elsewhere null
    // keeps the line as it was.
    if (moved && opt_cursor_ >= 0) {
      SetHelp(opt_cursor_ <= opt_last_
                  ? RowAt(opt_cursor_).Help
                  : (opt_cursor_ == enter_row
                         ? kHelpEnter
                         : (NoRecordMode == 0 && opt_page_ == kGamePage ? kHelpSoundDefault
                                                                        : nullptr)));
    }
  }
  // The host writes its record every frame, also after it has decided, so guests keep seeing its
  // final state.
  if (online && room.Host()) {
    WriteHost();
  }
  CountDown();
}

void TQXOptionScene::WriteHost() {
  TSyncRecord rec = OwnSyncRecord(*glb_, scOption, 0);
  rec[kRecReady] = ready_;
  // A cursor of -1, meaning nothing chosen yet, is sent as row 0.
  rec[kRecCursor] = static_cast<uint8_t>(std::max(opt_cursor_, 0));
  for (size_t i = 0; i < kNetFields.size(); ++i) {
    // One byte per value is enough, since the largest range is 0..16.
    rec[kRecValues + i] = static_cast<uint8_t>(ReadOptionField(Data().Opt(), kNetFields[i]));
  }
  rec[kSyncSceneByte] = scOption;
  // Member slots 1 and up are counted only if they are in the room; a member whose record still
  // names another scene counts as not ready.
  bool all_ready = ready_ != 0;
  for (int32_t m = 1; m < kMembers; ++m) {
    const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scOption, m);
    if (Room().IsMember(m)) {
      all_ready = all_ready && r[kSyncSceneByte] == scOption && r[kRecReady] == 1;
    }
  }
  if (all_ready && decided_ == 0) {
    decided_ = 1;
  }
}

// The guest reads the host's record from slot 0 and fills its own record, which carries its ready
// byte back.
void TQXOptionScene::ApplyHost() {
  const TConstSyncRecord host = ReceivedSyncRecord(*glb_, scOption, 0);
  TSyncRecord own = OwnSyncRecord(*glb_, scOption, 0);
  own[kSyncSceneByte] = scOption;
  own[kRecReady] = ready_;  // the guest's ready byte goes back to the host
  const uint8_t scene = host[kSyncSceneByte];
  if (scene == scModeSelect) {
    // The host left once we said ready; before that it is a late record of the mode select.
    if (ready_ != 0) {
      if (decided_ == 0) {
        Effect();
      }
      FollowHost(kGuestFollowWait);
    }
    return;
  }
  // A record from another scene, one whose ready byte is not a flag, or one with a cursor past the
  // last item is ignored.
  if (scene != scOption || !IsFlagByte(host[kRecReady]) || host[kRecCursor] >= RowCount()) {
    return;
  }
  // The host's values are taken only when every one of them is in its range.
  TQXOptionRec rec = Data().Opt();
  // The values go into a copy first, so a rejected record leaves the scene data untouched; a
  // non-zero result from ClampOptionRec discards the whole record.
  for (size_t i = 0; i < kNetFields.size(); ++i) {
    WriteOptionField(rec, kNetFields[i], host[kRecValues + i]);
  }
  if (ClampOptionRec(rec) != 0) {
    return;
  }
  Data().Opt() = rec;
  opt_cursor_ = host[kRecCursor];
  // The host's ready byte is taken over and echoed back in the same frame, which lets WriteHost
  // see every guest ready.
  ready_ = host[kRecReady];
  own[kRecReady] = ready_;
}

// On the game page of the edition without records, DEFAULT and ENTER drop one extra row: with
// opt_last_ 8, DEFAULT sits at 40 + 16 * 10 = 200 and ENTER at 216.
int32_t TQXOptionScene::RowY(int32_t i) const {
  const bool gap = NoRecordMode == 1 && opt_page_ == kGamePage && i > opt_last_;
  return kRowsTopY + kRowStep * (i + (gap ? 1 : 0));
}

void TQXOptionScene::Draw() {
  TBaseScene::Draw();
  if (!Linked() || opt_cursor_ < 0) {
    return;
  }
  const bool english = glb_->IsEnglish();
  DrawBand(kMenuLayer, glb_->Net.ConnectionChoice.load());
  DrawMenuLine(Sjis(english ? "ＧＡＭＥ＿ＯＰＴＩＯＮＳ" : "げーむおぷしょん＿めにゅー"),
               kHeadingRow, kMenuTextLayer, 0, true, 0);
  for (int32_t i = 0; i < RowCount(); ++i) {
    const int32_t y = RowY(i);
    // The click rects are set even without a painter, so the mouse still works when nothing is
    // drawn.
    SetClickRect(i, kLabelX, y, 64, 8);
    if (services_.Painter == nullptr) {
      continue;
    }
    // The cursor's row is drawn in variant 0 and the others in variant 1.
    const int32_t variant = i == opt_cursor_ ? 0 : 1;
    const char* label = nullptr;
    if (i <= opt_last_) {
      label = english ? RowAt(i).LabelEnglish : RowAt(i).LabelJapanese;
    } else if (i == opt_last_ + 1) {
      label = english ? "ＤＥＦＡＵＬＴ" : "でふぉると";
    } else {
      label = english ? "ＥＮＴＥＲ" : "けってい";
    }
    services_.Painter->DrawText(kLabelX, y, kMenuTextLayer, Sjis(label), variant);
    if (i <= opt_last_) {
      DrawValue(RowAt(i), y, RowDisabled(i), english);
    }
  }
  if (services_.Roster != nullptr) {
    const sheet::Place& arrow = sheet::kCursorArrow;
    // The arrow is drawn at the cursor row's y, which takes the DEFAULT and ENTER gap into
    // account.
    services_.Roster->DrawItem(arrow.X, arrow.Y, arrow.W, arrow.H, kArrowX, RowY(opt_cursor_),
                               kMenuTextLayer, false);
  }
  help_line_.DrawCaption();
}

void TQXOptionScene::DrawValue(const TOptionRow& r, int32_t y, bool disabled, bool english) {
  TMenuPainter& paint = *services_.Painter;
  const int32_t v = Value(r);
  // Game time goes through the minutes table, clamped to 0..16; attack time is v * 5, so 12
  // becomes "1:00". A value of 0 draws the no-limit text.
  if (r.Time) {
    const bool game_time = r.Offset == offsetof(TQXOptionRec, GameTime);
    const int32_t seconds = game_time
                                ? kGameTimeMinutes[static_cast<size_t>(std::clamp(v, 0, 16))] * 60
                                : v * kSecondsPerBallTime;
    const char* no_limit =
        english ? (NoRecordMode == 1 ? "ＮＯ＿ＬＩＭＩＴ" : "ＮＯ＿ＴＩＭＥ＿ＬＩＭＩＴ")
                : "むせいげん";
    paint.DrawText(kValueX, y, kMenuTextLayer, v == 0 ? Sjis(no_limit) : TimeText(seconds), 0);
    return;
  }
  // Rows without words, the sound rows, are drawn as plain numbers.
  if (r.Words == nullptr) {
    paint.DrawNumber(kValueX, y, kMenuTextLayer, v, 0);
    return;
  }
  int32_t x = kValueX;
  // All five words are drawn side by side, with the current one highlighted unless the row is
  // disabled. x advances by the word's width plus 16, so a 3-character word moves it by 40.
  for (int32_t w = 0; w < kGrades; ++w) {
    const std::string word = Sjis(r.Words[(english ? 0 : kGrades) + w]);
    paint.DrawText(x, y, kMenuTextLayer, word, (w == v && !disabled) ? 0 : 1);
    x += SjisCharCount(word) * kCharPixels + 16;
  }
}

}  // namespace qx

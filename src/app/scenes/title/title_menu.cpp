/*
 * Runs the title's choice line: each step advances the blink, lets the pad or mouse move the
 * choice, and sets decided_ on a confirm. ConfirmTitleMenu then turns the choice into the
 * connection and the next scene. Three builds share the code, picked at compile time: the regional
 * edition offers the computer's level and goes straight to the position select, the no-record
 * build shows no choice, and the others pick one of three connections. The choice is held in
 * TitleCursor of option record 0.
 */
#include "app/scenes/title/title_menu.h"

#include "app/net/session_event.h"
#include "app/scene/scene_input.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kBlinkFrames = 60;  // the title's blink cycle
constexpr int32_t kArrowFrames = 30;  // arrows show in the first half of it
constexpr int32_t kLineY = 129;       // the choice line
constexpr int32_t kCreditRow = 28;
constexpr int32_t kCreditDy = 1;
constexpr int32_t kOn = 3;   // colour variant of a lit text
constexpr int32_t kOff = 2;  // and of an unlit one
constexpr uint8_t kLastConnection = 2;
constexpr int32_t kButton1 = 0;
constexpr int32_t kButton3 = 2;
// Click rectangles of the connection line.
constexpr int32_t kRectLine = 0;
constexpr int32_t kRectLeft = 1;
constexpr int32_t kRectRight = 2;

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

}  // namespace

TSceneData& TTitleMenuScene::Data() const {
  return *all_ob_tx_->Env.SceneData;
}

TQXOptionRec& TTitleMenuScene::TitleOptions() const {
  // Option record 0 holds the title's cursor and the computer level.
  return Data().Options[0];
}

void TTitleMenuScene::CursorSound() {
  if (services_.Sound != nullptr) {
    services_.Sound->RequestSSE(0);
  }
}

void TTitleMenuScene::StepTitleMenu(TDIVEK* pad) {
  // cursor_ wraps at 60, so 59 is followed by 0.
  cursor_ = cursor_ + 1 >= kBlinkFrames ? 0 : cursor_ + 1;
  StepChoice(pad);
  // A confirm only sets decided_ here.
  if (ConfirmPressed(pad)) {
    decided_ = 1;
  }
}

void TTitleMenuScene::StepChoice(TDIVEK* pad) {
  TQXOptionRec& opt = TitleOptions();
  const auto dir = [pad](TPadDir d) { return pad != nullptr && pad->DirPressed(d); };
  // Editions are compile-time constants, so only one branch is built.
  if constexpr (RegionalEdition == 1) {
    // The regional edition has a single line, so the cursor is held at 0.
    opt.TitleCursor = 0;
    if (dir(TPadDir::kLeft) || dir(TPadDir::kRight)) {
      // Only the two offered levels toggle; a level set elsewhere stays until changed there.
      if (opt.ComLevel == kLevelEasy || opt.ComLevel == kLevelNormal) {
        opt.ComLevel = opt.ComLevel == kLevelEasy ? kLevelNormal : kLevelEasy;
      }
      CursorSound();
    }
  } else if constexpr (NoRecordMode == 1) {
    opt.TitleCursor = 0;
  } else {
    // A cursor from a damaged file starts the wrap from offline.
    const uint8_t at = opt.TitleCursor <= kLastConnection ? opt.TitleCursor : 0;
    if (dir(TPadDir::kLeft) || IsRectClicked(kRectLeft, 0, false, false)) {
      // Example: left from 0 goes to 2 and right from 2 goes to 0, so the three choices wrap.
      opt.TitleCursor = at == 0 ? kLastConnection : static_cast<uint8_t>(at - 1);
      CursorSound();
    } else if (dir(TPadDir::kRight) || IsRectClicked(kRectRight, 0, false, false)) {
      opt.TitleCursor = at >= kLastConnection ? 0 : static_cast<uint8_t>(at + 1);
      CursorSound();
    }
  }
}

bool TTitleMenuScene::ConfirmPressed(TDIVEK* pad) {
  const auto pressed = [pad](int32_t b) { return pad != nullptr && pad->ButtonPressed(b); };
  const bool buttons = pressed(kButton1) || pressed(kButton3);
  const TQXOptionRec& opt = TitleOptions();
  // Cursor 0 confirms on a press; any other choice needs a login name first.
  if (opt.TitleCursor == 0) {
    if constexpr (RegionalEdition == 1) {
      return buttons;
    } else if constexpr (NoRecordMode == 1) {
      // A left click anywhere by whoever plays slot 0.
      const uint32_t member = glb_->Room.SlotToMember[0];
      return buttons || (services_.Input != nullptr && member < kMembers &&
                         services_.Input->Mouse(static_cast<int32_t>(member)).LeftClick != 0);
    } else {
      return buttons || IsRectClicked(kRectLine, 0, false, false);
    }
  }
  // With the name set, a nonzero cursor confirms at once, without waiting for a press.
  if (glb_->Net.NameSet.load() != 0) {
    return true;
  }
  if (buttons || IsRectClicked(kRectLine, 0, false, false)) {
    PostSessionEvent(glb_->Net.RsvEv,
                     TReservedEvent::kLoginNameDlg);  // the name page first; its end confirms
  }
  return false;
}

void TTitleMenuScene::TakeConnectionChoice() {
  const uint8_t at = TitleOptions().TitleCursor;
  // A cursor above 2 falls back to ckOffline.
  glb_->Net.ConnectionChoice = at <= kLastConnection ? at : uint8_t{ckOffline};
}

void TTitleMenuScene::ConfirmTitleMenu() {
  TSceneData& data = Data();
  TQXOptionRec& opt = TitleOptions();
  TakeConnectionChoice();
  if constexpr (RegionalEdition == 1) {
    // The regional edition skips the mode select, fixes teams 0 and 1, and goes to the position
    // select.
    next_scene_no_ = scPosSelect;
    opt.TitleCursor = 0;
    if (services_.Sound != nullptr) {
      services_.Sound->StopAll();
    }
    data.Settings.Team[0] = 0;
    data.Settings.Team[1] = 1;
    // The fixed-order build offers a match of two human players instead of the tournament.
    data.Settings.Mode = FixedOrderMode == 1 ? mmOneToOne : mmTournament;
    data.Settings.Control = FixedOrderMode == 1 ? mcBothHuman : mcSide1Cpu;
  } else if constexpr (NoRecordMode == 1) {
    opt.TitleCursor = 0;
    next_scene_no_ = scModeSelect;
  } else if (glb_->Net.ConnectionChoice.load() == ckOffline) {
    all_ob_tx_->SelectRosters(true);
    data.SelectSide(0);
    next_scene_no_ = scModeSelect;
  } else {
    next_scene_no_ = scLogin;
  }
}

void TTitleMenuScene::DrawCredit(int32_t layer) {
  DrawMenuLine(Sjis("（Ｃ）＿ＱＸ＿ＰＲＯＪＥＣＴ"), kCreditRow, layer, kCreditDy, false, kOn);
}

void TTitleMenuScene::DrawTitleMenu(int32_t layer) {
  // Arrows show for counts 0..29 of the 60-frame blink.
  const bool arrows = cursor_ % kBlinkFrames < kArrowFrames;
  if constexpr (RegionalEdition == 1) {
    DrawLevelLine(layer, arrows);
  } else if constexpr (NoRecordMode == 0) {
    DrawConnectionLine(layer, arrows);
  } else {
    (void)arrows;
  }
}

void TTitleMenuScene::DrawLevelLine(int32_t layer, bool arrows) {
  TMenuPainter* paint = services_.Painter;
  if (paint == nullptr) {
    return;
  }
  const bool easy = TitleOptions().ComLevel == kLevelEasy;
  const bool english = glb_->IsEnglish();
  struct TLine {
    const char* Label;
    int32_t LabelX;
    const char* Easy;
    const char* Normal;
    int32_t LeftX;
    int32_t RightX;
  };
  // Each language has its own label and arrow positions around the value drawn at x 256.
  static const TLine kEnglish{"ＳＫＩＬＬ：", 208, "＿ＥＡＳＹ", "ＮＯＲＭＡＬ", 192, 312};
  static const TLine kJapanese{"なんいど：", 216, "やさしい", "ふつう＿", 200, 296};
  const TLine& l = english ? kEnglish : kJapanese;
  paint->DrawText(l.LabelX, kLineY, layer, Sjis(l.Label), kOn);
  paint->DrawText(256, kLineY, layer, Sjis(easy ? l.Easy : l.Normal), kOn);
  if (arrows) {
    paint->DrawText(l.LeftX, kLineY, layer, Sjis("←"), kOn);
    paint->DrawText(l.RightX, kLineY, layer, Sjis("→"), kOn);
  }
}

void TTitleMenuScene::DrawConnectionLine(int32_t layer, bool arrows) {
  // The rectangles are set on every draw, before the hover checks below use them.
  SetClickRectCells(kRectLine, 216, kLineY, 10, 2);
  SetClickRectCells(kRectLeft, 200, kLineY, 1, 2);
  SetClickRectCells(kRectRight, 304, kLineY, 1, 2);
  // A negative mouse X counts as no mouse, so no hover sound plays.
  const bool mouse_active = services_.Input != nullptr && services_.Input->Mouse(0).X >= 0;
  for (int32_t rect = kRectLine; rect <= kRectRight; ++rect) {
    if (mouse_active && IsMouseInRect(rect, 0, true)) {
      CursorSound();
    }
  }
  TMenuPainter* paint = services_.Painter;
  if (paint == nullptr) {
    return;
  }
  static const char* const kChoice[3] = {"おふらいん", "＿ろびー＿", "だいれくと"};
  const uint8_t at = TitleOptions().TitleCursor;
  // The connection line lights only while hovered, unlike the level line, which is always lit.
  const int32_t v = IsMouseInRect(kRectLine, 0, false) ? kOn : kOff;
  paint->DrawText(216, kLineY, layer, Sjis("せつぞく："), v);
  // An out-of-range cursor shows choice 0 rather than indexing past the three.
  paint->DrawText(256, kLineY, layer, Sjis(kChoice[at <= kLastConnection ? at : 0]), v);
  const int32_t x[2] = {200, 304};
  const char* const arrow[2] = {"←", "→"};
  for (int32_t a = 0; a < 2; ++a) {
    // A hovered arrow is lit every frame; an unhovered one is drawn unlit only in the blink's
    // first half.
    if (IsMouseInRect(kRectLeft + a, 0, false)) {
      paint->DrawText(x[a], kLineY, layer, Sjis(arrow[a]), kOn);
    } else if (arrows) {
      paint->DrawText(x[a], kLineY, layer, Sjis(arrow[a]), kOff);
    }
  }
}

}  // namespace qx

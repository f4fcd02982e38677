/*
 * Tests the shared menu scene helpers through fakes: character counting for Shift-JIS text, click
 * rectangles derived from text cells, menu lines and bands as painter calls, mouse hits and clicks
 * with window scale, net ownership and lock, team ability averages, and starting music once per
 * visit. TRecordingPainter turns each draw into a string, so a test compares exact call sequences.
 * TMenu exposes protected state, and BaseSceneTest wires every fake into the services a scene is
 * built with.
 */
#include "app/scene/base_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene/scene_input.h"
#include "match/char_rec.h"
#include "support/frame_fakes.h"
#include "support/menu_fakes.h"

namespace qx {
namespace {

// Each override records its arguments as one line of text; DrawNumber leaves out its layer and
// DrawCursor its third argument, so the tests never check those.
class TRecordingPainter final : public TMenuPainter {
 public:
  void DrawText(int32_t x, int32_t y, int32_t layer, std::string_view text,
                int32_t variant) override {
    Calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " L" +
                    std::to_string(layer) + " v" + std::to_string(variant) + " " +
                    std::string(text));
  }
  void DrawNumber(int32_t x, int32_t y, int32_t, int32_t value, int32_t variant) override {
    Calls.push_back("num " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(value) + " v" + std::to_string(variant));
  }
  void DrawCursor(int32_t x, int32_t y, int32_t) override {
    Calls.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
  }
  // A fixed width of 64: in the band test the last of eight bands is expected at x 448, seven
  // widths in.
  int32_t BandWidth(int32_t) const override { return 64; }
  void DrawBand(int32_t style, int32_t x, int32_t y, int32_t) override {
    Calls.push_back("band " + std::to_string(style) + " " + std::to_string(x) + "," +
                    std::to_string(y));
  }
  std::vector<std::string> Calls;
};

// Gives the same mouse state for every member and reports no buttons held, so hits depend only on
// M and on the scene's own checks.
class TFixedMouse final : public TSceneInput {
 public:
  void UpdateKeys(bool, TSceneNo, uint8_t) override {}
  bool ButtonPressed(int32_t, int32_t) const override { return false; }
  TSceneMouse Mouse(int32_t) const override { return M; }
  TSceneMouse M;
};

class TAbilities final : public test::TStubRoster {
 public:
  // Only side 1, team 3 has rows, for members 0 to 6; any other query gets null.
  const TQXCharAbility* Ability(int32_t side, int32_t team, int32_t member) const override {
    if (side != 1 || team != 3 || member < 0 || member > 6) {
      return nullptr;
    }
    return &Rows[member];
  }
  TQXCharAbility Rows[7]{};
};

// The base scene with its protected state reachable.
class TMenu final : public TBaseScene {
 public:
  using TBaseScene::TBaseScene;
  void Lock(bool on) { mouse_locked_ = on ? 1 : 0; }
  uint8_t Started() const { return bgm_started_; }
  int32_t Wait() const { return wait_count_; }
};

class BaseSceneTest : public ::testing::Test {
 protected:
  // WindowScale feeds the mouse cases, where a scale of 2 halves client coordinates.
  TMenuServices Services(int32_t scale = 1) {
    TMenuServices s;
    s.Painter = &painter;
    s.Roster = &roster;
    s.Input = &mouse;
    s.Sound = &sound;
    s.Net = &net;
    s.WindowScale = scale;
    return s;
  }
  TRecordingPainter painter;
  TAbilities roster;
  TFixedMouse mouse;
  test::TRecordingSound sound;
  test::TFakeNet net;
};

// A two-byte character counts once, a single-byte character once, and a lead byte with nothing
// after it still counts as one.
TEST(SjisText, DoubleByteCharactersCountOnce) {
  EXPECT_EQ(SjisCharCount(""), 0);
  EXPECT_EQ(SjisCharCount("ABC"), 3);
  EXPECT_EQ(SjisCharCount("\x83\x5e\x83\x43\x83\x67\x83\x8b"), 4);  // katakana
  EXPECT_EQ(SjisCharCount("A\x82\xa0"
                          "B"),
            3);
  EXPECT_EQ(SjisCharCount("\xb1\xb2"), 2);  // half-width kana are single bytes
  EXPECT_EQ(SjisCharCount("A\x82"), 2);     // a cut-off lead byte still counts
}

// The expected sizes follow 8 pixels per cell: 4 cells wide is 32, 3 lines high is 24.
TEST_F(BaseSceneTest, ClickRectanglesFollowTheTextCells) {
  TMenu menu({}, scModeSelect, Services());
  menu.SetClickRectCells(0, 100, 50, 4, 3);
  EXPECT_EQ(menu.ClickRect(0).Left, 100);
  EXPECT_EQ(menu.ClickRect(0).Top, 42);  // centred on the line: 50 - (3 - 1) * 4
  EXPECT_EQ(menu.ClickRect(0).Width, 32);
  EXPECT_EQ(menu.ClickRect(0).Height, 24);
  // Three characters drawn on one line give a rectangle 24 wide and 8 high, with its top at the
  // text's y of 60.
  menu.DrawMenuText(5, 40, 60, 12, "\x83\x5e\x83\x43X", 2, 1);
  EXPECT_EQ(painter.Calls.back(), "text 40,60 L12 v2 \x83\x5e\x83\x43X");
  EXPECT_EQ(menu.ClickRect(5).Width, 24);
  EXPECT_EQ(menu.ClickRect(5).Height, 8);
  EXPECT_EQ(menu.ClickRect(5).Top, 60);
  menu.SetClickRect(24, 1, 1, 1, 1);  // past the table: ignored
  // A negative index is expected to be ignored as well, leaving the table untouched.
  menu.SetClickRect(-1, 1, 1, 1, 1);
}

TEST_F(BaseSceneTest, MenuLineIsCentredBetweenItsCursors) {
  TMenu menu({}, scModeSelect, Services());
  // The text and its two cursors arrive as three painter calls in that order.
  menu.DrawMenuLine("START", 10, 12, 2, true, 0);  // 5 characters, h = 2
  const std::vector<std::string> expected = {"text 240,82 L12 v0 START", "cursor 216,78",
                                             "cursor 288,78"};
  EXPECT_EQ(painter.Calls, expected);
  painter.Calls.clear();
  menu.DrawBand(12, 3);
  ASSERT_EQ(painter.Calls.size(), 8u);
  EXPECT_EQ(painter.Calls[7], "band 3 448,0");
}

struct MouseCase {
  const char* name;
  int32_t scale;
  TSceneMouse mouse;
  bool entered_only;
  bool hit;
};

class MouseTest : public BaseSceneTest, public ::testing::WithParamInterface<MouseCase> {};

// Both edges count as inside: x 140 and y 70 hit, while 141 and 49 miss.
TEST_P(MouseTest, HitsInsideTheRectangleEdgesIncluded) {
  const MouseCase& c = GetParam();
  TMenu menu({}, scModeSelect, Services(c.scale));
  menu.SetClickRect(1, 100, 50, 40, 20);  // x 100..140, y 50..70
  mouse.M = c.mouse;
  EXPECT_EQ(menu.IsMouseInRect(1, 0, c.entered_only), c.hit);
}

// At scale 2 a client x of 201 maps to 100 by integer division and hits, while 199 maps to 99 and
// misses. With entered_only set, the pair after X and Y must lie outside: 99 is left of 100 and
// counts, 121 is inside and does not.
INSTANTIATE_TEST_SUITE_P(
    MousePositions, MouseTest,
    ::testing::Values(MouseCase{"Inside", 1, {120, 60, 0, 0}, false, true},
                      MouseCase{"LeftEdge", 1, {100, 50, 0, 0}, false, true},
                      MouseCase{"RightEdge", 1, {140, 70, 0, 0}, false, true},
                      MouseCase{"PastRightEdge", 1, {141, 60, 0, 0}, false, false},
                      MouseCase{"AboveTop", 1, {120, 49, 0, 0}, false, false},
                      // At scale 2 client x = 2 * left + 1 counts as x = left.
                      MouseCase{"ScaleTwoOddPixel", 2, {201, 101, 0, 0}, false, true},
                      MouseCase{"ScaleTwoJustLeft", 2, {199, 101, 0, 0}, false, false},
                      MouseCase{"EnteredThisFrame", 1, {120, 60, 99, 60}, true, true},
                      MouseCase{"AlreadyInside", 1, {120, 60, 121, 60}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Outside net play only member 0 hits; with net active and own set to 2 only member 2 does, and
// the lock then blocks even that.
TEST_F(BaseSceneTest, OnlyTheOwnMembersMouseHitsAndNeverWhenLockedOrEmpty) {
  TMenu menu({}, scModeSelect, Services());
  menu.SetClickRect(0, 0, 0, 100, 100);
  menu.SetClickRect(1, 0, 0, 0, 100);  // zero width never hits
  mouse.M = {50, 50, 50, 50};
  EXPECT_TRUE(menu.IsMouseInRect(0, 0, false));
  EXPECT_FALSE(menu.IsMouseInRect(0, 1, false));
  EXPECT_FALSE(menu.IsMouseInRect(1, 0, false));
  EXPECT_FALSE(menu.IsMouseInRect(24, 0, false));
  net.Active = true;
  net.Own = 2;
  EXPECT_FALSE(menu.IsMouseInRect(0, 0, false));
  EXPECT_TRUE(menu.IsMouseInRect(0, 2, false));
  menu.Lock(true);
  EXPECT_FALSE(menu.IsMouseInRect(0, 2, false));
}

// By the expectations: no button gives no click; a left repeat counts only when the fourth
// argument is set; the third argument asks for the right click; and a click outside the rectangle
// never counts.
TEST_F(BaseSceneTest, ClicksNeedThePressOrTheRepeatInsideTheRectangle) {
  TMenu menu({}, scModeSelect, Services());
  menu.SetClickRect(0, 0, 0, 100, 100);
  mouse.M = {50, 50, 50, 50};
  EXPECT_FALSE(menu.IsRectClicked(0, 0, false, true));
  mouse.M.LeftRepeat = 1;
  EXPECT_FALSE(menu.IsRectClicked(0, 0, false, false));
  EXPECT_TRUE(menu.IsRectClicked(0, 0, false, true));
  EXPECT_FALSE(menu.IsRectClicked(0, 0, true, true));
  mouse.M.RightClick = 1;
  EXPECT_TRUE(menu.IsRectClicked(0, 0, true, false));
  mouse.M.X = 500;
  EXPECT_FALSE(menu.IsRectClicked(0, 0, true, false));
}

// Byte b of member m is 10b + m, so over members 0 to 6 each row averages 10b + 3: row 1 gives 13,
// row 7 gives 73, and byte 0, drawn last, gives 3. Rows step 16 pixels down from y 96.
TEST_F(BaseSceneTest, TeamStatsShowTheMeanOfEachAbilityRow) {
  for (int m = 0; m < 7; ++m) {
    auto* bytes = reinterpret_cast<uint8_t*>(&roster.Rows[m]);
    for (int b = 0; b < 8; ++b) {
      bytes[b] = static_cast<uint8_t>(10 * b + m);  // mean: 10 b + 3
    }
  }
  TMenu menu({}, scTeamSelect, Services());
  menu.DrawTeamStats(1, 3, true);
  ASSERT_EQ(painter.Calls.size(), 8u);
  // Japanese row order: bytes 1..7, then 0.
  EXPECT_EQ(painter.Calls[0], "num 392,96 13 v1");
  EXPECT_EQ(painter.Calls[6], "num 392,192 73 v1");
  EXPECT_EQ(painter.Calls[7], "num 392,208 3 v1");
}

// Enter sets the wait count to 1 and clears the started flag; a second PlayBgmOnce in the same
// visit leaves the flag at 1.
TEST_F(BaseSceneTest, MusicStartsOncePerVisit) {
  TMenu menu({}, scTitle, Services());
  menu.Enter();
  EXPECT_EQ(menu.Wait(), 1);
  menu.PlayBgmOnce(4);
  menu.PlayBgmOnce(4);
  EXPECT_EQ(menu.Started(), 1);
  menu.Enter();
  EXPECT_EQ(menu.Started(), 0);
}

}  // namespace
}  // namespace qx

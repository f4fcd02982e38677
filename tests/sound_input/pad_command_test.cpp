// Direction repeat, the double-tap detector and the jump combination.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"

namespace qx {
namespace {

// Direction bits of a key word; the cases below OR them with button bits to build one word per
// frame.
constexpr TKeyWord U = kKeyUp, D = kKeyDown, L = kKeyLeft, R = kKeyRight;
// B4 is bit 0x0008, the fourth button, which the jump cases treat apart from the pair of buttons 1
// and 2.
constexpr TKeyWord B1 = 0x0001, B2 = 0x0002, B4 = 0x0008;

// One repeat scenario: delay and interval go to SetRepeat, and each entry of words is handed in as
// one frame.
struct RepeatCase {
  const char* name;
  int delay;
  int interval;
  std::vector<TKeyWord> words;  // one per frame
  std::vector<int> fires;       // 1-based frames where DirRepeat(Right) holds
};
// Lets gtest print a failing parameter by its case name instead of a byte dump.
void PrintTo(const RepeatCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectionRepeat : public ::testing::TestWithParam<RepeatCase> {};

// Each frame hands in its word first and then asks DirRepeat, so the answer always concerns the
// frame just fed; in "default" the press fires on frame 1, the delay frame on 60, then 66, 72 and
// 78 every 6 frames.
TEST_P(DirectionRepeat, FiresOnPressThenAfterDelayEveryInterval) {
  const RepeatCase& c = GetParam();
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false);
  pad.SetRepeat(c.delay, c.interval);
  std::vector<int> fires;
  for (size_t i = 0; i < c.words.size(); ++i) {
    pad.HandIn(c.words[i]);
    if (pad.DirRepeat(TPadDir::kRight)) {
      fires.push_back(static_cast<int>(i) + 1);
    }
  }
  EXPECT_EQ(fires, c.fires);
}

// Expands run-length pairs into per-frame words, e.g. {{R, 2}, {0, 1}} gives R, R, 0.
std::vector<TKeyWord> Frames(std::initializer_list<std::pair<TKeyWord, int>> runs) {
  std::vector<TKeyWord> words;
  for (const auto& [w, n] : runs) {
    words.insert(words.end(), n, w);
  }
  return words;
}

// In "release_restarts" the release on frame 12 makes frame 13 a new press, so the delay counts
// from 13 and fires at 22; "clamped_to_255" shows a delay of 300 acting as 255.
INSTANTIATE_TEST_SUITE_P(
    Pad, DirectionRepeat,
    ::testing::Values(
        RepeatCase{"default", 60, 6, Frames({{R, 80}}), {1, 60, 66, 72, 78}},
        RepeatCase{"short", 10, 3, Frames({{R, 20}}), {1, 10, 13, 16, 19}},
        RepeatCase{"release_restarts", 10, 3, Frames({{R, 11}, {0, 1}, {R, 11}}), {1, 10, 13, 22}},
        // A direction change re-presses the held direction; the counter keeps running.
        RepeatCase{
            "diagonal_keeps_count", 10, 3, Frames({{R, 5}, {R | U, 1}, {R, 6}}), {1, 6, 7, 10}},
        RepeatCase{"other_direction_only", 10, 3, Frames({{L, 30}}), {}},
        RepeatCase{
            "zero_delay_never_fires_when_released", 0, 3, Frames({{0, 5}, {R, 1}, {0, 3}}), {6}},
        RepeatCase{"clamped_to_255", 300, 1, Frames({{R, 258}}), {1, 255, 256, 257, 258}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without SetRepeat the pad runs with the delay its constructor sets; the 59 held frames before
// the clear bring none of that forward.
TEST(DirectionRepeatClear, ClearedHistoryRestartsTheRepeatCount) {
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false);
  for (int i = 0; i < 59; ++i) {
    pad.HandIn(R);
  }
  // After the clear the still-held Right counts as a fresh press, so it fires on frame 1 and next
  // only on frame 60.
  pad.ClearHistory();
  std::vector<int> fires;
  for (int i = 1; i <= 61; ++i) {
    pad.HandIn(R);
    if (pad.DirRepeat(TPadDir::kRight)) {
      fires.push_back(i);
    }
  }
  EXPECT_EQ(fires, (std::vector<int>{1, 60}));
}

// One double-tap scenario; window goes to the pad's constructor and bounds how far apart the two
// taps may be.
struct TapCase {
  const char* name;
  int window;
  std::vector<TKeyWord> words;
  int code;  // CommandCode after the last word
};
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.name;
}

class DoubleTap : public ::testing::TestWithParam<TapCase> {};

// CommandCode and DetectCommand must both give the code: 1 to 4 for up, down, left and right in
// the cases below, or 0 when no tap pattern is found.
TEST_P(DoubleTap, RecognisesTapReleaseTap) {
  const TapCase& c = GetParam();
  THeadlessInputDevice device;
  TDIVEK pad(device, 0, false, c.window);
  for (const TKeyWord w : c.words) {
    pad.HandIn(w);
  }
  EXPECT_EQ(pad.CommandCode(), c.code);
  EXPECT_EQ(pad.DetectCommand(), c.code);
}

// With window 8, one tap then seven gap frames still counts and eight do not; likewise a second
// press held for 8 frames still reports, while 9 frames do not.
INSTANTIATE_TEST_SUITE_P(
    Pad, DoubleTap,
    ::testing::Values(TapCase{"right", 8, {R, 0, R, R}, 4}, TapCase{"left", 8, {L, 0, L, L}, 3},
                      TapCase{"up", 8, {U, 0, U, U}, 1}, TapCase{"down", 8, {D, 0, D, D}, 2},
                      // The current frame is not scanned: the second press shows one frame later.
                      TapCase{"on_second_press", 8, {R, 0, R}, 0},
                      TapCase{"diagonal_between", 8, {R, U | R, R, R}, 0},
                      TapCase{"other_direction_between", 8, {R, 0, L, R, R}, 0},
                      TapCase{"diagonal_is_not_a_tap", 8, {U | R, 0, U | R, U | R}, 0},
                      TapCase{"long_runs", 8, {L, L, L, 0, 0, 0, L, L}, 3},
                      TapCase{"buttons_ignored", 8, {R | B1, B2, R, R | B1}, 4},
                      TapCase{"seven_gap_frames_inside", 8, Frames({{R, 1}, {0, 7}, {R, 2}}), 4},
                      TapCase{"eight_gap_frames_outside", 8, Frames({{R, 1}, {0, 8}, {R, 2}}), 0},
                      TapCase{"held_while_first_tap_in_window", 8, Frames({{R, 1}, {0, 1}, {R, 8}}),
                              4},
                      TapCase{"held_past_window", 8, Frames({{R, 1}, {0, 1}, {R, 9}}), 0},
                      TapCase{"bare_pad_never", 0, {R, 0, R, R}, 0},
                      TapCase{"window_2", 2, {R, 0, R, R}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// One jump scenario; before and now are the last two words the pad sees, either handed in directly
// or taken from a feeder pad.
struct JumpCase {
  const char* name;
  int device;     // device index of the pad on this machine
  bool lockStep;  // words arrive from a lock-step record
  TKeyWord before;
  TKeyWord now;
  bool jump;
};
void PrintTo(const JumpCase& c, std::ostream* os) {
  *os << c.name;
}

class JumpCombination : public ::testing::TestWithParam<JumpCase> {};

// Four joysticks are attached so that SetDeviceIndex accepts the joystick indices the cases name.
TEST_P(JumpCombination, ButtonsOneAndTwoOrButtonFour) {
  const JumpCase& c = GetParam();
  THeadlessInputDevice device;
  device.SetJoystickCount(4);
  TDIVEK pad(device, 0, false);
  ASSERT_TRUE(pad.SetDeviceIndex(c.device));
  // Lock-step path: the pad takes the feeder's words after each HandIn, so it sees before and then
  // now just as on the direct path.
  if (c.lockStep) {
    TDIVEK feeder(device, 0, false);
    feeder.HandIn(c.before);
    pad.TakeLockStepWords(feeder);
    feeder.HandIn(c.now);
    pad.TakeLockStepWords(feeder);
  } else {
    pad.HandIn(c.before);
    pad.HandIn(c.now);
  }
  // A jump needs a fresh press: buttons 1 and 2 becoming held together, or button 4 newly pressed
  // on a keyboard pad or arriving in lock-step words; holding either combination gives false.
  EXPECT_EQ(pad.ComboPressed(), c.jump);
}

// "button_4_joystick" and "button_4_replayed_on_joystick_pad" differ in lock-step and in device
// index, and only the directly handed-in word is refused.
INSTANTIATE_TEST_SUITE_P(
    Pad, JumpCombination,
    ::testing::Values(JumpCase{"hold_1_press_2", 0, false, B1, B1 | B2, true},
                      JumpCase{"hold_2_press_1", 2, false, B2, B1 | B2, true},
                      JumpCase{"both_at_once", 2, false, 0, B1 | B2, true},
                      JumpCase{"both_held", 0, false, B1 | B2, B1 | B2, false},
                      JumpCase{"only_1", 0, false, 0, B1, false},
                      JumpCase{"button_4_keyboard", 0, false, 0, B4, true},
                      JumpCase{"button_4_held", 0, false, B4, B4, false},
                      JumpCase{"button_4_joystick", 2, false, 0, B4, false},
                      // A replayed member's button 4 counts whatever this machine's device is.
                      JumpCase{"button_4_replayed_on_joystick_pad", 3, true, 0, B4, true},
                      JumpCase{"button_4_replayed_on_keyboard_pad", 0, true, 0, B4, true},
                      JumpCase{"hold_1_press_2_replayed", 2, true, B1, B1 | B2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx

// One player's pad as the game sees it: one key word per frame, a history of
// the last frames, press, hold and repeat queries over it, and a double-tap
// detector. The same pad serves a local device read each frame, a local device
// whose input is delayed through the lock-step record, and a remote member
// whose inputs arrive in lock-step records. Pads are touched only on the loop
// thread, inside the frame step, so they take no lock.
#pragma once

#include <array>
#include <cstdint>

#include "sound_input/input_device.h"
#include "sound_input/key_history.h"
#include "sound_input/key_word.h"
#include "sound_input/rcv_dt_rec.h"

namespace qx {

class TGenDI {
 public:
  static constexpr int kDefaultRepeatDelay = 60;    // frames held before a direction repeats
  static constexpr int kDefaultRepeatInterval = 6;  // frames between repeats
  static constexpr int kDeviceNone = -1;            // device index of a remote pad
  static constexpr uint16_t kButtonNone = 255;      // button-map entry that never presses
  static constexpr int kMaxInputDelay = kRcvInputCount - 1;  // 14 frames
  static constexpr int kMaxDoubleTapWindow = TKeyHistory::kLookBack - 2;

  // Command codes of the double-tap detector.
  static constexpr uint8_t kCommandNone = 0;  // 1 up, 2 down, 3 left, 4 right

  // Pad `pad` (0..3) over the input component (not owned; it must outlive the pad). A local pad
  // takes joystick `pad` when that many joysticks exist, else the keyboard; a remote pad has no
  // device and replays its record. The double-tap window is clamped to 0..62 (0: never reports).
  TGenDI(TInputDevice& input, int pad, bool remote, int double_tap_window = 0);

  // --- configuration ---

  // Back to live play: look-back offset (clamped to 0..64; 64 makes every history query
  // false), identity button map, empty history, repeat 60 and 6.
  void Reset(int look_back);
  // Empty record, input delay 0, all history words neutral, every word and repeat counter 0,
  // no command.
  void ClearHistory();
  // Frames before a held direction repeats and between repeats, each clamped to 0..255.
  void SetRepeat(int delay, int interval);
  // 0 keyboard, 1..4 joystick n; any other n leaves the device unchanged.
  void SetDevice(int n);
  // Joystick n (0..3) when at least n+1 are attached, else the keyboard; returns the index.
  int SetDeviceAuto(int n);
  // Raw device index as another pad holds it (-1 none, 0 keyboard, 2..17 joystick); any other
  // value is refused and leaves the device unchanged. Returns whether it was taken.
  bool SetDeviceIndex(int index);
  // Keyboard codes of up, down, left, right and buttons 1..8 into key-code table 0 of the
  // input component; every keyboard pad shares that table.
  void SetKeyCodes(const std::array<uint16_t, 12>& codes);
  // For each of buttons 1..8 the device button 0..31 that drives it; 255 (or any value above
  // 31) never presses.
  void SetPadButtons(const std::array<uint16_t, kPadButtonCount>& buttons);
  // Replaces the own lock-step record with a received one. A record that CheckRcvDtRec refuses
  // is not taken (the old record stays, so the pad repeats its last word); returns whether taken.
  bool SetRecvKeys(const TRcvDtRec& rec);
  // Lock-step input delay in frames, 0..14; other values are refused. Returns whether taken.
  bool SetInputDelay(int frames);
  // Remote byte: 1 = the record comes from the network, 0 = the pad reads its own device into
  // it. Only meaningful on a lock-step pad.
  void SetRemote(bool remote);
  // Lag word of member 0..3 in the own record (written by the hub); other members are ignored.
  void SetLagWord(int member, int16_t lag);
  // Hash byte of the own record, sent with the frame's inputs: 0 none, 1..251, 255 resync
  // request. Values 252..254 are refused (the record would be refused by every peer).
  bool SetHash(uint8_t hash);

  // --- per frame ---

  // Takes this frame's word by the pad's mode (plain, lock-step local, lock-step remote),
  // computes edges in plain mode, and stores the double-tap result. Once per frame.
  void Update(uint32_t frame);
  // Plain mode with the word handed in instead of read from the device: previous := new,
  // new := w, edges, double tap. Lets a pad run headless from key words.
  void HandIn(TKeyWord w);
  // The hub's step for a local pad in lock-step play: previous and new word taken from the
  // lock-step pad that replays the member, edges, double tap.
  void TakeLockStepWords(const TGenDI& lock_step_pad);
  // After a resynchronisation: history, repeat counters and previous word rebuilt from the older
  // inputs the lock-step pad's record carries, oldest first, so every peer holds the same pad
  // state whatever each played before; words older than the record are neutral. The frame's
  // own word follows with TakeLockStepWords.
  void RebuildLockStepHistory(const TGenDI& lock_step_pad);
  // The word the lock-step pad showed k frames before this frame's, as its record carries it;
  // neutral beyond the record.
  TKeyWord ShownWordAgo(int k) const;
  // Edge, history and repeat step for the word already in the new word.
  void UpdateEdges();
  // Double-tap code 0..4 over the history (ignores the look-back offset).
  uint8_t DetectCommand() const;

  // --- queries (frames ago plus the look-back offset must stay below 64, else false) ---

  bool ButtonPressed(int b, int frames_ago = 0) const;  // button index b became pressed
  bool ButtonDown(int b, int frames_ago = 0) const;     // button index b held
  bool DirPressed(TPadDir d, int frames_ago = 0) const;
  bool DirDown(TPadDir d, int frames_ago = 0) const;
  bool HorzDown(int frames_ago = 0) const;       // left or right held
  bool VertDown(int frames_ago = 0) const;       // up or down held
  bool AnyDirPressed(int frames_ago = 0) const;  // some direction became pressed
  bool AnyDirDown(int frames_ago = 0) const;     // some direction held
  // Direction pressed now, or held exactly long enough to repeat (60th frame, then every 6).
  bool DirRepeat(TPadDir d) const;
  // Largest k in 0..31 such that d became pressed k frames ago; -1 when none. No look-back.
  int DirPressedAge(TPadDir d) const;
  // Double-tap code of this frame: 0 none, 1 up, 2 down, 3 left, 4 right.
  uint8_t CommandCode() const { return command_code_; }

  // --- state ---

  TKeyWord PreviousWord() const { return previous_word_; }
  TKeyWord NewWord() const { return new_word_; }
  TKeyWord PressedWord() const { return pressed_word_; }  // newly pressed this frame
  TKeyWord CurrentWord() const { return current_word_; }
  // True when this frame's words came from a lock-step record rather than a device read here.
  bool FedFromLockStep() const { return fed_from_lock_step_; }
  int DeviceIndex() const { return device_index_; }
  const std::array<uint16_t, kPadButtonCount>& ButtonMap() const { return button_map_; }
  int LookBack() const { return look_back_; }
  int RepeatDelay() const { return repeat_delay_; }
  int RepeatInterval() const { return repeat_interval_; }
  bool LockStep() const { return lock_step_ != 0; }
  bool Remote() const { return remote_ != 0; }
  int InputDelay() const { return input_delay_; }
  const TRcvDtRec& OwnRecord() const { return own_record_; }
  const TKeyHistory& History() const { return history_; }

 private:
  // The device's word: buttons through the button map, directions from the axis signs.
  TKeyWord ReadDevice();
  // Newly pressed bits k frames ago (k already includes the look-back; 0..63).
  TKeyWord PressedAt(int k) const;
  // Held bits k frames ago (0..63).
  TKeyWord HeldAt(int k) const;
  // Frames ago plus the look-back offset, or -1 when the answer must be false.
  int LookBackIndex(int frames_ago) const;
  bool PressedAll(TKeyWord mask, int frames_ago) const;
  bool HeldAll(TKeyWord mask, int frames_ago) const;
  void UpdateLockStepLocal(uint32_t frame);
  void UpdateLockStepRemote(uint32_t frame);

  TInputDevice& input_;  // shared device component, not owned
  TKeyHistory history_;
  int repeat_delay_ = kDefaultRepeatDelay;
  int repeat_interval_ = kDefaultRepeatInterval;
  std::array<int, kPadDirCount> repeat_counter_{};  // per direction: frames held, folded back
  int look_back_ = 0;                               // added to every frames-ago count
  int device_index_ = kDeviceKeyboard;  // -1 none, 0 keyboard, 2+j joystick j
  std::array<uint16_t, kPadButtonCount> button_map_{};
  uint8_t command_code_ = kCommandNone;
  int double_tap_window_;  // frames examined by the detector, minus one
  uint8_t lock_step_ = 0;  // 1: the pad runs through its lock-step record
  uint8_t remote_ = 0;     // 1: the record comes from the network
  uint8_t input_delay_ = 0;
  int shown_index_ = 0;  // the record input this frame's lock-step word came from
  TRcvDtRec own_record_{};
  TKeyWord previous_word_ = 0;
  TKeyWord new_word_ = 0;
  TKeyWord pressed_word_ = 0;
  TKeyWord current_word_ = 0;
  bool fed_from_lock_step_ = false;
};

}  // namespace qx

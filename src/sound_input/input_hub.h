// The input hub: owns every pad and the mouse of the main window, runs them
// once per frame, connects the pads to the lock-step key records in network
// play, and answers the menus' mouse queries (for the own member only, so no
// peer can drive this machine's menus).
//
// Nine pads: local pads 0..3 (what the game reads), lock-step pads 0..3 (one
// per network member, replaying its records) and a spare pad that is never
// updated and always reads neutral.
//
// Threads: everything runs on the loop thread inside the frame step, except
// construction and the key configuration at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/key_mouse_state.h"
#include "sound_input/di_vek.h"
#include "sound_input/pad_hub.h"

namespace qx {

class TGlobalVEK;
struct TQXCfgRec;

// The mouse as the hub last read it, in client pixels of the main window (window scale included).
struct TMouseState {
  uint8_t Valid = 0;  // the window is active and the cursor inside its client area
  int32_t X = -1;
  int32_t Y = -1;
  int32_t PrevX = -1;
  int32_t PrevY = -1;
  uint8_t LeftClick = 0;  // the button went down this frame
  uint8_t RightClick = 0;
  uint8_t LeftDown = 0;
  uint8_t RightDown = 0;
  uint8_t LeftRepeat = 0;  // the held button repeats this frame
  uint8_t RightRepeat = 0;
  int32_t LeftCounter = 0;
  int32_t RightCounter = 0;
};

class TADIVEK final : public TPadHub {
 public:
  static constexpr int kLocalPads = 4;
  static constexpr int kMaxLookBack = 63;  // history look-back offset 0..63

  // Over the input component and the window's mouse (neither owned; both must outlive the hub).
  // The network view comes from the global state (offline without one).
  TADIVEK(TInputDevice& input, const platform::KeyMouseState& mouse, TGlobalVEK& glb);

  // Clears the key-code tables, resets the local and lock-step pads with the look-back offset
  // (clamped to 0..63) and sets the mouse repeat to 60 and 6.
  void Reset(int32_t look_back);
  // The once-per-frame step: mouse, mouse repeat, then the pads (offline pads 0 and 1; in a
  // room every member through its lock-step pad into the local pads).
  void UpdateKeys(bool resync_flag);
  // Any local pad newly pressed button index `button` this frame.
  bool AnyPadPressed(int32_t button) const;
  void SetRepeat(int32_t delay, int32_t interval);
  // The own member's view of the mouse; player p other than the own slot sees nothing.
  TMouseState MouseFor(int32_t p) const;
  bool InRoom() const;
  int32_t OwnSlot() const;
  // The pad count of replay playback (0..4) and with it the last pad a replay plays; the
  // developer edition's key switches it between 0 and 3.
  void SetPadCount(int32_t n);
  int32_t PadCount() const { return pad_count_; }
  int32_t LastReplayPad() const { return last_replay_pad_; }

  TDIVEK& LocalPad(int k) { return *local_[static_cast<size_t>(k)]; }
  TDIVEK& LockStepPad(int k) { return *lock_step_[static_cast<size_t>(k)]; }
  const TDIVEK& LocalPad(int k) const { return *local_[static_cast<size_t>(k)]; }
  const TMouseState& Mouse() const { return mouse_state_; }

  // TPadHub
  TDIVEK* PadByNumber(int32_t i) override;
  TDIVEK* PadOfMember(int32_t m) override;
  TDIVEK* SparePad() override { return spare_.get(); }

 private:
  void UpdateMouse();
  void KeyRepeat(uint8_t down, int32_t& counter, uint8_t& repeat) const;
  void UpdateNetPads(bool resync_flag);
  void LogResync();
  // Lock-step pad `member`'s record for `frame`, built from the inputs ring.
  TRcvDtRec RingRecord(int32_t member, uint32_t frame, int32_t delay) const;

  TInputDevice& input_;
  const platform::KeyMouseState& mouse_;
  TGlobalVEK& glb_;
  int32_t repeat_delay_ = TGenDI::kDefaultRepeatDelay;
  int32_t repeat_interval_ = TGenDI::kDefaultRepeatInterval;
  TMouseState mouse_state_;
  std::array<std::unique_ptr<TDIVEK>, kLocalPads> local_;
  std::array<std::unique_ptr<TDIVEK>, kLocalPads> lock_step_;
  std::unique_ptr<TDIVEK> spare_;
  int32_t pad_count_ = 0;
  int32_t last_replay_pad_ = 3;
};

// Applies the configuration record's key configuration to the hub (the game's CfgBtn): the
// pads' devices, the shared keyboard codes and the joystick buttons, with every value checked:
// a device word outside 0..4 leaves the pad's device as it is, a key code outside 1..255 binds
// nothing, a joystick button outside 0..31 presses nothing, and a joystick pad reads the button
// entry of the joystick it ended up with. Offline the pads look back `defDelay` frames (clamped
// to 0..63); in a room they do not, and the own member plays with pad 0's configuration.
void ApplyKeyConfig(TADIVEK& hub, const TQXCfgRec& cfg, int32_t def_delay);

}  // namespace qx

#include "sound_input/gen_di.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace {

constexpr int kMaxDeviceIndex = kDeviceFirstJoystick + 15;  // the component opens 16 joysticks

bool AllSet(TKeyWord w, TKeyWord mask) {
  return mask != 0 && (w & mask) == mask;
}

}  // namespace

TGenDI::TGenDI(TInputDevice& input, int pad, bool remote, int double_tap_window)
    : input_(input), double_tap_window_(std::clamp(double_tap_window, 0, kMaxDoubleTapWindow)) {
  device_index_ =
      input_.JoystickCount() > pad && pad >= 0 ? kDeviceFirstJoystick + pad : kDeviceKeyboard;
  Reset(0);
  lock_step_ = remote ? 1 : 0;
  remote_ = remote ? 1 : 0;
  if (remote) {
    device_index_ = kDeviceNone;
  }
}

// --- configuration ---

void TGenDI::Reset(int look_back) {
  look_back_ = std::clamp(look_back, 0, TKeyHistory::kLookBack);
  for (int i = 0; i < kPadButtonCount; ++i) {
    button_map_[i] = static_cast<uint16_t>(i);
  }
  ClearHistory();
  repeat_delay_ = kDefaultRepeatDelay;
  repeat_interval_ = kDefaultRepeatInterval;
}

void TGenDI::ClearHistory() {
  own_record_ = TRcvDtRec{};
  input_delay_ = 0;
  shown_index_ = 0;
  history_.Clear();
  pressed_word_ = 0;
  current_word_ = 0;
  new_word_ = 0;
  command_code_ = kCommandNone;
  // The repeat counters and the previous word summarise the history: they go with it, so pads
  // cleared at the start of a lock-step exchange agree on every peer from the first frame.
  previous_word_ = 0;
  repeat_counter_.fill(0);
}

void TGenDI::SetRepeat(int delay, int interval) {
  repeat_delay_ = std::clamp(delay, 0, 255);
  repeat_interval_ = std::clamp(interval, 0, 255);
}

void TGenDI::SetDevice(int n) {
  if (n == 0) {
    device_index_ = kDeviceKeyboard;
  } else if (n >= 1 && n <= 4) {
    device_index_ = n + 1;
  }
}

int TGenDI::SetDeviceAuto(int n) {
  const bool attached = n >= 0 && n <= 3 && input_.JoystickCount() >= n + 1;
  device_index_ = attached ? kDeviceFirstJoystick + n : kDeviceKeyboard;
  return device_index_;
}

bool TGenDI::SetDeviceIndex(int index) {
  const bool valid = index == kDeviceNone || index == kDeviceKeyboard ||
                     (index >= kDeviceFirstJoystick && index <= kMaxDeviceIndex);
  if (valid) {
    device_index_ = index;
  }
  return valid;
}

void TGenDI::SetKeyCodes(const std::array<uint16_t, 12>& codes) {
  input_.SetKeyCode(0, kKeySlotUp, codes[0]);
  input_.SetKeyCode(0, kKeySlotDown, codes[1]);
  input_.SetKeyCode(0, kKeySlotLeft, codes[2]);
  input_.SetKeyCode(0, kKeySlotRight, codes[3]);
  for (int i = 0; i < kPadButtonCount; ++i) {
    input_.SetKeyCode(0, i, codes[4 + i]);
  }
}

void TGenDI::SetPadButtons(const std::array<uint16_t, kPadButtonCount>& buttons) {
  button_map_ = buttons;
}

bool TGenDI::SetRecvKeys(const TRcvDtRec& rec) {
  if (!CheckRcvDtRec(rec).ok()) {
    return false;
  }
  own_record_ = rec;
  return true;
}

bool TGenDI::SetInputDelay(int frames) {
  if (frames < 0 || frames > kMaxInputDelay) {
    return false;
  }
  input_delay_ = static_cast<uint8_t>(frames);
  return true;
}

void TGenDI::SetRemote(bool remote) {
  remote_ = remote ? 1 : 0;
}

void TGenDI::SetLagWord(int member, int16_t lag) {
  if (member >= 0 && member < kMembers) {
    own_record_.Lag[member] = lag;
  }
}

bool TGenDI::SetHash(uint8_t hash) {
  if (hash > kRcvHashMax && hash != kRcvHashResync) {
    return false;
  }
  own_record_.Hash = hash;
  return true;
}

// --- per frame ---

TKeyWord TGenDI::ReadDevice() {
  if (!input_.Poll(false, device_index_)) {
    return 0;  // a missing device reads as nothing held
  }
  TKeyWord w = 0;
  for (int i = 0; i < kPadButtonCount; ++i) {
    const uint16_t button = button_map_[i];
    if (button < kDeviceButtonCount && input_.ButtonDown(button)) {
      w |= ButtonBit(i);
    }
  }
  const int y = input_.AxisSign(kAxisY);
  const int x = input_.AxisSign(kAxisX);
  if (y < 0) {
    w |= kKeyUp;
  } else if (y > 0) {
    w |= kKeyDown;
  }
  if (x < 0) {
    w |= kKeyLeft;
  } else if (x > 0) {
    w |= kKeyRight;
  }
  return w;
}

void TGenDI::Update(uint32_t frame) {
  if (lock_step_ == 0) {
    const TKeyWord w = ReadDevice();
    previous_word_ = new_word_;
    new_word_ = w;
    fed_from_lock_step_ = false;
    UpdateEdges();
  } else if (remote_ == 0) {
    UpdateLockStepLocal(frame);
    fed_from_lock_step_ = true;
  } else {
    UpdateLockStepRemote(frame);
    fed_from_lock_step_ = true;
  }
  command_code_ = DetectCommand();
}

void TGenDI::UpdateLockStepLocal(uint32_t frame) {
  const uint8_t packed = PackKey(ReadDevice());
  // A frame stepped again (a host's counter stands while it waits for its members at the start
  // of a match) takes its input anew in place: each frame keeps one input in the record.
  if (frame != own_record_.Frame) {
    std::memmove(&own_record_.Inputs[1], &own_record_.Inputs[0], kRcvInputCount - 1);
  }
  own_record_.Frame = frame;
  own_record_.Inputs[0] = packed;
  // The pad shows its own input of input-delay frames ago, and the one before it as the
  // previous word, exactly as every other member replays the record.
  shown_index_ = input_delay_;
  new_word_ = UnpackKey(own_record_.Inputs[input_delay_]);
  previous_word_ = ShownWordAgo(1);
}

void TGenDI::UpdateLockStepRemote(uint32_t frame) {
  // The record's frame number comes from the wire: work in signed 64 bits so that a record far
  // ahead or behind (or a counter that wrapped) picks the right case.
  const int64_t behind = static_cast<int64_t>(frame) - static_cast<int64_t>(own_record_.Frame);
  const int64_t d = static_cast<int64_t>(input_delay_) - behind;
  if (behind > input_delay_ || d < 0 || d > kMaxInputDelay) {
    // The record does not hold frame - delay yet, or is too far ahead: the last input repeats.
    previous_word_ = new_word_;
    return;
  }
  shown_index_ = static_cast<int>(d);
  new_word_ = UnpackKey(own_record_.Inputs[shown_index_]);
  previous_word_ = ShownWordAgo(1);
}

TKeyWord TGenDI::ShownWordAgo(int k) const {
  // The input before the oldest one carried is unknown: neutral.
  const int at = shown_index_ + k;
  return k >= 0 && at < kRcvInputCount ? UnpackKey(own_record_.Inputs[at]) : 0;
}

void TGenDI::HandIn(TKeyWord w) {
  previous_word_ = new_word_;
  new_word_ = w;
  fed_from_lock_step_ = false;
  UpdateEdges();
  command_code_ = DetectCommand();
}

void TGenDI::TakeLockStepWords(const TGenDI& lock_step_pad) {
  previous_word_ = lock_step_pad.previous_word_;
  new_word_ = lock_step_pad.new_word_;
  fed_from_lock_step_ = true;
  UpdateEdges();
  command_code_ = DetectCommand();
}

void TGenDI::RebuildLockStepHistory(const TGenDI& lock_step_pad) {
  history_.Clear();
  repeat_counter_.fill(0);
  previous_word_ = 0;
  for (int k = kRcvInputCount - 1; k >= 1; --k) {
    new_word_ = lock_step_pad.ShownWordAgo(k);
    UpdateEdges();
    previous_word_ = new_word_;
  }
}

void TGenDI::UpdateEdges() {
  const TKeyWord p = previous_word_;
  current_word_ = new_word_;
  const TKeyWord dirs = current_word_ & kKeyDirMask;
  history_.Push(current_word_);

  const TKeyWord released = static_cast<TKeyWord>(~current_word_ & p);
  TKeyWord pressed = static_cast<TKeyWord>((current_word_ ^ p) & current_word_);
  // A change of the direction combination reports every direction still held as newly pressed:
  // holding up and right and letting go of up reports right again.
  const TKeyWord dir_changes = static_cast<TKeyWord>((pressed | released) & kKeyDirMask);
  if (dir_changes != 0 && dirs != (pressed & kKeyDirMask)) {
    pressed |= dirs;
  }
  pressed_word_ = pressed;

  for (int d = 0; d < kPadDirCount; ++d) {
    int& counter = repeat_counter_[d];
    if (DirDown(static_cast<TPadDir>(d), 0)) {
      ++counter;
      if (counter >= repeat_delay_ + repeat_interval_) {
        counter = repeat_delay_;
      }
    } else {
      counter = 0;
    }
  }
}

uint8_t TGenDI::DetectCommand() const {
  const int frames = double_tap_window_ + 1;
  for (int d = 0; d < kPadDirCount; ++d) {
    const TKeyWord want = DirBit(static_cast<TPadDir>(d));
    if ((history_.Ago(1) & kKeyDirMask) != want) {
      continue;
    }
    // want, then neutral, then want again, reading backwards; runs of either may repeat.
    int count = 1;
    for (int k = 2; k <= frames; ++k) {
      const TKeyWord dirs = history_.Ago(k) & kKeyDirMask;
      if (dirs == 0) {
        if (count == 1) {
          count = 2;
        }
      } else if (dirs == want) {
        if (count == 2) {
          count = 3;
          break;
        }
      } else {
        break;
      }
    }
    if (count == 3) {
      return static_cast<uint8_t>(d + 1);
    }
  }
  return kCommandNone;
}

// --- queries ---

int TGenDI::LookBackIndex(int frames_ago) const {
  if (frames_ago < 0) {
    return -1;
  }
  const int k = frames_ago + look_back_;
  return k < TKeyHistory::kLookBack ? k : -1;
}

TKeyWord TGenDI::HeldAt(int k) const {
  return k == 0 ? current_word_ : history_.Ago(k);
}

TKeyWord TGenDI::PressedAt(int k) const {
  if (k == 0) {
    return pressed_word_;
  }
  const TKeyWord w = history_.Ago(k);
  return static_cast<TKeyWord>((history_.Ago(k + 1) ^ w) & w);
}

bool TGenDI::PressedAll(TKeyWord mask, int frames_ago) const {
  const int k = LookBackIndex(frames_ago);
  return k >= 0 && AllSet(PressedAt(k), mask);
}

bool TGenDI::HeldAll(TKeyWord mask, int frames_ago) const {
  const int k = LookBackIndex(frames_ago);
  return k >= 0 && AllSet(HeldAt(k), mask);
}

bool TGenDI::ButtonPressed(int b, int frames_ago) const {
  return PressedAll(ButtonBit(b), frames_ago);
}

bool TGenDI::ButtonDown(int b, int frames_ago) const {
  return HeldAll(ButtonBit(b), frames_ago);
}

bool TGenDI::DirPressed(TPadDir d, int frames_ago) const {
  return PressedAll(DirBit(d), frames_ago);
}

bool TGenDI::DirDown(TPadDir d, int frames_ago) const {
  return HeldAll(DirBit(d), frames_ago);
}

bool TGenDI::HorzDown(int frames_ago) const {
  return HeldAll(kKeyLeft, frames_ago) || HeldAll(kKeyRight, frames_ago);
}

bool TGenDI::VertDown(int frames_ago) const {
  return HeldAll(kKeyUp, frames_ago) || HeldAll(kKeyDown, frames_ago);
}

bool TGenDI::AnyDirPressed(int frames_ago) const {
  const int k = LookBackIndex(frames_ago);
  return k >= 0 && (PressedAt(k) & kKeyDirMask) != 0;
}

bool TGenDI::AnyDirDown(int frames_ago) const {
  const int k = LookBackIndex(frames_ago);
  return k >= 0 && (HeldAt(k) & kKeyDirMask) != 0;
}

bool TGenDI::DirRepeat(TPadDir d) const {
  // The counter is 0 whenever the direction is up, so a delay of 0 must not count as a repeat.
  const int counter = repeat_counter_[static_cast<int>(d)];
  return DirPressed(d, 0) || (counter > 0 && counter == repeat_delay_);
}

int TGenDI::DirPressedAge(TPadDir d) const {
  const TKeyWord mask = DirBit(d);
  for (int k = 31; k >= 0; --k) {
    if (AllSet(PressedAt(k), mask)) {
      return k;
    }
  }
  return -1;
}

}  // namespace qx

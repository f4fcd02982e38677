/*
 * Reads one device per Poll into a scratch state, then either replaces the shared state_ with it
 * or ORs it in; ButtonDown and AxisSign then read state_. The keyboard becomes a joystick-shaped
 * state by looking up each slot's bound codes in the window's key state, with slots 36..39 as
 * diagonal keys that feed two directions each. The mouse fills buttons 0..2, and joystick axes
 * pass through ApplyDeadZone.
 */
#include "sound_input/input_devices.h"

#include <cstring>

namespace qx {

namespace {

constexpr int32_t kFullPercent = 100;
// This is the same threshold ButtonDown tests with >=, so keyboard and mouse buttons set to it
// read as held.
constexpr uint8_t kButtonHeld = 128;
constexpr int kSlotUpLeft = 36;
constexpr int kSlotUpRight = 37;
constexpr int kSlotDownLeft = 38;
constexpr int kSlotDownRight = 39;

void Cleared(TDIJoyState& s) {
  std::memset(&s, 0, sizeof(s));
}

void Combine(TDIJoyState& into, const TDIJoyState& s) {
  for (int i = 0; i < 8; ++i) {
    into.Axes[i] |= s.Axes[i];
  }
  for (int i = 0; i < 4; ++i) {
    into.Povs[i] |= s.Povs[i];
  }
  for (int i = 0; i < 32; ++i) {
    into.Buttons[i] |= s.Buttons[i];
  }
}

}  // namespace

int32_t ApplyDeadZone(int32_t v, int32_t dead_zone) {
  if (dead_zone == 0) {
    return v;
  }
  // A zone of 100 or more zeros every value, and returning here keeps the division below from
  // dividing by zero.
  if (dead_zone >= kFullPercent) {
    return 0;
  }
  // Example at 50: low is -16384 and high is 16383. A v of -32768 takes edge -16384 and returns
  // (-16384)*100/50 = -32768, and a v of 24575 returns 16384.
  const int32_t low = -(dead_zone * 32768) / kFullPercent;
  const int32_t high = (dead_zone * kAxisFull) / kFullPercent;
  if (v >= low && v <= high) {
    return 0;
  }
  const int32_t edge = v < low ? low : high;
  return (v - edge) * kFullPercent / (kFullPercent - dead_zone);
}

TDDIDEX::TDDIDEX(const platform::KeyMouseState& keys) : keys_(keys) {}

void TDDIDEX::Initialize() {
  ClearKeyCodes();
  joysticks_.Open(BackGround);
}

int TDDIDEX::JoystickCount() const {
  return joysticks_.Count();
}

// A slot counts as held when a nonzero code bound to it in either table is down, so each slot can
// have two keys.
bool TDDIDEX::SlotHeld(int slot) const {
  for (const auto& table : key_codes_) {
    const uint32_t code = table[static_cast<size_t>(slot)];
    if (code != 0 && keys_.KeyDown(static_cast<int>(code))) {
      return true;
    }
  }
  return false;
}

bool TDDIDEX::PollKeyboard(TDIJoyState& s) const {
  for (int b = 0; b < kDeviceButtonCount; ++b) {
    s.Buttons[b] = SlotHeld(b) ? kButtonHeld : 0;
  }
  const auto any = [&](int a, int b, int c) { return SlotHeld(a) || SlotHeld(b) || SlotHeld(c); };
  int32_t y = 0;
  int32_t x = 0;
  if (any(kKeySlotUp, kSlotUpLeft, kSlotUpRight)) {
    y -= kAxisFull;
  }
  if (any(kKeySlotDown, kSlotDownLeft, kSlotDownRight)) {
    y += kAxisFull;
  }
  if (any(kKeySlotLeft, kSlotUpLeft, kSlotDownLeft)) {
    x -= kAxisFull;
  }
  if (any(kKeySlotRight, kSlotUpRight, kSlotDownRight)) {
    x += kAxisFull;
  }
  s.Axes[kAxisX] = x;  // opposite keys held together cancel
  s.Axes[kAxisY] = y;
  return true;
}

bool TDDIDEX::PollMouse(TDIJoyState& s) const {
  // Only buttons 0..2 are set; the rest stay zero from the caller's Cleared.
  const uint8_t buttons = keys_.mouse_buttons.load();
  s.Buttons[0] = (buttons & platform::kMouseLeft) != 0 ? kButtonHeld : 0;
  s.Buttons[1] = (buttons & platform::kMouseRight) != 0 ? kButtonHeld : 0;
  s.Buttons[2] = (buttons & platform::kMouseMiddle) != 0 ? kButtonHeld : 0;
  return true;
}

bool TDDIDEX::PollJoystick(int j, TDIJoyState& s) {
  if (!BackGround && keys_.foreground.load() == 0) {
    return false;  // read only while the game window is the active window
  }
  joysticks_.Update();
  platform::JoystickReading r;
  if (!joysticks_.Read(j, r)) {
    return false;
  }
  for (int a = 0; a < platform::kJoyAxes; ++a) {
    s.Axes[a] = ApplyDeadZone(r.axes[static_cast<size_t>(a)], DeadZone);
  }
  for (int p = 0; p < platform::kJoyPovs; ++p) {
    s.Povs[p] = r.povs[static_cast<size_t>(p)];
  }
  for (int b = 0; b < platform::kJoyButtons; ++b) {
    s.Buttons[b] = r.buttons[static_cast<size_t>(b)];
  }
  return true;
}

bool TDDIDEX::Poll(bool accumulate, int device) {
  // Without accumulate, state_ is cleared first, so a failed read leaves it cleared; with
  // accumulate, a failure leaves the earlier reads in place.
  if (!accumulate) {
    Cleared(state_);
  }
  TDIJoyState s;
  Cleared(s);
  bool ok = false;
  if (device == kDeviceKeyboard) {
    ok = PollKeyboard(s);
  } else if (device == kDeviceMouse) {
    ok = PollMouse(s);
  } else if (device >= kDeviceFirstJoystick) {
    ok = PollJoystick(device - kDeviceFirstJoystick, s);
  }
  if (!ok) {
    return false;
  }
  if (accumulate) {
    // Combine ORs the axes, hats and button bytes field by field into what earlier polls left.
    Combine(state_, s);
  } else {
    state_ = s;
  }
  return true;
}

bool TDDIDEX::ButtonDown(int button) const {
  return button >= 0 && button < kDeviceButtonCount && state_.Buttons[button] >= kButtonHeld;
}

int TDDIDEX::AxisSign(int axis) const {
  if (axis < 0 || axis >= 8) {
    return 0;
  }
  const int32_t v = state_.Axes[axis];
  // Yields -1, 0 or 1 from the value's sign; keyboard axes are only -32767, 0 or 32767.
  return (v > 0) - (v < 0);
}

void TDDIDEX::SetKeyCode(int table, int slot, uint32_t code) {
  if (table < 0 || table >= kKeyCodeTables || slot < 0 || slot >= kKeySlotCount) {
    return;
  }
  // The key state has 256 entries: a code outside 1..255 reads nothing.
  key_codes_[static_cast<size_t>(table)][static_cast<size_t>(slot)] =
      code < platform::kKeyCodeCount ? code : 0;
}

void TDDIDEX::ClearKeyCodes() {
  for (auto& table : key_codes_) {
    table.fill(0);
  }
}

uint32_t TDDIDEX::KeyCode(int table, int slot) const {
  if (table < 0 || table >= kKeyCodeTables || slot < 0 || slot >= kKeySlotCount) {
    return 0;
  }
  return key_codes_[static_cast<size_t>(table)][static_cast<size_t>(slot)];
}

}  // namespace qx

#include "sound_input/input_hub.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "data/cfg_rec.h"
#include "data/glb_record.h"
#include "sound_input/key_config.h"

namespace qx {

namespace {

constexpr int kLeftButton = 0;  // mouse device buttons
constexpr int kRightButton = 1;
constexpr int kLockStepPadBase = TADIVEK::kLocalPads;  // pad numbers 4..7 of PadByNumber
constexpr int kSparePadNumber = 2 * TADIVEK::kLocalPads;
constexpr int kLogMember = 1;  // the member whose record a resynchronisation writes to the log
constexpr int kConfiguredPads = 2;

}  // namespace

TADIVEK::TADIVEK(TInputDevice& input, const platform::KeyMouseState& mouse, TGlobalVEK& glb)
    : input_(input), mouse_(mouse), glb_(glb) {
  for (int k = 0; k < kLocalPads; ++k) {
    local_[static_cast<size_t>(k)] = std::make_unique<TDIVEK>(input, k, false);
    lock_step_[static_cast<size_t>(k)] = std::make_unique<TDIVEK>(input, k, true);
  }
  spare_ = std::make_unique<TDIVEK>(input, 0, false);
  SetPadCount(3);
  SetPadCount(2);
}

void TADIVEK::SetPadCount(int32_t n) {
  constexpr int32_t kMaxPadCount = 4;
  constexpr int32_t kLastPadIndex = 3;
  pad_count_ = std::clamp(n, 0, kMaxPadCount);
  last_replay_pad_ = kLastPadIndex - pad_count_;
}

bool TADIVEK::InRoom() const {
  return glb_.Links.NetState != nullptr && glb_.Links.NetState->IsActive();
}

int32_t TADIVEK::OwnSlot() const {
  if (!InRoom()) {
    return 0;
  }
  return std::clamp(glb_.Links.NetState->OwnSlot(), 0, kLocalPads - 1);
}

void TADIVEK::Reset(int32_t look_back) {
  input_.ClearKeyCodes();
  const int32_t offset = std::clamp(look_back, 0, kMaxLookBack);
  for (int k = 0; k < kLocalPads; ++k) {
    LocalPad(k).Reset(offset);
    LockStepPad(k).Reset(offset);
  }
  SetRepeat(TGenDI::kDefaultRepeatDelay, TGenDI::kDefaultRepeatInterval);
}

void TADIVEK::SetRepeat(int32_t delay, int32_t interval) {
  repeat_delay_ = std::clamp(delay, 0, 255);
  repeat_interval_ = std::clamp(interval, 0, 255);
}

void TADIVEK::UpdateMouse() {
  TMouseState& m = mouse_state_;
  m.Valid = mouse_.foreground.load() != 0 && mouse_.mouse_inside.load() != 0 ? 1 : 0;
  m.PrevX = m.X;
  m.PrevY = m.Y;
  m.X = mouse_.mouse_x.load();
  m.Y = mouse_.mouse_y.load();
  // The right and bottom edges themselves count as inside.
  if (m.X < 0 || m.Y < 0 || m.X > static_cast<int32_t>(glb_.Config.ClientWidth) ||
      m.Y > static_cast<int32_t>(glb_.Config.ClientHeight)) {
    m.Valid = 0;
  }
  const bool read = input_.Poll(false, kDeviceMouse);
  const uint8_t left = read && input_.ButtonDown(kLeftButton) ? 1 : 0;
  const uint8_t right = read && input_.ButtonDown(kRightButton) ? 1 : 0;
  m.LeftClick = left != 0 && m.LeftDown == 0 ? 1 : 0;
  m.RightClick = right != 0 && m.RightDown == 0 ? 1 : 0;
  m.LeftDown = left;
  m.RightDown = right;
}

void TADIVEK::KeyRepeat(uint8_t down, int32_t& counter, uint8_t& repeat) const {
  repeat = 0;
  if (down == 0) {
    counter = 0;
    return;
  }
  ++counter;
  if (counter >= repeat_delay_ + repeat_interval_) {
    counter = repeat_delay_;
    repeat = 1;
  }
}

void TADIVEK::UpdateKeys(bool resync_flag) {
  UpdateMouse();
  KeyRepeat(mouse_state_.LeftDown, mouse_state_.LeftCounter, mouse_state_.LeftRepeat);
  KeyRepeat(mouse_state_.RightDown, mouse_state_.RightCounter, mouse_state_.RightRepeat);
  if (glb_.Keys.LockStepOn.load() == 0) {
    const auto frame = static_cast<uint32_t>(glb_.LDt.Loop_c.load());
    LocalPad(0).Update(frame);
    LocalPad(1).Update(frame);  // pads 2 and 3 are played only in a room
    return;
  }
  UpdateNetPads(resync_flag);
}

void TADIVEK::UpdateNetPads(bool resync_flag) {
  const int32_t own = OwnSlot();
  const bool host = own == 0;
  const int32_t now = glb_.LDt.Loop_c.load();
  const auto frame = static_cast<uint32_t>(now);
  if (!host) {
    // How far this guest is ahead of the host's latest record (read by the catch-up rule).
    glb_.LDt.PeerLag.store(now - static_cast<int32_t>(glb_.Keys.UseRcvDtAll[0].Frame));
  }
  for (int m = 0; m < kLocalPads; ++m) {
    TDIVEK& pad = LockStepPad(m);
    if (m != own) {
      pad.SetRecvKeys(RingRecord(m, frame, pad.InputDelay()));
    } else if (resync_flag && !host) {
      // After a resynchronisation a guest takes even its own record from the host's copy.
      pad.SetRecvKeys(glb_.Keys.UseRcvDtAll[static_cast<size_t>(m)]);
    }
    pad.Update(frame);
    if (resync_flag && m == kLogMember) {
      LogResync();
    }
    if (m == own) {
      // Published for the key-send thread.
      glb_.Keys.UseRcvDtAll[static_cast<size_t>(own)] = pad.OwnRecord();
    }
    if (resync_flag) {
      LocalPad(m).RebuildLockStepHistory(pad);
    }
    LocalPad(m).TakeLockStepWords(pad);
    if (!host) {
      const uint32_t newest = glb_.Keys.UseRcvDtAll[static_cast<size_t>(m)].Frame;
      LockStepPad(own).SetLagWord(m, static_cast<int16_t>(frame - newest));
    }
  }
}

TRcvDtRec TADIVEK::RingRecord(int32_t member, uint32_t frame, int32_t delay) const {
  // The record that makes the pad play, on `frame`, the input the member entered `delay` frames
  // earlier and the one before it as the previous word: exactly what every peer plays, since no
  // frame is stepped before every member's input of it is in the ring. An input not known
  // reads neutral; a remote pad never repeats a last word.
  TRcvDtRec rec = glb_.Keys.UseRcvDtAll[static_cast<size_t>(member)];
  const int32_t entered = static_cast<int32_t>(frame) - delay;
  rec.Frame = static_cast<uint32_t>(entered);
  for (int k = 0; k < kRcvInputCount; ++k) {
    rec.Inputs[k] = glb_.Keys.UseInputs.At(member, entered - k);
  }
  std::fill(std::begin(rec.Unused), std::end(rec.Unused), uint8_t{0});
  return rec;
}

void TADIVEK::LogResync() {
  glb_.AddLog("Glb.LDt.Loop_c:" + std::to_string(glb_.LDt.Loop_c.load()));
  const TRcvDtRec& rec = LockStepPad(kLogMember).OwnRecord();
  for (int k = 0; k < kRcvInputCount; ++k) {
    glb_.AddLog("KeyBuf:1  " + std::to_string(rec.Inputs[k]));
  }
}

bool TADIVEK::AnyPadPressed(int32_t button) const {
  const TKeyWord bit = ButtonBit(button);
  for (int k = 0; k < kLocalPads; ++k) {
    if (bit != 0 && (LocalPad(k).PressedWord() & bit) != 0) {
      return true;
    }
  }
  return false;
}

TMouseState TADIVEK::MouseFor(int32_t p) const {
  if (p != OwnSlot()) {
    // Another member's mouse is never this machine's: nothing pressed, every position 0.
    TMouseState none{};
    none.X = 0;
    none.Y = 0;
    none.PrevX = 0;
    none.PrevY = 0;
    return none;
  }
  return mouse_state_;
}

TDIVEK* TADIVEK::PadByNumber(int32_t i) {
  if (i >= 0 && i < kLocalPads) {
    return &LocalPad(i);
  }
  if (i >= kLockStepPadBase && i < kSparePadNumber) {
    return &LockStepPad(i - kLockStepPadBase);
  }
  return spare_.get();
}

TDIVEK* TADIVEK::PadOfMember(int32_t m) {
  // In a room the local pads carry every member's replayed input.
  return m >= 0 && m < kLocalPads ? &LocalPad(m) : spare_.get();
}

void ApplyKeyConfig(TADIVEK& hub, const TQXCfgRec& cfg, int32_t def_delay) {
  const bool room = hub.InRoom();
  hub.Reset(room ? 0 : def_delay);
  for (int k = 0; k < kConfiguredPads; ++k) {
    ApplyPadConfig(hub.LocalPad(k), k, cfg);
  }
  if (room) {
    for (int m = 0; m < TADIVEK::kLocalPads; ++m) {
      hub.LockStepPad(m).SetRemote(true);
    }
    const int32_t own = hub.OwnSlot();
    TDIVEK& mine = hub.LockStepPad(own);
    mine.SetRemote(false);
    mine.SetDeviceIndex(hub.LocalPad(0).DeviceIndex());
    mine.SetPadButtons(hub.LocalPad(0).ButtonMap());
    hub.LocalPad(own).SetDeviceIndex(hub.LocalPad(0).DeviceIndex());
  }
}

}  // namespace qx

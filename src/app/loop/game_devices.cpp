/*
 * Builds and owns the running game's input and sound objects, and hands them out behind the
 * interfaces the scenes use. Create wires them in a fixed order. The window's key and mouse filter
 * and the joystick reader share key_mouse_. The sound service loads over the sound component, and
 * the hub is built over the reader and the global state. The key configuration is applied last.
 * Two private adapters turn the hub and the capture into what the scenes and menus expect, and
 * Close, also run by the destructor, detaches the window handler and stops the capture and the
 * sound device.
 */
#include "app/loop/game_devices.h"

#include <algorithm>
#include <array>

#include "data/edition.h"
#include "data/glb_const.h"
#include "data/glb_record.h"
#include "platform/game_window.h"
#include "platform/window_input.h"
#include "sound_input/input_devices.h"
#include "sound_input/input_hub.h"
#include "sound_input/ogg_data_ctrl.h"
#include "sound_input/sound_capture.h"
#include "sound_input/sound_channels.h"

namespace qx {

// The hub as the scene controller and the menus read it.
class TGameDevices::TSceneInputAdapter final : public TSceneInput {
 public:
  explicit TSceneInputAdapter(TADIVEK& hub) : hub_(hub) {}
  // Only the resync flag reaches the hub, turned into a bool; the other two arguments are ignored.
  void UpdateKeys(bool, TSceneNo, uint8_t resync_flag) override {
    hub_.UpdateKeys(resync_flag != 0);
  }
  bool ButtonPressed(int32_t pad, int32_t button) const override {
    // A pad index outside the local pads answers false and never reaches LocalPad.
    return pad >= 0 && pad < TADIVEK::kLocalPads && hub_.LocalPad(pad).ButtonPressed(button);
  }
  TSceneMouse Mouse(int32_t player) const override {
    const TMouseState m = hub_.MouseFor(player);
    // Positions are copied as they are, even while the mouse is not valid.
    TSceneMouse out;
    out.X = m.X;
    out.Y = m.Y;
    out.PrevX = m.PrevX;
    out.PrevY = m.PrevY;
    // Clicks and repeats count only while the mouse is valid (window active, cursor inside).
    out.LeftClick = m.Valid != 0 ? m.LeftClick : 0;
    out.RightClick = m.Valid != 0 ? m.RightClick : 0;
    out.LeftRepeat = m.Valid != 0 ? m.LeftRepeat : 0;
    out.RightRepeat = m.Valid != 0 ? m.RightRepeat : 0;
    return out;
  }

 private:
  TADIVEK& hub_;
};

// The capture as the mode select and the walker use it.
class TGameDevices::TMicAdapter final : public TMenuMic {
 public:
  explicit TMicAdapter(TDDSDCapture* capture) : capture_(capture) {}
  // With no capture (audio not opened) Start and Stop do nothing and ReadLatest returns 0.
  void Start() override {
    if (capture_ != nullptr) {
      capture_->Start();
    }
  }
  void Stop() override {
    if (capture_ != nullptr) {
      capture_->Stop();
    }
  }
  size_t ReadLatest(std::span<uint8_t> out) override {
    if (capture_ == nullptr) {
      return 0;
    }
    // Reads from the capture's current read position into out and returns the count ReadData
    // reports.
    return capture_->ReadData(capture_->GetReadPosition(), out);
  }

 private:
  TDDSDCapture* capture_;
};

TGameDevices::TGameDevices() = default;

TGameDevices::~TGameDevices() {
  Close();
}

bool TGameDevices::Create(TGlobalVEK& glb, const TGameDevicesConfig& config, std::string* error) {
  glb_ = &glb;
  window_ = config.Window;
  if (window_ != nullptr) {
    window_input_ = std::make_unique<platform::WindowInput>(*window_, key_mouse_);
  }
  // The joystick reader is given the same key_mouse_ as the window filter built above.
  input_ = std::make_unique<TDDIDEX>(key_mouse_);
  input_->BackGround = glb.Config.CfgData.InputInBackground != 0;
  input_->Initialize();

  sound_component_ = std::make_unique<TDDSD>();
  if (config.OpenAudio) {
    sound_component_->Initialize();  // no sound card: the game runs silent
  } else {
    sound_component_->InitializeWithoutDevice();
  }
  sound_ = std::make_unique<TOggDataCtrl>(*sound_component_);
  // A failed load returns before the capture, mic adapter, hub and scene input are built; the
  // accessors that return them assume a Create that returned true.
  if (const SoundLoadResult loaded = sound_->Load(config.DecodeThreads); !loaded.ok()) {
    if (error != nullptr) {
      *error = loaded.reason;
    }
    return false;
  }
  sound_->SetPanWidth(glb.Config.CfgData.SePanWidth);
  sound_->SetVolume(glb.Config.CfgData.BgmVolume, glb.Config.CfgData.SeVolume);

  if (config.OpenAudio) {
    capture_ = std::make_unique<TDDSDCapture>();
    capture_->SetUp();
  }
  // The adapter is built even when capture_ is null, so Mic has an object after any successful
  // Create.
  mic_ = std::make_unique<TMicAdapter>(capture_.get());

  hub_ = std::make_unique<TADIVEK>(*input_, key_mouse_, glb);
  scene_input_ = std::make_unique<TSceneInputAdapter>(*hub_);
  // CfgBtn needs hub_, so it runs only once the hub exists.
  CfgBtn();
  if (window_ != nullptr) {
    // Set only now that the sound service exists.
    window_->SetMinimiseHandler([this](bool minimised) { WindowMinimised(minimised); });
  }
  return true;
}

void TGameDevices::CfgBtn() {
  // Before Create, hub_ and glb_ are null and the call does nothing.
  if (hub_ != nullptr && glb_ != nullptr) {
    // The look-back offset is a tuning constant: 0 until the constants are loaded.
    const int32_t delay = consts_ != nullptr ? consts_->Block.QXETC.DEFDELAY : 0;
    ApplyKeyConfig(*hub_, glb_->Config.CfgData, delay);
    AddDeveloperButtons();
  }
}

void TGameDevices::AddDeveloperButtons() {
  // The developer edition puts the save-state buttons (pad buttons 5 and 6) on joystick
  // buttons 6 and 7 as well, offline only.
  constexpr int kSaveButton = 4;
  constexpr int kLoadButton = 5;
  constexpr uint16_t kJoystickButton6 = 5;  // device buttons count from 0
  constexpr uint16_t kJoystickButton7 = 6;
  // Acts only when DevDataMode is 1 and the hub is not in a room; pads whose device index is below
  // the first joystick keep their map.
  if (DevDataMode != 1 || hub_->InRoom()) {
    return;
  }
  for (int k = 0; k < 2; ++k) {
    TDIVEK& pad = hub_->LocalPad(k);
    if (pad.DeviceIndex() < kDeviceFirstJoystick) {
      continue;
    }
    // Copies the map, overwrites the two slots and writes the whole map back.
    std::array<uint16_t, kPadButtonCount> buttons = pad.ButtonMap();
    buttons[kSaveButton] = kJoystickButton6;
    buttons[kLoadButton] = kJoystickButton7;
    pad.SetPadButtons(buttons);
  }
}

void TGameDevices::WindowMinimised(bool minimised) {
  if (sound_ != nullptr) {
    sound_->Mute(minimised, false);  // music only; it comes back with the window
  }
}

void TGameDevices::SetPanWidth(int32_t width) {
  if (sound_ != nullptr) {
    sound_->SetPanWidth(width);
  }
}

void TGameDevices::Close() {
  if (window_ != nullptr) {
    // Clears the handler first so the window can no longer call WindowMinimised on this object.
    window_->SetMinimiseHandler(nullptr);
    window_ = nullptr;
  }
  if (capture_ != nullptr) {
    capture_->Stop();
  }
  if (sound_component_ != nullptr) {
    sound_component_->CloseDevice();
  }
  window_input_.reset();
}

TSceneInput& TGameDevices::SceneInput() {
  return *scene_input_;
}

TSoundService& TGameDevices::Sound() {
  return *sound_;
}

TMenuMic& TGameDevices::Mic() {
  return *mic_;
}

TADIVEK& TGameDevices::Hub() {
  return *hub_;
}

TDDSD& TGameDevices::SoundComponent() {
  return *sound_component_;
}

}  // namespace qx

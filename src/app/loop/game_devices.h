// The sound and input devices of the running game, built in one place at
// start-up: the window's keyboard and mouse, the joysticks, the input hub with
// its pads, the sound component with the game's sound service (every sound
// file decoded here) and the microphone. The shell calls Create once, on the
// window thread, after the configuration record is read; the scenes reach the
// devices through the interfaces handed out here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/scene/menu_services.h"
#include "app/scene/scene_input.h"
#include "platform/key_mouse_state.h"

namespace platform {
class GameWindow;
class WindowInput;
}  // namespace platform

namespace qx {

class TADIVEK;
class TDDIDEX;
class TDDSD;
class TDDSDCapture;
class TGlobalVEK;
class TGlbConst;
class TOggDataCtrl;
class TSoundService;

struct TGameDevicesConfig {
  // The game window whose keyboard and mouse are read; null: no keyboard or mouse (headless).
  platform::GameWindow* Window = nullptr;
  // Open the sound card and the microphone; off: sound is built but silent, no capture.
  bool OpenAudio = false;
  // Decoding threads at start-up; 0: every core.
  int32_t DecodeThreads = 0;
};

class TGameDevices {
 public:
  TGameDevices();
  ~TGameDevices();
  TGameDevices(const TGameDevices&) = delete;
  TGameDevices& operator=(const TGameDevices&) = delete;

  // Builds every device over the global state's configuration, then applies the key
  // configuration. False when the sound service cannot start (the decoder cannot be bound, or
  // an ".ogg" file is not Ogg Vorbis); *error says why (UTF-8).
  bool Create(TGlobalVEK& glb, const TGameDevicesConfig& config, std::string* error);

  // The configuration record's keys onto the pads (start-up, room entry, game reset).
  void CfgBtn();
  // The tuning constants CfgBtn reads the look-back offset from (none: no look-back).
  void UseConstants(const TGlbConst* consts) { consts_ = consts; }
  // The window was minimised (music muted) or came back (music restored); the window's
  // minimise handler calls it.
  void WindowMinimised(bool minimised);
  // The configuration's pan width onto the sound service.
  void SetPanWidth(int32_t width);
  // Stops the sound card and the microphone before the game objects go.
  void Close();

  TSceneInput& SceneInput();
  // The keyboard and mouse the devices read: the window's input filter writes them, and so do
  // a benchmark and a headless peer that press keys without a window.
  platform::KeyMouseState& KeyMouse() { return key_mouse_; }
  TSoundService& Sound();
  TMenuMic& Mic();
  TADIVEK& Hub();
  TDDSD& SoundComponent();

 private:
  class TSceneInputAdapter;
  class TMicAdapter;

  void AddDeveloperButtons();

  TGlobalVEK* glb_ = nullptr;
  const TGlbConst* consts_ = nullptr;       // not owned
  platform::GameWindow* window_ = nullptr;  // not owned
  platform::KeyMouseState key_mouse_;
  std::unique_ptr<platform::WindowInput> window_input_;
  std::unique_ptr<TDDIDEX> input_;
  std::unique_ptr<TADIVEK> hub_;
  std::unique_ptr<TDDSD> sound_component_;
  std::unique_ptr<TOggDataCtrl> sound_;
  std::unique_ptr<TDDSDCapture> capture_;
  std::unique_ptr<TSceneInputAdapter> scene_input_;
  std::unique_ptr<TMicAdapter> mic_;
};

}  // namespace qx

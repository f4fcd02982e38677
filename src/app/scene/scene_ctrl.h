// The scene controller: owns the scene data, the match data objects (through
// the scene world) and one instance of every scene in a 21-slot table indexed
// by scene number; steps and draws the current scene and switches to the one
// it asks for. Also loads and saves the option file and hands the sound
// volumes to the sound service.
//
// Threads: everything runs on the loop thread except Draw and
// RestoreSurfaces, which the window thread runs while the loop thread waits;
// construction and destruction happen before the loop starts and after it ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/loop/frame_scenes.h"
#include "app/scene/gen_scene.h"
#include "app/scene/scene_no.h"
#include "data/scene_data.h"

namespace qx {

class TGlobalVEK;
class TRoomNet;
class TSceneFactory;
class TSceneInput;
class TSceneWorld;
class TSoundService;
class TAlpha32VEK;

// The links the controller is built with; none is owned. Renderer may be null
// (a run that draws nothing).
struct TSceneCtrlLinks {
  TAlpha32VEK* Renderer = nullptr;  // the texture and sprite manager
  TGlobalVEK* Glb = nullptr;
  TRoomNet* Net = nullptr;
  TSceneInput* Input = nullptr;
  TSoundService* Sound = nullptr;
  // Sets the effects' stereo spread on the sound service (0..4); may be empty.
  std::function<void(int32_t)> SetPanWidth;
};

class TSceneCtrl final : public TFrameScenes {
 public:
  // Builds everything in the start-up order. When a load fails the global
  // state's error text says why and no scene is created (Built() is false);
  // the caller then shows the error and closes.
  TSceneCtrl(const TSceneCtrlLinks& links, std::unique_ptr<TSceneWorld> world,
             TSceneFactory& factory);
  // Saves the options (only when they were loaded), then frees the scenes and the match data.
  ~TSceneCtrl() override;
  TSceneCtrl(const TSceneCtrl&) = delete;
  TSceneCtrl& operator=(const TSceneCtrl&) = delete;

  // All nine scenes exist.
  bool Built() const { return built_; }

  // TFrameScenes: one logic frame: the input update, the scene step, the sound tick.
  void Step(bool catch_up) override;
  // Called at the end of every logic step, catch-up and lag steps too (a headless peer logs
  // each frame it stepped); empty: nothing.
  void SetAfterStep(std::function<void()> after_step) { after_step_ = std::move(after_step); }
  void ReadPadsOnly() override;
  // Enters the scene the current one asked for, when it differs from the current
  // number. A number outside the nine filled slots is logged and ignored.
  void SwitchScene() override;
  void MakeSyncHash() override;
  void Draw() override;
  bool IsMatchScene() const override { return scene_no_ == scMatch; }
  bool IsMatchPlaying() const override;
  bool IsNetMatchPlaying() const override;
  bool PadButtonPressed(int pad, int button) const override;
  bool BothSidesHuman() const override;

  // Makes scene n current and enters it (game reset); unknown numbers are logged and ignored.
  void SetScene(TSceneNo n);
  // Reloads the battle messages and enters the current scene again (game reset).
  void ReEnterScene();
  // The current scene's Start.
  void StartScene();
  // Reloads every texture whose surface was restored (display restore event).
  void RestoreSurfaces();
  // The configuration's BGM and SE volumes and SE spread onto the sound service.
  void ApplySoundVolumes();

  // Option file "data\qxoption.vek" in the program's folder into option set 0
  // (defaults when it is missing; out-of-range fields take their defaults).
  // False when an existing file could not be read.
  bool LoadOption();
  // Option set 0 into the file, version 20500. Does nothing (true) until
  // LoadOption has run, so a start that stopped early never overwrites the
  // player's options with defaults. False when the file could not be written.
  bool SaveOption();

  TSceneNo CurrentSceneNo() const { return scene_no_; }
  // The scene in slot n, or null for an empty slot or a number out of range.
  TGenScene* Scene(int n) const;
  TSceneData& GetSceneData() { return scene_data_; }
  TSceneWorld& World() { return *world_; }

  // Save-state slot of the developer tools; 0 after construction.
  int32_t SaveSlot = 0;

 private:
  void Build(TSceneFactory& factory);
  void Progress(const char* text, int32_t count);
  void LogBadScene(int n, const char* where);
  // Enters the current scene, which the next frame draws whole.
  void EnterCurrent();
  TGenScene* Current() const { return Scene(scene_no_); }

  const TSceneCtrlLinks links_;
  TSceneData scene_data_;
  std::unique_ptr<TSceneWorld> world_;
  std::array<std::unique_ptr<TGenScene>, kSceneSlots> scenes_;
  TSceneNo scene_no_ = scTitle;
  bool built_ = false;
  bool options_loaded_ = false;
  int last_bad_scene_ = -1;  // the unknown number last logged, so a scene stuck on it logs once
  std::function<void()> after_step_;
};

}  // namespace qx

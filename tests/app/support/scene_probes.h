// Scene-controller fixtures: probe scenes, factory and world that record
// what the controller does to them, and a fixture that builds the controller
// in a fresh program folder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_factory.h"
#include "app/scene/scene_input.h"
#include "app/scene/scene_world.h"
#include "data/glb_record.h"
#include "frame_fakes.h"
#include "graphics/alpha32_vek.h"
#include "temp_program_folder.h"

namespace qx::test {

// A scene that counts its calls and asks for the number it is told to.
class TProbeScene final : public TGenScene {
 public:
  // The scene keeps only a reference to the log, so the vector must outlive it; in SceneCtrlTest
  // the fixture's own log member does.
  TProbeScene(const TSceneLinks& links, TSceneNo n, std::vector<std::string>& log)
      : TGenScene(links, n), log_(log) {}
  void Enter() override {
    TGenScene::Enter();
    ++Enters;
    log_.push_back("Enter " + std::to_string(scene_no_));
  }
  void Step() override {
    TGenScene::Step();
    ++Steps;
    log_.push_back("Step " + std::to_string(scene_no_));
    // Ask is used once: the step sets the request, then resets Ask to -1 so later steps keep
    // whatever number the scene already has. It is set after the base step, so the requested
    // number stands when Step returns.
    if (Ask >= 0) {
      next_scene_no_ = static_cast<TSceneNo>(Ask);
      Ask = -1;
    }
  }
  void Draw() override { ++Draws; }
  void Start() override { log_.push_back("Start " + std::to_string(scene_no_)); }
  // Keeps the argument of every call, in order, so a test can check which own number the
  // controller passed.
  void MakeSyncHash(int32_t own) override { HashFor.push_back(own); }

  int Enters = 0;
  int Steps = 0;
  int Draws = 0;
  int Ask = -1;  // the number the next step asks for
  std::vector<int32_t> HashFor;

 private:
  std::vector<std::string>& log_;
};

class TProbeFactory final : public TSceneFactory {
 public:
  explicit TProbeFactory(std::vector<std::string>& log) : log_(log) {}
  // Made keeps a raw pointer by scene number; it stays usable only while the returned owner keeps
  // the scene. Creating the same number again overwrites its entry.
  std::unique_ptr<TGenScene> CreateScene(TSceneNo n, const TSceneLinks& links) override {
    log_.push_back("Create " + std::to_string(n));
    auto scene = std::make_unique<TProbeScene>(links, n, log_);
    Made[n] = scene.get();
    return scene;
  }
  std::map<int, TProbeScene*> Made;

 private:
  std::vector<std::string>& log_;
};

// The scene world with switches for its loaders' outcomes.
class TProbeWorld final : public TSceneWorld {
 public:
  explicit TProbeWorld(std::vector<std::string>& log) : log_(log) {}
  void CreateObjects(TSceneData&) override { log_.push_back("CreateObjects"); }
  TAllObTx* AllObTx() override { return nullptr; }
  void ResetCharTextureSlots() override { log_.push_back("ResetCharTextureSlots"); }
  // Logged on every call; it reports failure only when DataFails is set.
  bool LoadGameData() override {
    log_.push_back("LoadGameData");
    return !DataFails;
  }
  void LoadJawsAndAssign() override { log_.push_back("LoadJawsAndAssign"); }
  // Only counted and never logged, so checks on the log's order do not see it.
  void LoadAllBody(int32_t) override { ++AllBodies; }
  void LoadSingleChar(int32_t slot, int32_t team, int32_t player, int32_t mode) override {
    log_.push_back("LoadSingleChar " + std::to_string(slot) + " " + std::to_string(team) + " " +
                   std::to_string(player) + " " + std::to_string(mode));
  }
  uint8_t MatchPhase() const override { return Phase; }
  void ReloadBattleMessages() override { log_.push_back("ReloadBattleMessages"); }

  bool DataFails = false;
  int AllBodies = 0;
  uint8_t Phase = 0;

 private:
  std::vector<std::string>& log_;
};

class SceneCtrlTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the program folder is already switched and log
  // already exists when the factory binds to it.
  SceneCtrlTest() : factory(log) {
    glb = std::make_unique<TGlobalVEK>();
    // A texture manager without a display: nothing loads, the failure flag is ours to set.
    renderer = std::make_unique<TAlpha32VEK>(nullptr, glb.get(), 1, 64);
    glb->Config.CfgData.BgmVolume = 25;
    glb->Config.CfgData.SeVolume = 50;
    glb->Config.CfgData.SePanWidth = 3;
  }

  TSceneCtrl& Make(bool textures_fail = false, bool data_fails = false) {
    auto w = std::make_unique<TProbeWorld>(log);
    // Set before the controller is built, so whatever the controller reads from the renderer
    // during construction already sees the chosen outcome.
    renderer->FailedLoads = textures_fail ? 1 : 0;
    w->DataFails = data_fails;
    // Kept before ownership moves into the controller; it stays valid only while ctrl holds that
    // world.
    world = w.get();
    TSceneCtrlLinks links;
    links.Renderer = renderer.get();
    links.Glb = glb.get();
    links.Net = &net;
    links.Input = &input;
    links.Sound = &sound;
    // Records each width the controller sets; pan_width stays -1 if this is never called.
    links.SetPanWidth = [this](int32_t w) { pan_width = w; };
    // Calling Make again replaces ctrl, destroying the previous controller and its world.
    ctrl = std::make_unique<TSceneCtrl>(links, std::move(w), factory);
    return *ctrl;
  }

  std::filesystem::path OptionFile() const { return folder.Path / "data" / "qxoption.vek"; }

  // Declared first, so it is destroyed last: the controller is gone before the program folder is
  // restored and removed.
  test::TTempProgramFolder folder;
  std::vector<std::string> log;
  TProbeFactory factory;
  test::TFakeNet net;
  TIdleSceneInput input;
  test::TRecordingSound sound;
  int32_t pan_width = -1;
  std::unique_ptr<TGlobalVEK> glb;
  std::unique_ptr<TAlpha32VEK> renderer;
  TProbeWorld* world = nullptr;
  std::unique_ptr<TSceneCtrl> ctrl;
};

}  // namespace qx::test

/*
 * Tests for the scene controller built on probe scenes and a probe world that log their calls into
 * a shared list the fixture checks. A scene asks for a switch by writing a number into its
 * NextSceneNo during Step, and the next SwitchScene acts on it only when that number's slot holds
 * a scene. Further cases cover the fixed order inside a step, the match and lock-step questions,
 * starts that stop on a texture or data failure, and where the option file is read from and
 * written to. The last test drives a scene's fade on its own.
 */
#include "app/scene/scene_ctrl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "app/scene/scene_factory.h"
#include "app/scene/scene_world.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "support/scene_probes.h"

namespace qx {
namespace {

using test::SceneCtrlTest;
using test::TProbeScene;
using test::TProbeWorld;

// One switch request, with the scene and Enter count the controller must show after it.
struct SwitchCase {
  const char* name;
  int ask;           // what the current (title) scene writes into NextSceneNo
  int expect_scene;  // the current scene after the switch
  bool entered;      // the target's Enter ran
};

class SceneSwitchTest : public SceneCtrlTest, public ::testing::WithParamInterface<SwitchCase> {};

// Step lets the title write Ask as its next scene number, and SwitchScene then reads it; a switch
// happens only in the cases that name a filled slot (12, 2, 18).
TEST_P(SceneSwitchTest, SwitchesOnlyToFilledNumbers) {
  const SwitchCase& sc = GetParam();
  TSceneCtrl& c = Make();
  TProbeScene* title = factory.Made[scTitle];
  const int title_enters = title->Enters;
  title->Ask = sc.ask;
  c.Step(false);
  c.SwitchScene();
  EXPECT_EQ(c.CurrentSceneNo(), sc.expect_scene);
  if (sc.entered) {
    EXPECT_EQ(factory.Made[sc.expect_scene]->Enters, 1);
    // Entering resets the target's own request to its number, so the next SwitchScene stays put.
    EXPECT_EQ(factory.Made[sc.expect_scene]->GetNextSceneNo(), sc.expect_scene);
  } else {
    // A refused number, or the title's own number, must not enter the title again.
    EXPECT_EQ(title->Enters, title_enters);
  }
  // The game goes on stepping and drawing the current scene.
  c.Step(false);
  c.Draw();
  TProbeScene* current = factory.Made[c.CurrentSceneNo()];
  EXPECT_GE(current->Steps, 1);
  EXPECT_EQ(current->Draws, 1);
}

INSTANTIATE_TEST_SUITE_P(SceneNumbers, SceneSwitchTest,
                         ::testing::Values(SwitchCase{"ToModeSelect", 12, 12, true},
                                           SwitchCase{"ToMatch", 2, 2, true},
                                           SwitchCase{"ToDisconnect", 18, 18, true},
                                           SwitchCase{"OwnNumberStays", 11, 11, false},
                                           SwitchCase{"EmptySlotZero", 0, 11, false},
                                           SwitchCase{"EmptySlotTen", 10, 11, false},
                                           SwitchCase{"EmptySlotTwenty", 20, 11, false},
                                           SwitchCase{"BeyondTheTable", 21, 11, false},
                                           SwitchCase{"LargestByte", 255, 11, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Five SwitchScene calls on the same unknown number 7 must write one log line, not five.
TEST_F(SceneCtrlTest, UnknownNumberIsLoggedOnceNotEachFrame) {
  TSceneCtrl& c = Make();
  factory.Made[scTitle]->Ask = 7;
  c.Step(false);
  for (int i = 0; i < 5; ++i) {
    c.SwitchScene();
  }
  const auto lines = glb->ConnectLog();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("7"), std::string::npos);
  // SetScene refuses the same way and keeps the current scene.
  c.SetScene(3);
  EXPECT_EQ(c.CurrentSceneNo(), scTitle);
  c.SetScene(scOption);
  EXPECT_EQ(c.CurrentSceneNo(), scOption);
  EXPECT_EQ(factory.Made[scOption]->Enters, 1);
}

TEST_F(SceneCtrlTest, LeftSceneKeepsItsStateAndIsEnteredOnReturn) {
  TSceneCtrl& c = Make();
  factory.Made[scTitle]->Ask = scModeSelect;
  c.Step(false);
  c.SwitchScene();
  factory.Made[scModeSelect]->Ask = scTitle;
  c.Step(false);
  c.SwitchScene();
  EXPECT_EQ(c.CurrentSceneNo(), scTitle);
  // Steps is still 1 because the title object was kept while the mode select ran, not built anew.
  EXPECT_EQ(factory.Made[scTitle]->Steps, 1);
  EXPECT_EQ(factory.Made[scTitle]->Enters, 1);  // entered again on return
  // ReEnterScene runs Enter on the current scene again without any switch.
  c.ReEnterScene();
  EXPECT_EQ(factory.Made[scTitle]->Enters, 2);
  EXPECT_EQ(log.back(), "Enter 11");
}

TEST_F(SceneCtrlTest, StepReadsInputThenStepsTheSceneThenTicksTheSound) {
  // Logs UpdateKeys with its record flag, scene number and resync value, so the order against
  // "Step 11" can be checked.
  struct RecordingInput : TIdleSceneInput {
    std::vector<std::string>* log = nullptr;
    void UpdateKeys(bool record, TSceneNo n, uint8_t resync) override {
      log->push_back("UpdateKeys " + std::to_string(record) + " " + std::to_string(n) + " " +
                     std::to_string(resync));
    }
  };
  RecordingInput recording;
  recording.log = &log;
  auto w = std::make_unique<TProbeWorld>(log);
  TSceneCtrlLinks links;
  links.Glb = glb.get();
  links.Net = &net;
  links.Input = &recording;
  links.Sound = &sound;
  TSceneCtrl c(links, std::move(w), factory);
  log.clear();
  // The resync flag reaches UpdateKeys as its third argument: "UpdateKeys 1 11 1".
  glb->Sync.ResyncFlag.store(1);
  c.Step(true);
  EXPECT_EQ(log, (std::vector<std::string>{"UpdateKeys 1 11 1", "Step 11"}));
  EXPECT_EQ(sound.Updates, 1);
  // A paused frame only reads the pads, without recording.
  c.ReadPadsOnly();
  EXPECT_EQ(log.back(), "UpdateKeys 0 11 1");
  EXPECT_EQ(factory.Made[scTitle]->Steps, 1);
  EXPECT_EQ(sound.Updates, 1);
}

TEST_F(SceneCtrlTest, MatchQuestionsFollowSceneAndPhaseAndLockStep) {
  TSceneCtrl& c = Make();
  EXPECT_FALSE(c.IsMatchScene());
  c.SetScene(scMatch);
  EXPECT_TRUE(c.IsMatchScene());
  EXPECT_FALSE(c.IsMatchPlaying());
  // Phase 2 counts as playing; lock step is still off, so it is not yet a net match.
  world->Phase = 2;
  EXPECT_TRUE(c.IsMatchPlaying());
  EXPECT_FALSE(c.IsNetMatchPlaying());
  // With lock step off, MakeSyncHash asks the match scene for nothing; once on, it asks for the
  // own member's number (2).
  c.MakeSyncHash();
  EXPECT_TRUE(factory.Made[scMatch]->HashFor.empty());
  glb->Keys.LockStepOn.store(1);
  net.Own = 2;
  EXPECT_TRUE(c.IsNetMatchPlaying());
  c.MakeSyncHash();
  EXPECT_EQ(factory.Made[scMatch]->HashFor, std::vector<int32_t>{2});
  // Control 0 means both sides human; 1 does not.
  c.GetSceneData().Settings.Control = 0;
  EXPECT_TRUE(c.BothSidesHuman());
  c.GetSceneData().Settings.Control = 1;
  EXPECT_FALSE(c.BothSidesHuman());
}

TEST_F(SceneCtrlTest, TextureFailureStopsBeforeAnySceneAndKeepsTheOptionFile) {
  // The player's options must survive a start that stopped early.
  TQXOptionRec saved{};
  saved.Version = kOptionVersion;
  saved.GameTime = 5;
  {
    std::ofstream out(OptionFile(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&saved), sizeof(saved));
  }
  // Make(true) makes the texture load fail, so no scene is built.
  Make(true);
  EXPECT_FALSE(ctrl->Built());
  EXPECT_EQ(glb->ErrMsg(), "ALib Err : \xb7\xac\xd7\xc3\xb8\xbd\xc1\xac\x93\xc7\x8d\x9e");
  for (int n = 0; n < kSceneSlots; ++n) {
    EXPECT_EQ(ctrl->Scene(n), nullptr);
  }
  // Nothing to step or draw, and nothing crashes.
  ctrl->Step(false);
  ctrl->SwitchScene();
  ctrl->Draw();
  // Destroying the controller after the failed start must leave the saved GameTime of 5 in the
  // file.
  ctrl.reset();
  std::ifstream in(OptionFile(), std::ios::binary);
  TQXOptionRec after{};
  in.read(reinterpret_cast<char*>(&after), sizeof(after));
  EXPECT_EQ(after.GameTime, 5);
}

TEST_F(SceneCtrlTest, DataLoadFailureStopsBeforeTheOptionsLoad) {
  // Make(false, true) fails the game data load; the log ends there and no option file is written
  // on exit.
  Make(false, true);
  EXPECT_FALSE(ctrl->Built());
  EXPECT_EQ(log.back(), "LoadGameData");
  ctrl.reset();
  EXPECT_FALSE(std::filesystem::exists(OptionFile()));
}

TEST_F(SceneCtrlTest, FreshStartSavesDefaultOptionsAtExit) {
  Make();
  const TQXOptionRec& opt = ctrl->GetSceneData().Options[0];
  EXPECT_EQ(opt.ComLevel, kLevelNormal);
  EXPECT_EQ(opt.GameTime, 10);
  ctrl.reset();
  ASSERT_TRUE(std::filesystem::exists(OptionFile()));
  // The default record is 136 bytes, and its first four bytes read little-endian give 20500.
  EXPECT_EQ(std::filesystem::file_size(OptionFile()), 136u);
  std::ifstream in(OptionFile(), std::ios::binary);
  unsigned char head[4] = {};
  in.read(reinterpret_cast<char*>(head), 4);
  EXPECT_EQ(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24, 20500);
}

TEST_F(SceneCtrlTest, OptionFileIsFoundFromAnyWorkingDirectoryAndClamped) {
  TQXOptionRec rec{};
  // The test expects GameTime 99 to come back as the default 10, and ShotSpeed -3 to come back as
  // 2.
  rec.GameTime = 99;  // would index past the 17-entry time table
  rec.ComLevel = kLevelVeryHard;
  rec.ShotSpeed = -3;
  {
    std::ofstream out(OptionFile(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&rec), sizeof(rec));
  }
  const auto cwd = std::filesystem::current_path();
  std::filesystem::create_directories(folder.Path / "elsewhere");
  // Runs from a subfolder: the options must still come from the program's folder.
  std::filesystem::current_path(folder.Path / "elsewhere");
  Make();
  std::filesystem::current_path(cwd);
  const TQXOptionRec& opt = ctrl->GetSceneData().Options[0];
  EXPECT_EQ(opt.ComLevel, kLevelVeryHard);  // read from the program's folder
  EXPECT_EQ(opt.GameTime, 10);              // out of range: default
  EXPECT_EQ(opt.ShotSpeed, 2);
}

TEST_F(SceneCtrlTest, SaveOptionWritesSetZeroWhicheverSetIsCurrent) {
  Make();
  TSceneData& data = ctrl->GetSceneData();
  data.Options[0].GameTime = 3;
  data.Options[1].GameTime = 7;
  // Set 1 becomes current; SaveOption must still write set 0 (GameTime 3) and leave side 1
  // current.
  data.SelectSide(1);
  ASSERT_TRUE(ctrl->SaveOption());
  EXPECT_EQ(data.CurrentSide(), 1);
  std::ifstream in(OptionFile(), std::ios::binary);
  TQXOptionRec after{};
  in.read(reinterpret_cast<char*>(&after), sizeof(after));
  EXPECT_EQ(after.GameTime, 3);
}

TEST(GenScene, FadeReachesFullVisibilityAtItsSpeed) {
  std::vector<std::string> log;
  TProbeScene scene({}, scTitle, log);
  scene.Enter();
  scene.Step();
  // At the default speed a menu goes from its entry level to 255 in one step.
  EXPECT_EQ(scene.GetFadeLevel(), 255);  // a menu is fully visible after one step
  scene.Enter();
  // A negative speed is stored as its magnitude; fifteen steps of 16 give 240, and the sixteenth
  // stops at 255 and sets the speed to 255.
  scene.SetFadeSpeed(-16);
  EXPECT_EQ(scene.GetFadeSpeed(), 16);
  for (int i = 0; i < 15; ++i) {
    scene.Step();
  }
  EXPECT_EQ(scene.GetFadeLevel(), 240);
  scene.Step();
  EXPECT_EQ(scene.GetFadeLevel(), 255);
  EXPECT_EQ(scene.GetFadeSpeed(), 255);
  // INT32_MIN has no positive counterpart, and the test expects INT32_MAX back.
  scene.SetFadeSpeed(INT32_MIN);
  EXPECT_EQ(scene.GetFadeSpeed(), INT32_MAX);
}

}  // namespace
}  // namespace qx

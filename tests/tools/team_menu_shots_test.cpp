// Pictures of the team select, the versus card, the position select and the
// options, drawn by the game's own scene controller over the data pack built
// from the repository's sources, in both languages. The PNG files are written
// to menu-shots/ under the build folder to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/net/room_net.h"
#include "app/net/session_event.h"
#include "app/scene/game_scene_factory.h"
#include "app/scene/menu_sync.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_input.h"
#include "app/scenes/match/match_world.h"
#include "app/support/key_script.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "graphics/alpha32_vek.h"
#include "graphics/display.h"
#include "platform/paths.h"
#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"
#include "sound_input/key_word.h"
#include "sound_input/pad_hub.h"
#include "sound_input/sound_service.h"
#include "tools/support/pack_fixture.h"

namespace qxdata {
namespace {

using namespace qx;

class TShotPads final : public TPadHub {
 public:
  TShotPads() : a_(device_, 0, false), b_(device_, 1, false), spare_(device_, 3, false) {}
  TDIVEK* PadByNumber(int32_t i) override { return i == 0 ? &a_ : (i == 1 ? &b_ : &spare_); }
  TDIVEK* PadOfMember(int32_t m) override { return PadByNumber(m); }
  TDIVEK* SparePad() override { return &spare_; }
  void HandIn(TKeyWord A, TKeyWord B) {
    a_.HandIn(A);
    b_.HandIn(B);
  }

 private:
  THeadlessInputDevice device_;
  TDIVEK a_;
  TDIVEK b_;
  TDIVEK spare_;
};

// The game's scene controller on a windowless display.
struct TShotRig {
  explicit TShotRig(bool English) {
    Glb.Config.CfgData.Language = English ? qx::kLanguageEnglish : qx::kLanguageJapanese;
    Display.ChangeToWindow(512, 240);
    Glb.Links.NetState = &Net;
    Glb.BuildSlotMaps();
    auto world = std::make_unique<TMatchWorld>(Glb, &Drawer, &Sound);
    TMenuServices menu;
    menu.Sound = &Sound;
    menu.Input = &Input;
    menu.Net = &Net;
    menu.Pads = &Pads;
    Factory = std::make_unique<TGameSceneFactory>(menu, *world);
    TSceneCtrlLinks links;
    links.Renderer = &Drawer;
    links.Glb = &Glb;
    links.Net = &Net;
    links.Input = &Input;
    links.Sound = &Sound;
    Ctrl = std::make_unique<TSceneCtrl>(links, std::move(world), *Factory);
  }
  // Each token (test::TokenWords) one frame of words, then a frame of nothing.
  void Play(const std::string& Script) {
    std::istringstream in(Script);
    std::string token;
    while (in >> token) {
      const auto [a, b] = test::TokenWords(token);
      Frame(a, b);
      Frame(0, 0);
    }
  }
  void Frame(TKeyWord A, TKeyWord B) {
    Pads.HandIn(A, B);
    Ctrl->Step(false);
    Drawer.ClearScreen();
    Ctrl->Draw();
    Drawer.Flush();
  }
  void Shot(const std::string& Name) {
    const std::filesystem::path dir = std::filesystem::current_path() / "menu-shots";
    std::filesystem::create_directories(dir);
    std::string why;
    EXPECT_TRUE(Display.SaveBackBufferPng(dir / (Name + ".png"), &why)) << why;
  }
  TSceneData& Data() { return Ctrl->GetSceneData(); }

  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  TDDDD Display;
  TAlpha32VEK Drawer{&Display, &Glb, 1, 10000};
  TShotPads Pads;
  TSilentSound Sound;
  TIdleSceneInput Input;
  TOfflineNet Net;
  std::unique_ptr<TGameSceneFactory> Factory;
  std::unique_ptr<TSceneCtrl> Ctrl;
};

class TeamMenuShots : public testing::RepoPackSuite {
 protected:
  TeamMenuShots() : previous_(platform::ProgramFolder()) { platform::SetProgramFolder(Folder()); }
  ~TeamMenuShots() override { platform::SetProgramFolder(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST_F(TeamMenuShots, TeamScreensAndOptionsInBothLanguages) {
  for (const bool english : {false, true}) {
    const std::string lang = english ? "-en" : "-ja";
    TShotRig rig(english);
    ASSERT_TRUE(rig.Ctrl->Built()) << rig.Glb.ErrMsg();
    TQXSceneSettings& s = rig.Data().Settings;

    // Tournament: side 0 picks team 3, the computer's team waits.
    s.Mode = mmTournament;
    s.Control = mcSide1Cpu;
    s.Team[0] = 0;
    s.Team[1] = 7;
    rig.Ctrl->SetScene(scTeamSelect);
    rig.Play("R R R 1 .");
    rig.Shot("team-select" + lang);
    rig.Play("1");
    rig.Frame(0, 0);
    EXPECT_EQ(rig.Ctrl->Scene(scTeamSelect)->GetNextSceneNo(), scVersus);
    EXPECT_EQ(s.Team[0], 3);
    EXPECT_EQ(s.Team[1], 7);

    rig.Ctrl->SetScene(scVersus);
    rig.Frame(0, 0);
    rig.Shot("versus" + lang);

    // Position select, one-to-one: side 0 has placed two members, side 1 moves its cursor;
    // then side 0 is done and shows its team's averages.
    s.Mode = mmOneToOne;
    s.Control = mcBothHuman;
    if constexpr (RegionalEdition == 1) {
      // This edition's title leads here with teams 0 and 1, the ones it has faces for.
      s.Team[0] = 0;
      s.Team[1] = 1;
    }
    rig.Ctrl->SetScene(scPosSelect);
    rig.Play("R D 1 1 ./D ./D");
    rig.Frame(0, 0);
    rig.Shot("pos-select" + lang);
    rig.Play("3 ./1");
    rig.Frame(0, 0);
    rig.Shot("pos-select-side-done" + lang);
    rig.Play("./3");
    rig.Shot("pos-select-loading" + lang);
    EXPECT_EQ(PendingSessionEvent(rig.Glb.Net.RsvEv), TReservedEvent::kLoadEnd);

    // Watch mode: the roulette spins for both sides.
    s.Mode = mmWatch;
    s.Control = mcBothCpu;
    rig.Ctrl->SetScene(scTeamSelect);
    for (int i = 0; i < 40; ++i) {
      rig.Frame(0, 0);
    }
    rig.Shot("team-select-watch" + lang);

    rig.Ctrl->SetScene(scOption);
    rig.Play("D D D");
    for (int i = 0; i < 80; ++i) {  // the help line types a letter every third frame
      rig.Frame(0, 0);
    }
    rig.Shot("options" + lang);
  }
}

}  // namespace
}  // namespace qxdata

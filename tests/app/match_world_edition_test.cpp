// The game's match world and scene factory: the controller builds over the
// real loaders and match objects, the match number gets the match scene, and
// the load-end event reloads the match textures and nothing else.
#include "app/scenes/match/match_world.h"

#include <gtest/gtest.h>

#include "app/net/room_net.h"
#include "app/net/session_event.h"
#include "app/scene/game_scene_factory.h"
#include "app/scene/scene_ctrl.h"
#include "app/scene/scene_input.h"
#include "data/glb_record.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/game_data_load.h"
#include "match/support/hand_data_pack.h"  // the hand-made data folder
#include "match/support/match_fixture.h"   // its tables
#include "platform/paths.h"
#include "sound_input/sound_service.h"

namespace qx {
namespace {

struct TWorldRig {
  TWorldRig() : Dir(test::FreshTempDir("qxworld")), Previous(platform::ProgramFolder()) {
    test::THandDataPack{}.Write(Dir);
    platform::SetProgramFolder(Dir);
  }
  ~TWorldRig() {
    platform::SetProgramFolder(Previous);
    std::filesystem::remove_all(Dir);
  }
  // The controller over a fresh match world, as the game builds it (nothing drawn).
  void Build() {
    auto world = std::make_unique<TMatchWorld>(Glb, nullptr, &Sound);
    World = world.get();
    TMenuServices menu;
    menu.Sound = &Sound;
    Factory = std::make_unique<TGameSceneFactory>(menu, *World);
    TSceneCtrlLinks links;
    links.Glb = &Glb;
    links.Net = &Net;
    links.Input = &Input;
    links.Sound = &Sound;
    Ctrl = std::make_unique<TSceneCtrl>(links, std::move(world), *Factory);
  }
  std::filesystem::path Dir;
  std::filesystem::path Previous;
  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  TSilentSound Sound;
  TIdleSceneInput Input;
  TOfflineNet Net;
  TMatchWorld* World = nullptr;
  std::unique_ptr<TGameSceneFactory> Factory;
  std::unique_ptr<TSceneCtrl> Ctrl;
};

TEST(MatchWorldTest, ControllerBuildsTheMatchSceneOverTheLoadedData) {
  TWorldRig r;
  r.Build();
  TSceneCtrl& ctrl = *r.Ctrl;
  TMatchWorld& w = *r.World;
  ASSERT_TRUE(ctrl.Built()) << r.Glb.ErrMsg();
  EXPECT_TRUE(r.Glb.ErrMsg().empty()) << r.Glb.ErrMsg();

  // The block holds the loaded rosters and tables and is linked to its objects.
  TAllObTx* block = w.AllObTx();
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block->AllObj, nullptr);
  EXPECT_GT(block->LoadedCount, 0);
  EXPECT_GT(block->RankTable[0].Col[kRankDivisorColumn], 0);
  EXPECT_EQ(&block->Env.SceneData->Settings, &ctrl.GetSceneData().Settings);
  EXPECT_EQ(block->Env.Glb, &r.Glb);

  // Only the match number gets the match scene; the others get the menus' own scenes.
  EXPECT_NE(dynamic_cast<TQXScene*>(ctrl.Scene(scMatch)), nullptr);
  for (const TSceneNo n : kFilledScenes) {
    if (n != scMatch) {
      EXPECT_EQ(dynamic_cast<TQXScene*>(ctrl.Scene(n)), nullptr) << n;
    }
  }

  // The match scene steps the real objects: a demo-less match enters its countdown.
  ctrl.SetScene(scMatch);
  for (int i = 0; i < 3; ++i) {
    ctrl.Step(false);
  }
  EXPECT_EQ(block->Env.Glb, &r.Glb);
}

TEST(MatchWorldTest, TheStandInServesTheLoadEndAndDropsRoomEvents) {
  TWorldRig r;
  TMatchWorld w(r.Glb, nullptr, &r.Sound);
  TSceneData scene;
  w.CreateObjects(scene);
  TMatchLoadDispatcher events(r.Glb, w);
  PostSessionEvent(r.Glb.Net.RsvEv, TReservedEvent::kLoginNameDlg);
  events.Dispatch();
  EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), TReservedEvent::kNone)
      << "without online play nothing serves a room event";
  EXPECT_EQ(r.Glb.Net.NetEvents.LoadEndSeen.load(), 0);
  PostSessionEvent(r.Glb.Net.RsvEv, TReservedEvent::kLoadEnd);
  events.Dispatch();
  EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), TReservedEvent::kNone);
  EXPECT_EQ(r.Glb.Net.NetEvents.SyncStarted.load(), 1);
  EXPECT_EQ(r.Glb.Net.NetEvents.LoadEndSeen.load(), 1);
}

TEST(MatchWorldTest, RefusedDataStopsTheBuildWithTheLoaderText) {
  TWorldRig r;
  test::THandDataPack bad;
  bad.ZeroShotPeriod = true;
  bad.Write(r.Dir);
  r.Build();
  EXPECT_FALSE(r.Ctrl->Built());
  EXPECT_EQ(r.Glb.ErrMsg(), "QXShootDataLoad NG");
}

}  // namespace
}  // namespace qx

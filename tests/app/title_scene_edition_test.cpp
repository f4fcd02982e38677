// The title screen driven by key words and the mouse: where each confirm leads
// and the match settings it leaves, by edition; the attract demo after 5,340
// idle frames or on button 2, its preparation, the hand-over to the match and
// the way back to the title on a key.
#include "app/scenes/title/title_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "app/net/session_event.h"
#include "app/scenes/match/match_scene.h"
#include "app/scenes/mode_select/mode_select_scene.h"
#include "data/edition.h"
#include "data/random.h"
#include "support/title_mode_rig.h"

namespace qx {
namespace {

using test::kB1;
using test::kB2;
using test::kB3;
using test::MenuFrame;
using test::Presses;

struct TTitleRig : test::TTitleModeRig {
  TTitleRig() { Scene = std::make_unique<TQXOPScene>(Links, Services, nullptr); }
  void Run(const std::vector<TKeyWord>& keys) {
    for (TKeyWord k : keys) {
      MenuFrame(*this, *Scene, k);
    }
  }
  std::unique_ptr<TQXOPScene> Scene;
};

struct TTitleCase {
  const char* What;
  std::vector<TKeyWord> Keys;
  uint8_t NameSet;     // the online name was entered before the script ran
  TSceneNo Next;       // the scene asked for at the end
  uint8_t Connection;  // ConnectionChoice
  uint8_t Mode;        // the settings the next scene starts from
  uint8_t Control;
  int32_t Team0;  // -1: not checked
  int32_t Team1;
  TReservedEvent RsvEv;  // the pending session event
  int32_t ComLevel;      // option record 0
};

std::vector<TTitleCase> TitleCases() {
  if constexpr (RegionalEdition == 1) {
    const uint8_t mode = FixedOrderMode == 1 ? 1 : 0;
    const uint8_t control = FixedOrderMode == 1 ? mcBothHuman : mcSide1Cpu;
    return {
        {"button 1: a tournament on EASY", Presses({kB1, 0}), 0, scPosSelect, 0, mode, control, 0,
         1, TReservedEvent::kNone, kLevelEasy},
        {"right, then button 3: NORMAL", Presses({kKeyRight, kB3, 0}), 0, scPosSelect, 0, mode,
         control, 0, 1, TReservedEvent::kNone, kLevelNormal},
        {"right twice: back to EASY", Presses({kKeyRight, kKeyLeft, kB1, 0}), 0, scPosSelect, 0,
         mode, control, 0, 1, TReservedEvent::kNone, kLevelEasy},
        {"nothing pressed: the title stays", Presses({0, 0}), 0, scTitle, 0, 0, 0, -1, -1,
         TReservedEvent::kNone, kLevelEasy},
    };
  } else if constexpr (NoRecordMode == 1) {
    return {
        {"button 1: the mode select", Presses({kB1, 0}), 0, scModeSelect, 0, 0, 0, -1, -1,
         TReservedEvent::kNone, kLevelNormal},
        {"left and right change nothing", Presses({kKeyRight, kB3, 0}), 0, scModeSelect, 0, 0, 0,
         -1, -1, TReservedEvent::kNone, kLevelNormal},
    };
  } else {
    return {
        {"button 1 offline: the mode select", Presses({kB1, 0}), 0, scModeSelect, ckOffline, 0, 0,
         -1, -1, TReservedEvent::kNone, kLevelNormal},
        {"lobby without a name: the name page, the title stays", Presses({kKeyRight, kB1, 0}), 0,
         scTitle, 0, 0, 0, -1, -1, TReservedEvent::kLoginNameDlg, kLevelNormal},
        {"lobby with a name: the connection menu at once", Presses({kKeyRight, 0}), 1, scLogin,
         ckLobby, 0, 0, -1, -1, TReservedEvent::kNone, kLevelNormal},
        {"left wraps to direct", Presses({kKeyLeft, 0}), 1, scLogin, ckDirect, 0, 0, -1, -1,
         TReservedEvent::kNone, kLevelNormal},
        {"right three times wraps to offline", Presses({kKeyRight, kKeyRight, kKeyRight, kB3, 0}),
         0, scModeSelect, ckOffline, 0, 0, -1, -1, TReservedEvent::kNone, kLevelNormal},
    };
  }
}

// Entering the mode select takes the edition's presets: with the alternative presets the
// computer starts at its easy level and the second side at team 2; otherwise both stay.
TEST(ModeSelectEnter, TakesTheAlternativePresetsOnlyInTheirEdition) {
  constexpr uint8_t kChosenTeam = 5;
  constexpr uint8_t kAltPresetTeam = 2;
  test::TTitleModeRig r;
  r.Options().ComLevel = kLevelNormal;
  r.Settings().Team[1] = kChosenTeam;
  TQXMSLScene scene(r.Links, r.Services, nullptr, nullptr);  // entered as it is made
  if constexpr (AltPresetMode == 1) {
    EXPECT_EQ(r.Options().ComLevel, kLevelEasy);
    EXPECT_EQ(r.Settings().Team[1], kAltPresetTeam);
  } else {
    EXPECT_EQ(r.Options().ComLevel, kLevelNormal);
    EXPECT_EQ(r.Settings().Team[1], kChosenTeam);
  }
}

TEST(TitleScene, KeyScriptsLeadWhereTheEditionSays) {
  for (const TTitleCase& c : TitleCases()) {
    TTitleRig r;
    r.Options().ComLevel = kLevelNormal;
    r.Scene->Enter();
    r.Glb.Net.NameSet = c.NameSet;
    r.Run(c.Keys);
    EXPECT_EQ(r.Scene->GetNextSceneNo(), c.Next) << c.What;
    EXPECT_EQ(r.Glb.Net.ConnectionChoice.load(), c.Connection) << c.What;
    EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), c.RsvEv) << c.What;
    EXPECT_EQ(r.Options().ComLevel, c.ComLevel) << c.What;
    EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 0) << c.What;
    EXPECT_EQ(r.Settings().Mode, c.Mode) << c.What;
    EXPECT_EQ(r.Settings().Control, c.Control) << c.What;
    if (c.Team0 >= 0) {
      EXPECT_EQ(r.Settings().Team[0], c.Team0) << c.What;
      EXPECT_EQ(r.Settings().Team[1], c.Team1) << c.What;
    }
    if (RegionalEdition == 1 && c.Next == scPosSelect) {
      EXPECT_GE(r.Sound.StopAlls, 1) << c.What << ": the title music stops";
      EXPECT_EQ(r.Options().TitleCursor, 0) << c.What;
    }
  }
}

TEST(TitleScene, EnterKeepsOnlyTheTeamsAndStartsFromAFreshTitle) {
  TTitleRig r;
  TQXSceneSettings& s = r.Settings();
  s.Mode = 1, s.Control = 2, s.Team[0] = 5, s.Team[1] = 9, s.DataVariant = 1, s.GreetingKind = 2,
  s.Court = 3, s.Formation[1] = 2;
  r.Options().ComLevel = kLevelNormal;
  r.Glb.Net.NameSet = 1;
  r.Glb.Net.LoggedIn = 1;
  r.Glb.Net.NetEvents.SyncStarted = 1;
  const int stops = r.Mic.Stops;
  r.Scene->Enter();
  EXPECT_EQ(s.Mode, 0);
  EXPECT_EQ(s.Control, 0);
  EXPECT_EQ(s.Court, 0);
  EXPECT_EQ(s.Formation[1], 0);
  EXPECT_EQ(s.Team[0], 5);
  EXPECT_EQ(s.Team[1], 9);
  EXPECT_EQ(s.DataVariant, 1);
  EXPECT_EQ(s.GreetingKind, 2);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < kSideMembers; ++i) {
      EXPECT_EQ(s.SlotOfMember[side][i], -1);
      EXPECT_EQ(s.MemberOfSlot[side][i], -1);
    }
  }
  // Every arrival asks for the online name again; the regional title starts on EASY.
  EXPECT_EQ(r.Glb.Net.NameSet.load(), 0);
  EXPECT_EQ(r.Glb.Net.LoggedIn.load(), 0);
  EXPECT_EQ(r.Glb.Net.NetEvents.SyncStarted.load(), 0);
  EXPECT_EQ(r.Options().ComLevel, RegionalEdition == 1 ? kLevelEasy : kLevelNormal);
  const TZahyou& ball = r.F.Block->Positions[kBallPosIndex];
  EXPECT_EQ(ball.X, 25600);
  EXPECT_EQ(ball.Y, 0);
  EXPECT_EQ(ball.Z, 5600);
  EXPECT_EQ(r.Mic.Stops, stops + 1) << "a microphone left open by a reset is closed";
}

TEST(TitleScene, MusicStartsOnceAndNotAgainAfterTheDemo) {
  TTitleRig r;
  r.Run({0, 0, 0});
  EXPECT_EQ(r.Sound.Bgm, std::vector<int32_t>{0});
  r.Sound.Bgm.clear();
  r.Glb.Net.NetEvents.DemoMode = 1;  // back from the demo: the title music still plays
  r.Scene->Enter();
  r.Run({0, 0});
  EXPECT_TRUE(r.Sound.Bgm.empty());
  EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 0);
}

// The demo's settings; Court and teams checked against the generator's own draws.
void ExpectDemoPrepared(TTitleRig& r, uint32_t seed) {
  const TQXSceneSettings& s = r.Settings();
  EXPECT_EQ(s.Mode, 2);
  EXPECT_EQ(s.Control, mcBothCpu);
  EXPECT_EQ(r.Glb.Net.NetEvents.RoomRequested.load(), 1);
  EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), TReservedEvent::kLoadEnd);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(s.SlotOfMember[side][i], i);
      EXPECT_EQ(s.MemberOfSlot[side][i], i);
    }
  }
  if constexpr (RegionalEdition == 1) {
    EXPECT_EQ(s.Team[0], 0);
    EXPECT_EQ(s.Team[1], 1);
    EXPECT_EQ(s.Court, 0);
    const TQXOptionRec& o = r.Options();
    EXPECT_EQ(o.SuprTrig, 1);
    EXPECT_EQ(o.SuprRng, 4);
    EXPECT_EQ(o.NiceTrig, 1);
    EXPECT_EQ(o.NiceRng, 4);
  } else {
    // Side 0's team, side 1's team, then the court, in that order.
    RandSeed = seed;
    const int32_t t0 = Random(24);
    const int32_t t1 = Random(24);
    const int32_t court = Random(5);
    EXPECT_EQ(s.Team[0], t0);
    EXPECT_EQ(s.Team[1], t1);
    EXPECT_EQ(s.Court, court);
  }
}

TEST(TitleScene, TheDemoStartsAfter5340IdleFramesEvenWhileTheChoiceChanges) {
  TTitleRig r;
  r.Scene->Enter();
  for (int f = 1; f < kTitleIdleFrames; ++f) {
    // A direction now and then changes the choice but never the idle count.
    MenuFrame(r, *r.Scene, f % 500 == 0 ? kKeyRight : 0);
    ASSERT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 0) << "frame " << f;
  }
  EXPECT_EQ(r.Scene->IdleCount(), kTitleIdleFrames - 1);
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 1);
  EXPECT_EQ(r.Settings().Mode, 2);
  EXPECT_EQ(r.Settings().Control, mcBothCpu);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTitle);
  // The first confirm frame prepares the demo and asks for the textures.
  const uint32_t seed = RandSeed;
  MenuFrame(r, *r.Scene);
  ExpectDemoPrepared(r, seed);
  // Waiting for the load: nothing more is drawn from the generator, nothing moves on.
  TakeSessionEvent(r.Glb.Net.RsvEv);
  const uint32_t after = RandSeed;
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(RandSeed, after);
  EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), TReservedEvent::kNone);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTitle);
  // The load-end notice hands over to the match.
  r.Glb.Net.NetEvents.SyncStarted = 1;
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scMatch);
}

TEST(TitleScene, Button2StartsTheDemoAtOnceAndAKeyBringsItBackToTheTitle) {
  TTitleRig r;
  r.Scene->Enter();
  MenuFrame(r, *r.Scene, kB2);
  EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 1);
  EXPECT_EQ(r.Scene->IdleCount(), kTitleIdleFrames);
  const uint32_t seed = RandSeed;
  MenuFrame(r, *r.Scene);
  ExpectDemoPrepared(r, seed);
  r.Glb.Net.NetEvents.SyncStarted = 1;
  MenuFrame(r, *r.Scene);
  ASSERT_EQ(r.Scene->GetNextSceneNo(), scMatch);

  // The demo runs in the match scene; button 2 during play ends it.
  TQXScene match(r.Links, r.Services, nullptr, nullptr);
  match.Enter();
  int frames = 0;
  while (r.F.Block->BallRec.Phase != mpPlay && frames < 400) {
    MenuFrame(r, match);
    ++frames;
  }
  ASSERT_EQ(r.F.Block->BallRec.Phase, mpPlay);
  MenuFrame(r, match, kB2);
  EXPECT_EQ(r.F.Block->BallRec.Phase, mpDemoEnd);
  MenuFrame(r, match);
  EXPECT_EQ(match.GetNextSceneNo(), scMatch) << "the players walk off first";
  // Once everybody has left the court (the match's own walk-off) the demo hands back.
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < 7; ++m) {
      r.F.Player(side, m).Pos->X = -5000;
    }
  }
  r.F.Block->BallRec.State = static_cast<uint8_t>(TQXBallState::kStopped);
  MenuFrame(r, match);
  EXPECT_EQ(match.GetNextSceneNo(), scTitle);
  EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 0);
  r.Scene->Enter();
  EXPECT_EQ(r.Scene->IdleCount(), 0);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTitle);
}

TEST(TitleScene, TheMouseChangesAndConfirmsTheConnection) {
  if constexpr (RegionalEdition == 1 || NoRecordMode == 1) {
    GTEST_SKIP() << "this edition's title has no connection line";
  } else {
    TTitleRig r;
    r.Scene->Enter();
    MenuFrame(r, *r.Scene);          // the first draw places the rectangles
    r.Mouse.MoveTo(306, 130, true);  // the right arrow
    MenuFrame(r, *r.Scene);
    EXPECT_EQ(r.Options().TitleCursor, 1);
    r.Mouse.MoveTo(202, 130, true);  // the left arrow
    MenuFrame(r, *r.Scene);
    EXPECT_EQ(r.Options().TitleCursor, 0);
    r.Mouse.MoveTo(100, 30, true);  // outside every rectangle
    MenuFrame(r, *r.Scene);
    EXPECT_EQ(r.Scene->GetNextSceneNo(), scTitle);
    r.Mouse.MoveTo(240, 130, true);  // the connection line
    MenuFrame(r, *r.Scene);
    MenuFrame(r, *r.Scene);
    EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect);
    EXPECT_FALSE(r.Sound.Requests.empty()) << "the pointer entering a rectangle sounds";
  }
}

TEST(TitleScene, ACursorFromADamagedOptionFileWrapsFromOffline) {
  if constexpr (RegionalEdition == 1 || NoRecordMode == 1) {
    GTEST_SKIP() << "this edition's title has no connection line";
  } else {
    TTitleRig r;
    r.Options().TitleCursor = 200;
    r.Scene->Enter();
    r.Glb.Net.NameSet = 1;
    r.Run(Presses({kKeyRight}));
    EXPECT_EQ(r.Options().TitleCursor, 1);
    r.Run({0});
    EXPECT_EQ(r.Glb.Net.ConnectionChoice.load(), ckLobby);
  }
}

}  // namespace
}  // namespace qx

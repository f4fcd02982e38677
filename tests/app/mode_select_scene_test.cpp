// The mode select driven by key words and the mouse: the scene each confirm
// leads to with the match settings it leaves, the level choice, the
// microphone's life and the walker's jump, and the room menu kept in step
// through the menu-sync records (bad peer bytes ignored).
#include "app/scenes/mode_select/mode_select_scene.h"

#include <gtest/gtest.h>

#include "app/net/session_event.h"
#include "app/scene/menu_sync.h"
#include "data/edition.h"
#include "data/random.h"
#include "match/all_obj.h"
#include "support/frame_fakes.h"
#include "support/menu_peer_rig.h"
#include "support/title_mode_rig.h"

namespace qx {
namespace {

// The room menu belongs to the edition with the player record: only it offers a connection.
constexpr char kNoRooms[] = "no rooms in the edition without a player record";

using test::kB1;
using test::kB2;
using test::kB3;
using test::MenuFrame;
using test::Presses;

struct TModeRig : test::TTitleModeRig {
  explicit TModeRig(bool with_room = false) {
    Scene = std::make_unique<TQXMSLScene>(Links, Services, nullptr, with_room ? &Net : nullptr);
  }
  void Run(const std::vector<TKeyWord>& keys) {
    for (TKeyWord k : keys) {
      MenuFrame(*this, *Scene, k);
    }
  }
  test::TFakeNet Net;
  std::unique_ptr<TQXMSLScene> Scene;
};

struct TModeCase {
  const char* What;
  std::vector<TKeyWord> Keys;
  TSceneNo Next;
  int32_t Mode;  // -1: not checked
  int32_t Control;
  TReservedEvent RsvEv;
};

std::vector<TModeCase> ModeCases() {
  if constexpr (NoRecordMode == 1) {
    return {
        {"tournament", Presses({kB1}), scTeamSelect, 0, mcSide1Cpu, TReservedEvent::kNone},
        {"one to one", Presses({kKeyDown, kB1}), scTeamSelect, 1, mcBothHuman,
         TReservedEvent::kNone},
        {"watch", Presses({kKeyDown, kKeyDown, kB3}), scTeamSelect, 2, mcBothCpu,
         TReservedEvent::kNone},
        {"options, up from the top", Presses({kKeyUp, kB1}), scOption, -1, -1,
         TReservedEvent::kNone},
        {"button 2 does nothing", Presses({kB2, kB1}), scTeamSelect, 0, mcSide1Cpu,
         TReservedEvent::kNone},
    };
  } else {
    return {
        {"tournament", Presses({kB1}), scTeamSelect, 0, mcSide1Cpu, TReservedEvent::kNone},
        {"one to one", Presses({kKeyDown, kB1}), scTeamSelect, 1, mcBothHuman,
         TReservedEvent::kNone},
        {"watch", Presses({kKeyDown, kKeyDown, kB3}), scTeamSelect, 2, mcBothCpu,
         TReservedEvent::kNone},
        {"options", Presses({kKeyUp, kKeyUp, kB1}), scOption, -1, -1, TReservedEvent::kNone},
        {"button 2, then confirm: back to the title", Presses({kB2, kB1}), scTitle, -1, -1,
         TReservedEvent::kHideNetWin2},
        {"team custom is taken back; the menu goes on",
         Presses({kKeyDown, kKeyDown, kKeyDown, kB1, 0, kKeyDown, kB1}), scOption, -1, -1,
         TReservedEvent::kNone},
        {"down wraps from the last item to the first", Presses({kB2, kKeyDown, kB1}), scTeamSelect,
         0, mcSide1Cpu, TReservedEvent::kNone},
    };
  }
}

TEST(ModeSelectScene, KeyScriptsLeadToTheirScenesWithTheirSettings) {
  for (const TModeCase& c : ModeCases()) {
    TModeRig r;
    r.Settings().NetMatch = 1;
    r.Scene->Enter();
    r.Run(c.Keys);
    EXPECT_EQ(r.Scene->GetNextSceneNo(), c.Next) << c.What;
    if (c.Mode >= 0) {
      EXPECT_EQ(r.Settings().Mode, c.Mode) << c.What;
      EXPECT_EQ(r.Settings().Control, c.Control) << c.What;
    }
    EXPECT_EQ(r.Settings().NetMatch, 0) << c.What;
    EXPECT_EQ(PendingSessionEvent(r.Glb.Net.RsvEv), c.RsvEv) << c.What;
    EXPECT_FALSE(r.Mic.Open) << c.What << ": the microphone closes with the confirm";
    EXPECT_FALSE(r.Scene->MicOpen()) << c.What;
  }
}

TEST(ModeSelectScene, TheMicrophoneRunsFromTheFirstFrameUntilTheSceneIsLeft) {
  TModeRig r;
  r.Scene->Enter();
  MenuFrame(r, *r.Scene);
  EXPECT_TRUE(r.Mic.Open);
  EXPECT_EQ(r.Mic.Starts, 1);
  r.Run({0, 0, 0});
  EXPECT_EQ(r.Mic.Starts, 1) << "started once a visit";
  // A lost connection leaves at once and closes it too.
  r.Glb.Net.NetEvents.CutFlag = 1;
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scLogout);
  EXPECT_FALSE(r.Mic.Open);
}

TEST(ModeSelectScene, TheWalkerJumpsWhenTheMicrophoneHearsALoudSound) {
  for (const bool loud : {false, true}) {
    TModeRig r;
    r.Scene->Enter();
    MenuFrame(r, *r.Scene);
    TQXPlayer& w = r.F.Objs->Walker();
    w.Pos->X = 53000;  // waiting past the right edge, listening
    r.Mic.Loud = loud;
    MenuFrame(r, *r.Scene);
    EXPECT_EQ(w.Pos->Z == 32000, loud) << (loud ? "loud" : "quiet");
  }
}

TEST(ModeSelectScene, TheMouseMovesTheCursorAndConfirms) {
  TModeRig r;
  r.Scene->Enter();
  MenuFrame(r, *r.Scene);
  const TClickRect item1 = r.Scene->ClickRect(1);
  r.Mouse.MoveTo(item1.Left + 4, item1.Top + 4, false);
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(r.Scene->ModeCursor(), 1);
  const TClickRect item2 = r.Scene->ClickRect(2);
  r.Mouse.MoveTo(item2.Left + 4, item2.Top + 4, true);
  MenuFrame(r, *r.Scene);
  MenuFrame(r, *r.Scene);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTeamSelect);
  EXPECT_EQ(r.Settings().Mode, 2);
}

TEST(ModeSelectScene, TheLevelStaysBetweenEasyAndHard) {
  if constexpr (NoRecordMode == 0) {
    GTEST_SKIP() << "this edition's mode select offers no level";
  } else {
    TModeRig r;
    r.Options().ComLevel = kLevelVeryHard;  // from the options or a damaged file
    r.Scene->Enter();
    EXPECT_EQ(r.Options().ComLevel, kLevelHard);
    r.Run(Presses({kKeyRight}));
    EXPECT_EQ(r.Options().ComLevel, kLevelHard);
    r.Run(Presses({kKeyLeft, kKeyLeft, kKeyLeft}));
    EXPECT_EQ(r.Options().ComLevel, kLevelEasy);
  }
}

// The room menu: host with guest 1 present, lock-step running.
struct TRoomRig : TModeRig {
  TRoomRig() : TModeRig(true) {
    Net.Active = true;
    Net.Host = true;
    Net.Members = {true, true, false, false};
    Glb.Links.NetState = &Net;
    Glb.Net.ConnectionChoice = ckLobby;
    Glb.Keys.LockStepOn = 1;
    Scene->Enter();
  }
  uint8_t* GuestRecord(int32_t g) { return ReceivedSyncRecord(Glb, scModeSelect, g).data(); }
};

TEST(ModeSelectScene, InARoomTheWalkerAndTheMicrophoneStayStill) {
  TRoomRig r;
  const uint32_t seed = RandSeed;
  TQXPlayer& w = r.F.Objs->Walker();
  w.Pos->X = 53000;
  r.Mic.Loud = true;
  r.Run({0, 0, 0});
  EXPECT_EQ(r.Mic.Starts, 0);
  EXPECT_EQ(w.Pos->X, 53000);
  EXPECT_EQ(RandSeed, seed) << "no peer-local draw from the shared generator";
}

TEST(ModeSelectScene, TheHostTakesEachGuestsSideAndStartsWhenAllAreReady) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << kNoRooms;
  }
  TRoomRig r;
  // Host on side 0 with its right key; the guest's record says side 1, ready.
  r.Run(Presses({kKeyRight}));
  EXPECT_EQ(r.Scene->SideByte(0), 1);
  uint8_t* g = r.GuestRecord(1);
  g[kSyncSceneByte] = scModeSelect;
  g[kSyncSides + 1] = 2;
  g[kSyncReady] = 1;
  r.Run({0});
  EXPECT_EQ(r.Scene->SideByte(1), 2);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect) << "the host has not pressed yet";
  r.Run(Presses({kB1, 0}));
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTeamSelect);
  EXPECT_EQ(r.Settings().Mode, 1);
  EXPECT_EQ(r.Settings().Control, mcBothHuman);
  EXPECT_EQ(r.Settings().NetMatch, 1);
  EXPECT_EQ(r.Glb.Room.SlotToMember[0], 0u);
  EXPECT_EQ(r.Glb.Room.SlotToMember[1], 1u);
}

TEST(ModeSelectScene, AMultiplayerMatchWithAnEmptySideIsRefused) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << kNoRooms;
  }
  TRoomRig r;
  uint8_t* g = r.GuestRecord(1);
  g[kSyncSceneByte] = scModeSelect;
  g[kSyncSides + 1] = 1;  // both on side 0
  g[kSyncReady] = 1;
  r.Run(Presses({kKeyRight, kB1, 0, 0}));
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect);
  EXPECT_EQ(OwnSyncRecord(r.Glb, scModeSelect, 0)[kSyncReady], 0) << "the press was taken back";
  g[kSyncSides + 1] = 2;
  r.Run(Presses({kB1, 0, 0}));
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTeamSelect);
}

TEST(ModeSelectScene, PeerRecordsWithBytesOutOfRangeAreIgnored) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << kNoRooms;
  }
  struct TCase {
    const char* What;
    size_t Byte;
    uint8_t Value;
  };
  const TCase cases[] = {{"side past leave", kSyncSides + 1, 4},
                         {"side 200", kSyncSides + 1, 200},
                         {"ready byte 7", kSyncReady, 7},
                         {"another scene", kSyncSceneByte, scTeamSelect + 1}};
  for (const TCase& c : cases) {
    TRoomRig r;
    uint8_t* g = r.GuestRecord(1);
    g[kSyncSceneByte] = scModeSelect;
    g[kSyncSides + 1] = 2;
    g[kSyncReady] = 1;
    g[c.Byte] = c.Value;
    r.Run(Presses({kKeyRight, kB1, 0, 0}));
    EXPECT_LE(r.Scene->SideByte(1), 3) << c.What;
    EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect) << c.What;
  }
  // A guest ignores a host record whose cursor or side bytes are out of range.
  TRoomRig guest;
  guest.Net.Own = 1;
  guest.Net.Host = false;
  uint8_t* h = guest.GuestRecord(0);
  h[kSyncSceneByte] = scModeSelect;
  h[kSyncCursor] = 9;
  h[kSyncReady] = 1;
  guest.Run({0, 0});
  EXPECT_EQ(guest.Scene->ModeCursor(), 0);
  EXPECT_EQ(guest.Scene->GetNextSceneNo(), scModeSelect);
  h[kSyncCursor] = 1;
  guest.Run({0});
  EXPECT_EQ(guest.Scene->ModeCursor(), 1);
  guest.Run({0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(guest.Scene->GetNextSceneNo(), scModeSelect) << "the host has not left yet";
  h[kSyncSceneByte] = scOption;
  guest.Run({0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(guest.Scene->GetNextSceneNo(), scOption) << "the guest follows the host that left";
}

TEST(ModeSelectScene, AGuestFollowsAHostThatHasMovedOn) {
  TRoomRig r;
  r.Net.Own = 1;
  r.Net.Host = false;
  uint8_t* host = r.GuestRecord(0);
  // A guest's own press is no ready byte: only the host's press is the room's.
  r.Run(Presses({kB1, 0}));
  EXPECT_EQ(OwnSyncRecord(r.Glb, scModeSelect, 0)[kSyncReady], 0);
  // A record of the next scene before the host said ready here is a late one: it stays.
  host[kSyncSceneByte] = scTeamSelect;
  r.Run({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect);
  // The host's ready press becomes the guest's, which the host waits for before it leaves.
  host[kSyncSceneByte] = scModeSelect;
  host[kSyncReady] = 1;
  r.Run({0});
  EXPECT_EQ(OwnSyncRecord(r.Glb, scModeSelect, 0)[kSyncReady], 1);
  host[kSyncSceneByte] = scTeamSelect;
  r.Run({0});
  for (int f = 0; f < 7; ++f) {
    EXPECT_EQ(r.Scene->GetNextSceneNo(), scModeSelect) << f;
    r.Run({0});
  }
  r.Run({0});
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTeamSelect);
}

// The host pressed on the options and then took the match in its last frames; the records
// with its last cursor never reached the guest, which still goes where the host went.
TEST(ModeSelectScene, AGuestGoesWhereTheHostWentThoughItsCursorCameLate) {
  if constexpr (NoRecordMode == 1) {
    GTEST_SKIP() << kNoRooms;
  }
  struct TCase {
    uint8_t CopiedCursor;
    TSceneNo HostWent;
  };
  for (const TCase c : {TCase{1, scTeamSelect}, TCase{0, scOption}}) {
    TRoomRig r;
    r.Net.Own = 1;
    r.Net.Host = false;
    uint8_t* host = r.GuestRecord(0);
    host[kSyncSceneByte] = scModeSelect;
    host[kSyncCursor] = c.CopiedCursor;
    host[kSyncReady] = 1;
    r.Run({0});
    EXPECT_EQ(r.Scene->ModeCursor(), c.CopiedCursor);
    host[kSyncSceneByte] = static_cast<uint8_t>(c.HostWent);
    host[kSyncCursor] = 0;  // a record of the next scene: its cursor is that scene's own
    for (int f = 0; f < 10; ++f) {
      r.Run({0});
    }
    EXPECT_EQ(r.Scene->GetNextSceneNo(), c.HostWent) << int{c.CopiedCursor};
  }
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// Random received records, as a broken or hostile peer might send them, on a host and on a
// guest: whatever arrives, every byte the scene keeps stays in its range.
TEST(ModeSelectScene, RandomPeerRecordsNeverLeaveTheRanges) {
  uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (const int32_t own : {0, 2}) {
    TRoomRig r;
    r.Net.Own = own;
    r.Net.Host = own == 0;
    r.Net.Members = {true, true, true, false};
    for (int frame = 0; frame < 3000; ++frame) {
      for (int32_t m = 0; m < 4; ++m) {
        uint8_t* rec = r.GuestRecord(m);
        for (size_t b = 0; b < kSyncRecordSize; ++b) {
          // Mostly well-formed records, so that some of them are taken.
          const uint8_t v = next();
          rec[b] = (v & 1) != 0 ? static_cast<uint8_t>(v % 4) : next();
        }
        rec[kSyncSceneByte] = (next() & 3) != 0 ? scModeSelect : next();
      }
      MenuFrame(r, *r.Scene, (frame % 7 == 0) ? kKeyRight : 0);
      ASSERT_STREQ(test::BrokenModeRange(*r.Scene, r.Glb), "") << frame;
      if (r.Scene->GetNextSceneNo() != scModeSelect) {
        r.Scene->Enter();
      }
    }
  }
}

}  // namespace
}  // namespace qx

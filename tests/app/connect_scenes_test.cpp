// The connection menu and the disconnect screen driven by key words and the mouse, with a
// recording dispatcher standing for the session code: which session events each screen
// posts and when, the room requests they leave, the join that a lost reply can no longer
// hold forever (button 2 and the time-out), the address checked before a join, and the
// disconnect screen's three steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/net/dialog_pages.h"
#include "app/net/session_event.h"
#include "app/net/settings_pages.h"
#include "app/scenes/connect/login_scene.h"
#include "app/scenes/connect/logout_scene.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/glb_record.h"
#include "support/frame_fakes.h"
#include "support/menu_rig.h"
#include "support/title_mode_rig.h"

namespace qx {
namespace {

using test::kB1;
using test::kB2;
using test::MenuFrame;
using test::Presses;
using Ev = TReservedEvent;

// Serves the events as the session code would, through the reactions the test gives it, and
// keeps every event it took in order.
class TRecordingEvents {
 public:
  explicit TRecordingEvents(TGlobalVEK& glb) : glb_(glb) {}
  void Dispatch() {
    const Ev e = TakeSessionEvent(glb_.Net.RsvEv);
    if (e == Ev::kNone) {
      return;
    }
    Served.push_back(e);
    if (const auto it = Reactions.find(e); it != Reactions.end()) {
      it->second();
    }
  }
  std::vector<Ev> Served;
  std::map<Ev, std::function<void()>> Reactions;

 private:
  TGlobalVEK& glb_;
};

struct TConnectRig : test::TTitleModeRig {
  explicit TConnectRig(TConnectKind kind = ckDirect) : Events(Glb) {
    Glb.Net.ConnectionChoice = kind;
    Services.Net = &Net;
    Login = std::make_unique<TQXLoginScene>(Links, Services);
    Logout = std::make_unique<TQXLogoutScene>(Links, Services, &Net);
    Events.Reactions[Ev::kDirIPDlg] = [this] {
      ShowDialogPage(Pages, Glb, TDialogPage::kDirectIp);
    };
  }
  // A frame of the connection menu and the window jobs after it.
  void Frame(TKeyWord key = 0) {
    MenuFrame(*this, *Login, key);
    Events.Dispatch();
  }
  void Run(const std::vector<TKeyWord>& keys) {
    for (TKeyWord k : keys) {
      Frame(k);
    }
  }
  TNetEvents& Flags() { return Glb.Net.NetEvents; }
  std::string HostAddress() const { return Glb.Net.Request.HostAddress; }

  test::TFakeNet Net;
  TScriptedSettingsPages Pages;
  TRecordingEvents Events;
  std::unique_ptr<TQXLoginScene> Login;
  std::unique_ptr<TQXLogoutScene> Logout;
};

TEST(LoginScene, TheFirstStepOnlyAsksForTheWindows) {
  TConnectRig r;
  r.Login->Enter();
  r.Flags().RequestBusy = 1;  // a request already waiting is not posted in the same step
  r.Frame();
  EXPECT_EQ(r.Events.Served, std::vector<Ev>{Ev::kDirWin});
  TConnectRig lobby(ckLobby);
  lobby.Frame();
  lobby.Frame();
  EXPECT_EQ(lobby.Events.Served, (std::vector<Ev>{Ev::kLobbyWin, Ev::kLobbyLogin}))
      << "the lobby's login follows on the next step";
  EXPECT_EQ(lobby.Flags().RequestBusy.load(), 1);
}

TEST(LoginScene, BuildingARoomPostsTheMakeOnceAndGoesOnWhenTheRoomIsOpen) {
  TConnectRig r;
  r.Events.Reactions[Ev::kDirMake] = [&r] {
    r.Net.Active = true;
    r.Flags().RoomRequested = 0;
  };
  r.Run(Presses({0, kB1}));
  EXPECT_EQ(r.Glb.Net.Request.Create.load(), 1);
  r.Run({0, 0});
  EXPECT_EQ(r.Events.Served, (std::vector<Ev>{Ev::kDirWin, Ev::kDirMake}));
  EXPECT_EQ(r.Login->GetNextSceneNo(), scModeSelect);
  EXPECT_EQ(r.Flags().RequestBusy.load(), 0);
}

TEST(LoginScene, AFailedMakeShowsItsTextUntilAConfirmBringsTheMenuBack) {
  TConnectRig r;
  r.Events.Reactions[Ev::kDirMake] = [&r] {
    r.Flags().RequestBusy = 0;
    r.Flags().RequestFailed = 1;
  };
  r.Run(Presses({0, kB1}));
  r.Run({0, 0, 0});
  EXPECT_EQ(r.Login->GetNextSceneNo(), scLogin);
  EXPECT_EQ(r.Flags().RequestFailed.load(), 1);
  r.Run(Presses({kB2}));
  EXPECT_EQ(r.Flags().RequestFailed.load(), 0);
  EXPECT_EQ(r.Login->MenuCursor(), 0);
}

struct TAddressCase {
  const char* What;
  std::vector<std::optional<std::string>> Answers;
  const char* Joined;  // nullptr: no join is asked for
};

TEST(LoginScene, AJoinIsAskedForOnlyWithAnAddress) {
  const std::vector<TAddressCase> cases = {
      {"an address", {"192.168.1.20"}, "192.168.1.20"},
      {"an address with a port", {"10.0.0.1:50001"}, "10.0.0.1:50001"},
      {"garbage is refused, the next answer taken", {"not.an.address", "127.0.0.1"}, "127.0.0.1"},
      {"the page closed without an answer", {std::nullopt}, nullptr},
      {"only garbage", {"300.1.1.1", "1.2.3"}, nullptr},
  };
  for (const TAddressCase& c : cases) {
    TConnectRig r;
    for (const auto& a : c.Answers) {
      r.Pages.Addresses.push_back(a);
    }
    r.Run(Presses({0, kKeyDown, kB1}));
    r.Run({0, 0});
    const bool joins = c.Joined != nullptr;
    EXPECT_EQ(r.Flags().RequestBusy.load(), joins ? 1 : 0) << c.What;
    if (joins) {
      EXPECT_EQ(r.HostAddress(), c.Joined) << c.What;
      EXPECT_EQ(r.Events.Served.back(), Ev::kDirJoin) << c.What;
    } else {
      EXPECT_EQ(r.Events.Served.back(), Ev::kDirIPDlg) << c.What;
    }
  }
}

TEST(LoginScene, TheAddressPageStartsFromAnAddressOnTheClipboard) {
  struct TClip {
    const char* Clipboard;
    const char* Shown;
  };
  for (const TClip c :
       {TClip{"  10.1.2.3 \n", "10.1.2.3"}, TClip{"hello", "127.0.0.1"}, TClip{"", "127.0.0.1"}}) {
    TConnectRig r;
    r.Pages.Clipboard = c.Clipboard;
    r.Run(Presses({0, kKeyDown, kB1}));
    ASSERT_EQ(r.Pages.Shown.size(), 1u) << c.Clipboard;
    EXPECT_EQ(r.Pages.Shown.front(), c.Shown);
  }
}

// A join whose room answers: once the synchronisation has started and the load end is seen,
// the mode select follows.
TEST(LoginScene, AJoinGoesOnWhenTheRoomIsInStep) {
  TConnectRig r;
  r.Pages.Addresses.push_back("127.0.0.1");
  r.Events.Reactions[Ev::kDirJoin] = [&r] { r.Flags().InRoom = 1; };
  r.Run(Presses({0, kKeyDown, kB1}));
  r.Run({0, 0, 0});
  EXPECT_EQ(r.Login->GetNextSceneNo(), scLogin);
  r.Flags().SyncStarted = 1;
  r.Flags().LoadEndSeen = 1;
  r.Frame();
  EXPECT_EQ(r.Login->GetNextSceneNo(), scModeSelect);
  const auto joins = std::count(r.Events.Served.begin(), r.Events.Served.end(), Ev::kDirJoin);
  EXPECT_EQ(joins, 1);
}

TEST(LoginScene, AWaitingJoinIsGivenUpWithButton2OrAfterItsTimeOut) {
  for (const bool timeout : {false, true}) {
    TConnectRig r;
    r.Pages.Addresses.push_back("127.0.0.1");
    // The room never answers the time-out's join; button 2 gives up one it took in.
    r.Events.Reactions[Ev::kDirJoin] = [&r, timeout] { r.Flags().InRoom = timeout ? 0 : 1; };
    r.Run(Presses({0, kKeyDown, kB1}));
    if (timeout) {
      for (int32_t i = 0; i < TQXLoginScene::kJoinTimeoutFrames; ++i) {
        r.Frame();
      }
    } else {
      r.Run(Presses({0, kB2}));
    }
    EXPECT_EQ(r.Events.Served.back(), Ev::kDirClose) << timeout;
    EXPECT_EQ(r.Flags().RequestBusy.load(), 0) << timeout;
    EXPECT_EQ(r.Flags().RequestFailed.load(), timeout ? 1 : 0) << timeout;
    EXPECT_EQ(r.Login->GetNextSceneNo(), scLogin) << "the menu comes back";
  }
}

// A join that failed, whatever the host answered (busy, full, the entry refused: the room log
// says which), says at the menu that it could not connect; a confirm brings the menu back.
TEST(LoginScene, AFailedJoinSaysItCouldNotConnect) {
  TConnectRig r;
  test::TTextLog text;
  r.Services.Painter = &text;
  r.Login = std::make_unique<TQXLoginScene>(r.Links, r.Services);
  r.Pages.Addresses.push_back("127.0.0.1");
  // What the session code does with a join that came back failed.
  r.Events.Reactions[Ev::kDirJoin] = [&r] {
    r.Flags().RequestBusy = 0;
    r.Flags().RequestFailed = 1;
  };
  r.Run(Presses({0, kKeyDown, kB1}));
  r.Run({0, 0});
  text.Lines.clear();
  r.Frame();
  EXPECT_TRUE(text.Has(Sjis("せつぞくできませんでした")));
  EXPECT_FALSE(text.Has(Sjis("せつぞくをえらんでください")));
  r.Run(Presses({kB1}));
  text.Lines.clear();
  r.Frame();
  EXPECT_TRUE(text.Has(Sjis("せつぞくをえらんでください"))) << "a confirm brings the menu back";
  EXPECT_EQ(r.Flags().RequestFailed.load(), 0);
}

// A room that took us in while its match is played starts us once the match is over, minutes
// later: the join's time-out no longer runs.
TEST(LoginScene, AJoinTheRoomTookInWaitsForItsStartPastTheTimeOut) {
  TConnectRig r;
  r.Pages.Addresses.push_back("127.0.0.1");
  r.Events.Reactions[Ev::kDirJoin] = [&r] { r.Flags().InRoom = 1; };
  r.Run(Presses({0, kKeyDown, kB1}));
  const int32_t longer = 3 * TQXLoginScene::kJoinTimeoutFrames;  // a match and its menus
  for (int32_t i = 0; i < longer; ++i) {
    r.Frame();
  }
  EXPECT_NE(r.Events.Served.back(), Ev::kDirClose);
  EXPECT_EQ(r.Flags().RequestFailed.load(), 0);
  r.Flags().SyncStarted = 1;
  r.Flags().LoadEndSeen = 1;
  r.Frame();
  EXPECT_EQ(r.Login->GetNextSceneNo(), scModeSelect);
}

TEST(LoginScene, BackClosesTheRoomAndGoesToTheTitle) {
  TConnectRig r;
  r.Run(Presses({0, kKeyUp, kB1}));
  EXPECT_EQ(r.Events.Served.back(), Ev::kDirClose);
  EXPECT_EQ(r.Login->GetNextSceneNo(), scTitle);
}

TEST(LoginScene, TheMouseChoosesAndConfirmsAnItem) {
  TConnectRig r;
  r.Frame();
  const TClickRect& back = r.Login->ClickRect(2);
  r.Mouse.MoveTo(back.Left + 1, back.Top + 1, false);
  r.Frame();
  EXPECT_EQ(r.Login->MenuCursor(), 2);
  r.Mouse.MoveTo(back.Left + 1, back.Top + 1, true);
  r.Frame();
  EXPECT_EQ(r.Login->GetNextSceneNo(), scTitle);
}

TEST(LoginScene, ACutLeadsToTheDisconnectScreen) {
  TConnectRig r;
  r.Frame();
  r.Flags().CutFlag = 1;
  r.Frame();
  EXPECT_EQ(r.Login->GetNextSceneNo(), scLogout);
}

TEST(LoginScene, TheSynchronisationCountdownEndsInTheModeSelect) {
  constexpr int32_t kCountdown = 180;
  TConnectRig r;
  r.Frame();
  r.Flags().SyncCountdown = kCountdown;
  for (int32_t i = 1; i < kCountdown; ++i) {
    r.Frame(kB1);
  }
  EXPECT_EQ(r.Login->GetNextSceneNo(), scLogin) << "nothing else happens meanwhile";
  EXPECT_EQ(r.Events.Served, std::vector<Ev>{Ev::kDirWin});
  r.Frame();
  EXPECT_EQ(r.Login->GetNextSceneNo(), scModeSelect);
}

TEST(LogoutScene, ThreeStepsTwentyFramesApartThenTheConnectionMenu) {
  TConnectRig r;
  r.Flags().CutFlag = 1;
  r.Logout->Enter();
  std::map<int32_t, Ev> posted;
  constexpr int32_t kFrames = 2 * TQXLogoutScene::kStepFrames + 1;
  for (int32_t frame = 1; frame <= kFrames; ++frame) {
    MenuFrame(r, *r.Logout);
    if (const Ev e = TakeSessionEvent(r.Glb.Net.RsvEv); e != Ev::kNone) {
      posted[frame] = e;
    }
    EXPECT_EQ(r.Logout->GetNextSceneNo(), frame < kFrames ? scLogout : scLogin) << frame;
  }
  const std::map<int32_t, Ev> expected = {
      {1, Ev::kASync}, {21, Ev::kDirClose}, {41, Ev::kRoomClose}};
  EXPECT_EQ(posted, expected);
  EXPECT_EQ(r.Flags().CutFlag.load(), 0);
  EXPECT_EQ(r.Net.RoomLog,
            (std::vector<std::string>{"Glb.RsvEv := reASync;", "Glb.RsvEv := reDirClose;",
                                      "Glb.RsvEv := reRoomClose;"}));
}

}  // namespace
}  // namespace qx

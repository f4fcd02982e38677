// The match scene: the clock text, the phases of an offline match and of the
// attract demo, the skip after the whistle, the next scene by edition, and the
// record a networked match leaves.
#include "app/scenes/match/match_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenes/match/match_record.h"
#include "data/edition.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "data/kana_name.h"
#include "match/support/match_fixture.h"  // the match fixture (hand-made tables)
#include "platform/text_codec.h"
#include "sound_input/pad_hub.h"
#include "support/title_mode_rig.h"

namespace qx {
namespace {

using TRecordingSound = test::TTitleModeSound;

// Every lookup returns the same fixture pad, so both sides and every member read the key word
// handed to Pad0.
class TFixturePads final : public TPadHub {
 public:
  explicit TFixturePads(TDIVEK& p) : pad_(p) {}
  TDIVEK* PadByNumber(int32_t) override { return &pad_; }
  TDIVEK* PadOfMember(int32_t) override { return &pad_; }
  TDIVEK* SparePad() override { return &pad_; }

 private:
  TDIVEK& pad_;
};

// Keeps the texts the head-up display draws.
class TTextPainter final : public TMenuPainter {
 public:
  // Each drawn string is kept in draw order so a test can search for it; the other draws do
  // nothing and bands have no width.
  std::vector<std::string> Texts;
  void DrawText(int32_t, int32_t, int32_t, std::string_view text, int32_t) override {
    Texts.emplace_back(text);
  }
  void DrawNumber(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void DrawCursor(int32_t, int32_t, int32_t) override {}
  int32_t BandWidth(int32_t) const override { return 0; }
  void DrawBand(int32_t, int32_t, int32_t, int32_t) override {}
};

struct TSceneRig {
  // Members are built in declaration order: F comes first because Pads is built over its Pad0, and
  // GameTime is set before the scene exists.
  TSceneRig() : F(2), Glb(TGlobalVEK::NoFile{}), Pads(F.Pad0) {
    F.Scene.Options[0].GameTime = 1;
    TMenuServices services;
    services.Pads = &Pads;
    services.Sound = &Sound;
    services.Painter = &Painter;
    // Built last because it keeps pointers to the pads, sound, painter and global state set up
    // above.
    Scene = std::make_unique<TQXScene>(TSceneLinks{nullptr, F.Block.get(), &Glb}, services, nullptr,
                                       nullptr);
  }
  // One frame: the pad word, then the scene's step.
  void Step(TKeyWord key = 0) {
    // The key is handed in before the step so this frame's logic reads it.
    F.Pad0.HandIn(key);
    Scene->Step();
  }
  TQXBallRec& Ball() { return F.Block->BallRec; }
  test::TMatchFixture F;
  TGlobalVEK Glb;
  TFixturePads Pads;
  TRecordingSound Sound;
  TTextPainter Painter;
  std::unique_ptr<TQXScene> Scene;
};

TEST(MatchSceneTest, FramesToTimeRoundsSecondsUp) {
  const struct {
    int32_t Frames;
    const char* Text;
  } cases[] = {{0, "００：００"},  {1, "００：０１"},     {60, "００：０１"},
               {61, "００：０２"}, {36000, "１０：００"}, {216000, "６０：００"}};
  for (const auto& c : cases) {
    // The results are compared as CP932 bytes. The time is shown in seconds, rounded up from
    // frames at 60 per second: 1 frame gives 00:01, 61 gives 00:02, and 36000 frames are 600
    // seconds, shown as 10:00.
    EXPECT_EQ(FramesToTime(c.Frames), platform::Utf8ToCp932(c.Text)) << c.Frames;
  }
}

TEST(MatchSceneTest, OfflineMatchFromWhistleToTheNextScene) {
  TSceneRig r;
  // Cleared so the check below proves that Enter sets it.
  r.F.Env.Glb = nullptr;
  r.Scene->Enter();
  // The match reports through the global state and plays each side through its player's pad.
  EXPECT_EQ(r.F.Env.Glb, &r.Glb);
  EXPECT_EQ(r.F.Env.Pads[0], InputForPlayer(&r.Pads, r.Glb, 0));
  EXPECT_EQ(r.F.Env.Pads[1], InputForPlayer(&r.Pads, r.Glb, 1));
  EXPECT_EQ(r.Ball().Phase, mpStartSync);
  // With GameTime 1 the match starts with 3600 frames, one minute at 60 frames a second.
  EXPECT_EQ(r.Ball().TimeLeft, 3600);
  r.Step();
  EXPECT_EQ(r.Ball().Phase, mpCountdown);
  EXPECT_EQ(r.Ball().StartCountdown, 220);
  int steps = 1;
  // The step cap keeps a countdown that never ends from hanging the test.
  while (r.Ball().Phase == mpCountdown && steps < 400) {
    r.Step();
    ++steps;
  }
  EXPECT_EQ(r.Ball().Phase, mpPlay);
  EXPECT_EQ(r.Sound.Sse, std::vector<int32_t>{6}) << "one whistle";
  EXPECT_EQ(r.Sound.Bgm.size(), 1u);
  // Time up with two out on each side: a draw.
  for (int side = 0; side < 2; ++side) {
    for (int m = 0; m < 2; ++m) {
      r.F.Player(side, m).Rec->Out = 1;
      r.F.Player(side, m).Rec->Revives = 0;
    }
  }
  // With one frame left the next step runs the clock out. Both sides have two out, so the result
  // is a draw: Winner 2, and Result 3 for both teams.
  r.Ball().TimeLeft = 1;
  r.Step();
  r.Step();
  EXPECT_EQ(r.Ball().Winner, 2);
  EXPECT_EQ(r.Ball().Phase, mpResult);
  EXPECT_EQ(r.F.Team(0).Rec().Result, 3);
  EXPECT_EQ(r.F.Team(1).Rec().Result, 3);
  // Button 0 in the first 90 frames does nothing; at 91..449 it skips to the end.
  r.Step(ButtonBit(0));
  // Pressed before 90 frames have passed since the whistle, the button changes nothing.
  EXPECT_LT(r.Ball().SinceWhistle, 90);
  while (r.Ball().SinceWhistle < 90) {
    r.Step();
  }
  EXPECT_EQ(r.Ball().Phase, mpAfterResult);
  EXPECT_EQ(r.Sound.Sse.back(), 9) << "draw jingle";
  r.Step();
  r.Step(ButtonBit(0));
  // The button, pressed after the result has been shown, jumps SinceWhistle to 450, the end of the
  // skip window.
  EXPECT_EQ(r.Ball().SinceWhistle, 450);
  EXPECT_EQ(r.Scene->GetNextSceneNo(), RegionalEdition == 1 ? scTitle : scTeamSelect);
}

TEST(MatchSceneTest, TimeUpGoesToTheSideWithFewerOut) {
  TSceneRig r;
  r.Scene->Enter();
  r.Ball().Phase = mpPlay;
  for (int m = 0; m < 3; ++m) {
    r.F.Player(0, m).Rec->Out = 1;
    r.F.Player(0, m).Rec->Revives = 0;
  }
  for (int m = 0; m < 2; ++m) {
    r.F.Player(1, m).Rec->Out = 1;
    r.F.Player(1, m).Rec->Revives = 0;
  }
  r.Ball().TimeLeft = 1;
  r.Step();
  // Side 0 has three out against side 1's two, so side 1 wins: the winner's team gets Result 1 and
  // the loser's Result 2.
  EXPECT_EQ(r.Ball().Winner, 1);
  EXPECT_EQ(r.F.Team(0).Rec().Result, 2);
  EXPECT_EQ(r.F.Team(1).Rec().Result, 1);
}

// A won tournament goes on to the next opponent: the computer's team steps on by one, from
// the last team back to the first, and the team select comes next.
TEST(MatchSceneTest, AWonTournamentMeetsTheNextTeam) {
  if constexpr (RegionalEdition == 1) {
    GTEST_SKIP() << "the regional edition's match returns to the title";
  }
  constexpr int32_t kMaxFrames = 1000;
  struct TCase {
    uint8_t Before;
    uint8_t After;
  };
  // The computer's team steps on by one, and 23 wraps back to 0.
  for (const TCase c : {TCase{1, 2}, TCase{22, 23}, TCase{23, 0}}) {
    SCOPED_TRACE(c.Before);
    TSceneRig r;
    r.F.Scene.Settings.Mode = mmTournament;
    r.F.Scene.Settings.Team[1] = c.Before;
    r.Scene->Enter();
    r.Ball().Phase = mpPlay;
    for (int m = 0; m < 2; ++m) {
      r.F.Player(1, m).Rec->Out = 1;
      r.F.Player(1, m).Rec->Revives = 0;
    }
    r.Ball().TimeLeft = 1;
    // Runs until the scene asks for another scene number, with a frame cap so that a missed change
    // fails the test instead of hanging it.
    for (int32_t f = 0; f < kMaxFrames && r.Scene->GetNextSceneNo() == scMatch; ++f) {
      r.Step();
    }
    EXPECT_EQ(r.Ball().Winner, 0);
    EXPECT_EQ(r.Scene->GetNextSceneNo(), scTeamSelect);
    EXPECT_EQ(r.F.Scene.Settings.Team[1], c.After);
  }
}

TEST(MatchSceneTest, NoTimeLimitNeverRunsOut) {
  TSceneRig r;
  r.F.Scene.Options[0].GameTime = 0;
  r.Scene->Enter();
  r.Ball().Phase = mpPlay;
  for (int i = 0; i < 50; ++i) {
    r.Step();
  }
  // GameTime 0 leaves TimeLeft at zero without ending the match, so there is no winner (-1).
  EXPECT_EQ(r.Ball().TimeLeft, 0);
  EXPECT_EQ(r.Ball().Winner, -1);
}

TEST(MatchSceneTest, DisplayNamesFollowTheLanguage) {
  // The member in slot 0 of side 0: a kana name at bytes 0..7 and an English one at 8..15;
  // a member with no English name shows its kana name in either language. The English
  // display has room for six characters, the Japanese one for eight.
  const std::array<uint8_t, 8> kana = {1, 2, 3, 0, 0, 0, 0, 0};
  const std::array<uint8_t, 8> latin = {60, 61, 62, 63, 0, 0, 0, 0};
  struct TCase {
    uint32_t Language;
    bool HasEnglish;
    const std::array<uint8_t, 8>& Shown;
  };
  for (const TCase& c : {TCase{kLanguageEnglish, true, latin}, TCase{kLanguageJapanese, true, kana},
                         TCase{kLanguageEnglish, false, kana}}) {
    TSceneRig r;
    r.Glb.Config.CfgData.Language = c.Language;
    const TQXSceneSettings& s = r.F.Scene.Settings;
    // ActiveChar gives a const reference, so the cast is needed to plant the test names into the
    // record the scene will read.
    auto& rec = const_cast<TQXCharRec&>(r.F.Block->ActiveChar(0, s.Team[0], s.MemberOfSlot[0][0]));
    std::memcpy(rec.Name, kana.data(), 8);
    std::memcpy(rec.Unread8, latin.data(), 8);
    if (!c.HasEnglish) {
      // An all-zero English field counts as no English name, so the kana name is shown instead.
      std::memset(rec.Unread8, 0, 8);
    }
    r.Scene->Enter();
    r.Step();
    r.Scene->DrawFrame();
    // The expected text is built with the same converter, with 5 for English and 7 for Japanese.
    const std::string expected = KanaCodeToName(std::span<const uint8_t, 8>(c.Shown),
                                                c.Language == kLanguageEnglish ? 5 : 7);
    EXPECT_NE(std::find(r.Painter.Texts.begin(), r.Painter.Texts.end(), expected),
              r.Painter.Texts.end())
        << "language " << c.Language;
  }
}

TEST(MatchSceneTest, BadGameTimeFallsBackToTenMinutes) {
  TSceneRig r;
  r.F.Scene.Options[0].GameTime = 99;
  r.Scene->Enter();
  // 99 is not a known game time, so the scene uses 36000 frames, ten minutes.
  EXPECT_EQ(r.Ball().TimeLeft, 36000);
}

TEST(MatchSceneTest, AttractDemoStartsOnTheSecondStepAndWalksOff) {
  TSceneRig r;
  r.Glb.Net.NetEvents.DemoMode = 1;
  r.Scene->Enter();
  r.Step();
  EXPECT_EQ(r.Ball().Phase, mpCountdown);
  // The demo's countdown is set to a single frame, so play starts on the next step.
  EXPECT_EQ(r.Ball().StartCountdown, 1);
  r.Step();
  EXPECT_EQ(r.Ball().Phase, mpPlay);
  EXPECT_TRUE(r.Sound.Sse.empty()) << "no whistle in the demo";
  // Button 1 ends the demo early: the players walk off.
  r.Step(ButtonBit(1));
  EXPECT_EQ(r.Ball().Phase, mpDemoEnd);
  // The ball is forced to stop so that the walk-off can finish; the loop below is capped so that a
  // walk-off that never ends fails instead of hanging.
  r.Ball().State = static_cast<uint8_t>(TQXBallState::kStopped);
  for (int i = 0; i < 3000 && r.Scene->GetNextSceneNo() == scMatch; ++i) {
    r.Step();
  }
  EXPECT_EQ(r.Scene->GetNextSceneNo(), scTitle);
  // Leaving the demo also clears the demo flag.
  EXPECT_EQ(r.Glb.Net.NetEvents.DemoMode.load(), 0);
}

TEST(MatchRecordTest, SpectatorsRecordNothingAndSidesFollowSlotParity) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  // MemberToSlot maps member to slot. The side is the slot's parity, so slots 0 and 2 play side 0.
  // A member with kNoSlot, or one past the end of the table, gets -1.
  glb.Room.MemberToSlot = {0, 1, 2, kNoSlot};
  EXPECT_EQ(OwnSideOfMember(glb, 0), 0);
  EXPECT_EQ(OwnSideOfMember(glb, 1), 1);
  EXPECT_EQ(OwnSideOfMember(glb, 2), 0) << "slot 2 plays side 0";
  EXPECT_EQ(OwnSideOfMember(glb, 3), -1);
  EXPECT_EQ(OwnSideOfMember(glb, 7), -1);
}

TEST(MatchRecordTest, TotalsStreaksAndHistory) {
  TQXGameRecord rec{};
  rec.History[0].Result = 2;
  rec.History[99].Result = 3;
  // A streak of -3 means three losses in a row; a win resets it to 1 rather than adding to it.
  SetStreak(rec, -3);
  TQXGameRecord opp{};
  std::memset(opp.Name, 'A', sizeof(opp.Name));  // no terminator
  opp.Seed = 77;
  TQXMatchResult win{};
  win.Result = 1;
  win.KnockedOut = 4;
  win.Lost = 0;
  win.Shots = 10;
  win.HitsTakenJump = 2;
  win.ShotHits = 5;
  win.OppJumpShots = 3;
  // A win with no own players lost counts as a shutout. KnockedOut, Shots, HitsTakenJump and
  // OppJumpShots go to totals 5, 7, 20 and 26.
  ApplyMatchToRecord(rec, win, opp);
  EXPECT_EQ(rec.Totals[kTotalMatches], 1u);
  EXPECT_EQ(rec.Totals[kTotalWins], 1u);
  EXPECT_EQ(GetStreak(rec), 1) << "a win after losses restarts the streak";
  EXPECT_EQ(rec.Totals[kTotalLongestStreak], 1u);
  EXPECT_EQ(rec.Totals[kTotalShutouts], 1u);
  EXPECT_EQ(rec.Totals[5], 4u);
  EXPECT_EQ(rec.Totals[7], 10u);
  EXPECT_EQ(rec.Totals[20], 2u);
  EXPECT_EQ(rec.Totals[kTotalShotHits], 5u);
  EXPECT_EQ(rec.Totals[26], 3u);
  EXPECT_EQ(rec.History[0].Result, 1);
  EXPECT_EQ(rec.History[0].OpponentSeed, 77u);
  // The opponent's name has no terminator, yet it reads back as exactly 64 characters, so the copy
  // and the read stay within the field.
  EXPECT_EQ(NameText(rec.History[0].OpponentName), std::string(64, 'A'));
  // The new match goes to History[0] and the older entries move down one place.
  EXPECT_EQ(rec.History[1].Result, 2);
  TQXMatchResult loss{};
  loss.Result = 2;
  loss.Lost = 2;
  ApplyMatchToRecord(rec, loss, opp);
  EXPECT_EQ(GetStreak(rec), -1);
  EXPECT_EQ(rec.Totals[kTotalShutouts], 1u);
  // The loss adds its two lost players to total 6. It turns the streak negative and leaves the
  // shutout count alone.
  EXPECT_EQ(rec.Totals[6], 2u);
}

// A session that is always active, where only slot 1 counts as a member; the own slot can be set,
// and room log lines are kept for inspection.
class TFakeNet final : public TMatchNet {
 public:
  int32_t Own = 0;
  bool Active() const override { return true; }
  int32_t OwnSlot() const override { return Own; }
  bool IsMember(int32_t slot) const override { return slot == 1; }
  int32_t AvgRttMs() const override { return 0; }
  void SleepMs(int32_t) override {}
  void AddRoomLog(std::string_view text) override { RoomLines.emplace_back(text); }
  std::vector<std::string> RoomLines;
};

TEST(MatchSyncHashTest, HistoryAndSnapshotTest) {
  TSceneRig r;
  r.Scene->Enter();
  for (int i = 0; i < 20; ++i) {
    r.Scene->MakeSyncHash(0);
    // Every hash falls within 1..251.
    EXPECT_GE(r.Glb.Sync.Hash[0], 1);
    EXPECT_LE(r.Glb.Sync.Hash[0], 251);
  }
  const uint8_t newest = r.Glb.Sync.Hash[0];
  r.Glb.Sync.SnapshotTest = 1;
  // The mark goes out on every step until the request is answered (by the record that carries
  // it), however many steps a frame runs; the history keeps the real hashes.
  for (int step = 0; step < 3; ++step) {
    r.Scene->MakeSyncHash(0);
    EXPECT_EQ(r.Pads.PadOfMember(0)->OwnRecord().Hash, kRcvHashResync) << step;
  }
  // Each call shifts the history down one place, so three calls later the earlier newest hash sits
  // at index 3.
  EXPECT_EQ(r.Glb.Sync.Hash[3], newest) << "three places older";
  EXPECT_NE(r.Glb.Sync.Hash[0], kRcvHashResync);
  r.Glb.Sync.SnapshotTest = 0;
  r.Scene->MakeSyncHash(0);
  // Once the request is cleared, the own record carries the real newest hash again.
  EXPECT_EQ(r.Pads.PadOfMember(0)->OwnRecord().Hash, r.Glb.Sync.Hash[0]);
}

TEST(MatchRecordTest, NetworkedMemberInSlotTwoRecordsItsOwnSide) {
  TSceneRig r;
  TFakeNet net;
  // Member 2 sits in slot 2, so it plays side 0, and its opponent's record is member 1's.
  net.Own = 2;
  r.Glb.Room.MemberToSlot = {0, 1, 2, kNoSlot};
  SetNameText(r.Glb.Records.MemberRecords[1].Name, "OPP");
  r.Glb.Records.MemberRecords[1].Seed = 4242;
  r.Glb.Keys.LockStepOn = 1;
  r.Glb.Records.RecordSent = 1;
  TMenuServices services;
  services.Sound = &r.Sound;
  // The scene is built with the fake session and sound only, so it runs as a networked match.
  TQXScene scene(TSceneLinks{nullptr, r.F.Block.get(), &r.Glb}, services, nullptr, &net);
  scene.Enter();
  r.Ball().Phase = mpPlay;
  r.Ball().StartCountdown = 0;
  // Side 0 (this member's side) is beaten: side 1 wins.
  for (int m = 0; m < 4; ++m) {
    r.F.Player(0, m).Rec->Out = 1;
    r.F.Player(0, m).Rec->Revives = 0;
  }
  r.F.Pad0.HandIn(0);
  scene.Step();
  ASSERT_EQ(r.Ball().Winner, 1);
  // The record is written once 90 frames have passed since the whistle.
  while (r.Ball().SinceWhistle < 90) {
    scene.Step();
  }
  EXPECT_EQ(r.Sound.Sse.back(), 8) << "the opponent's side won";
  EXPECT_EQ(r.Glb.Records.MatchResult[0].Result, 2);
  EXPECT_EQ(r.Glb.Records.MatchResult[0].Lost, 4);
  EXPECT_EQ(r.Glb.Records.MatchResult[1].Result, 0) << "the other side's block is untouched";
  EXPECT_EQ(r.Glb.Records.OwnRecord.History[0].Result, 2);
  EXPECT_EQ(NameText(r.Glb.Records.OwnRecord.History[0].OpponentName), "OPP");
  EXPECT_EQ(r.Glb.Records.OwnRecord.History[0].OpponentSeed, 4242u);
  // Writing the record clears RecordSent.
  EXPECT_EQ(r.Glb.Records.RecordSent.load(), 0);
}

TEST(MatchRecordTest, SpectatorLeavesTheRecordAlone) {
  TSceneRig r;
  TFakeNet net;
  // Member 3 maps to kNoSlot, so it only watches.
  net.Own = 3;
  r.Glb.Room.MemberToSlot = {0, 1, kNoSlot, kNoSlot};
  r.Glb.Keys.LockStepOn = 1;
  TMenuServices services;
  TQXScene scene(TSceneLinks{nullptr, r.F.Block.get(), &r.Glb}, services, nullptr, &net);
  scene.Enter();
  r.Ball().Phase = mpPlay;
  for (int m = 0; m < 4; ++m) {
    r.F.Player(1, m).Rec->Out = 1;
    r.F.Player(1, m).Rec->Revives = 0;
  }
  // 95 frames take the match past the 90-frame mark at which a player's record would be written.
  for (int i = 0; i < 95; ++i) {
    r.F.Pad0.HandIn(0);
    scene.Step();
  }
  EXPECT_EQ(r.Ball().Phase, mpAfterResult);
  EXPECT_EQ(r.Glb.Records.OwnRecord.Totals[kTotalMatches], 0u);
  EXPECT_EQ(r.Glb.Records.MatchResult[0].Result, 0);
  EXPECT_EQ(r.Glb.Records.MatchResult[1].Result, 0);
}

}  // namespace
}  // namespace qx

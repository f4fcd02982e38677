/*
 * Exercises TGlobalVEK built with NoFile, so no record file is involved. The object's fields are
 * set directly and its methods' results are read back. FakeNet and FakeCaption are assigned to the
 * Links pointers so a test can flip network state or capture the caption without a real connection
 * or window. The tests cover rating derivation from totals, member-to-slot maps, the status
 * countdown, error texts, the connection log's cap and saving, member record reset, net event
 * clearing, loading progress, and bounded name copying.
 */
#include "data/glb_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/support/temp_dir.h"

namespace {

// Stands in for the network view that TGlobalVEK reads through Links.NetState; a test changes
// active and own_slot between calls.
class FakeNet final : public qx::TNetView {
 public:
  bool IsActive() const override { return active; }
  int32_t OwnSlot() const override { return own_slot; }
  bool active = true;
  int32_t own_slot = 0;
};

// Keeps only the most recent caption, so a test sees what ShowProgress last wrote.
class FakeCaption final : public qx::TCaptionView {
 public:
  void SetCaption(std::string_view text) override { caption = text; }
  std::string caption;
};

TEST(ComputeRatingTest, RatingFromTotals) {
  struct Case {
    uint32_t games, wins, hits_taken /*[16]*/, opp_shots /*[22]*/, shots /*[7]*/;
    int32_t streak;
    uint32_t rating;
  };
  // Each row gives totals and the expected rating. Zero games gives 1, and one game and one win
  // gives 2, the 2 x games cap. Fifty games with a streak of -3 gives 112.5 - 15, truncated to 97.
  // The last two rows use extreme counts and streaks and still expect results inside 1 to 99.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 1},
      {1, 1, 0, 0, 0, 1, 2},          // 53.75, capped at 2 x games
      {10, 7, 3, 9, 30, 2, 20},       // 220, capped at 2 x games
      {50, 25, 40, 99, 200, -3, 97},  // 112.5 - 15: a losing streak lowers the rating
      {50, 0, 100, 0, 0, -10, 1},     // far below 1
      {0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, INT_MAX, 99},  // no overflow
      {0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0, INT_MIN, 1},
  };
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  for (const Case& c : cases) {
    // The same object is reused for every row, so the totals are cleared first; otherwise an index
    // left over from a previous row would change the result.
    std::memset(glb.Records.OwnRecord.Totals, 0, sizeof(glb.Records.OwnRecord.Totals));
    glb.Records.OwnRecord.Totals[qx::kTotalMatches] = c.games;
    glb.Records.OwnRecord.Totals[qx::kTotalWins] = c.wins;
    glb.Records.OwnRecord.Totals[16] = c.hits_taken;
    glb.Records.OwnRecord.Totals[22] = c.opp_shots;
    glb.Records.OwnRecord.Totals[7] = c.shots;
    // The streak is stored through SetStreak instead of being set on a field.
    qx::SetStreak(glb.Records.OwnRecord, c.streak);
    glb.ComputeRating();
    EXPECT_EQ(glb.Records.OwnRecord.Rating, c.rating) << c.games << " games, streak " << c.streak;
  }
}

TEST(SlotMapTest, OfflineIdentityOnlineBySide) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  FakeNet net;
  // BuildSlotMaps consults this view. While it is active, members get slots from their side bytes;
  // once inactive, both maps become the identity.
  glb.Links.NetState = &net;
  // Members 0 and 2 on side one, member 1 on side two, member 3 watching.
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 0] = 1;
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 1] = 2;
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 2] = 1;
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 3] = 0;
  // Members with side 1 or 2 are expected to receive consecutive slots in member order. Side 0
  // gives 255, which marks "no slot" in both maps, and the unused entries of the nine-entry
  // SlotToMember also hold 255.
  glb.BuildSlotMaps();
  EXPECT_EQ(glb.Room.MemberToSlot, (std::array<uint32_t, 4>{0, 1, 2, 255}));
  EXPECT_EQ(glb.Room.SlotToMember,
            (std::array<uint32_t, 9>{0, 1, 2, 255, 255, 255, 255, 255, 255}));

  // A side byte that is no side leaves the member without a slot.
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 3] = 200;
  glb.BuildSlotMaps();
  EXPECT_EQ(glb.Room.MemberToSlot[3], 255u);

  // Offline, every member and slot maps to itself, whatever the side bytes hold.
  net.active = false;
  glb.BuildSlotMaps();
  EXPECT_EQ(glb.Room.MemberToSlot, (std::array<uint32_t, 4>{0, 1, 2, 3}));
  EXPECT_EQ(glb.Room.SlotToMember, (std::array<uint32_t, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SlotMapTest, LocalSlotOfThisPeer) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  // A null NetState counts as offline, so slot 0.
  EXPECT_EQ(glb.LocalPlayerSlot(), 0u) << "no network: offline";
  FakeNet net;
  net.active = false;
  glb.Links.NetState = &net;
  EXPECT_EQ(glb.LocalPlayerSlot(), 0u);

  net.active = true;
  net.own_slot = 2;
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 0] = 1;
  glb.Room.SceneSync[qx::TGlobalVEK::kSideBytesAt + 2] = 2;
  // Member 1 has no side in this fresh object, so member 0 gets slot 0 and member 2 gets slot 1.
  // own_slot is therefore read as a member index into the map.
  glb.BuildSlotMaps();
  EXPECT_EQ(glb.LocalPlayerSlot(), 1u);
  net.own_slot = 3;
  EXPECT_EQ(glb.LocalPlayerSlot(), 255u) << "a member without a side plays no slot";
}

// A message set for n ticks makes TickStatusMsg return true n - 1 times. The n-th tick returns
// false and clears the text, so a count of 1 clears at once.
TEST(GlobalStateTest, StatusMessageCountsDown) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  glb.SetStatusMsg("saved", 1);
  EXPECT_FALSE(glb.TickStatusMsg());
  EXPECT_EQ(glb.StatusMsg(), "");
  glb.SetStatusMsg("three", 3);
  EXPECT_TRUE(glb.TickStatusMsg());
  EXPECT_TRUE(glb.TickStatusMsg());
  EXPECT_EQ(glb.StatusMsg(), "three");
  EXPECT_FALSE(glb.TickStatusMsg());
  EXPECT_EQ(glb.StatusMsg(), "");
  EXPECT_FALSE(glb.TickStatusMsg());
}

TEST(GlobalStateTest, ErrorTexts) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  using qx::TErrorKind;
  const std::pair<TErrorKind, const char*> kinds[] = {
      {TErrorKind::kFileNotFound, "File Not Found : x"},
      {TErrorKind::kInitFailed, "Init Failed : x"},
      {TErrorKind::kFileVerErr, "File Ver Err : x"},
      {TErrorKind::kALibErr, "ALib Err : x"},
      {TErrorKind::kOther, "Err : x"}};
  for (const auto& [kind, text] : kinds) {
    // Reset on each pass, so every row shows that ReportError itself raises the flag.
    glb.ErrFlag = 0;
    glb.ReportError(kind, "x");
    EXPECT_EQ(glb.ErrMsg(), text);
    EXPECT_EQ(glb.ErrFlag.load(), 1);
  }
}

TEST(GlobalStateTest, ConnectionLogKeepsTenThousandLinesAndSavesWithCrLf) {
  qxtest::TempDir dir;
  platform::SetProgramFolder(dir.path());
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  for (int i = 1; i <= 10001; ++i) {
    glb.AddLog("line " + std::to_string(i));
  }
  const std::vector<std::string> log = glb.ConnectLog();
  ASSERT_EQ(log.size(), 10000u);
  EXPECT_EQ(log.back(), "line 10000");

  qx::TGlobalVEK small(qx::TGlobalVEK::NoFile{});
  small.AddLog("a");
  small.AddLog("b");
  // The number picks the file name, which gives ConnectLog2.txt in the program folder.
  small.Net.ConnectLogNumber = 2;
  ASSERT_TRUE(small.SaveConnectLog());
  std::ifstream in(dir / "ConnectLog2.txt", std::ios::binary);
  // Every line is followed by CR LF, including the last one.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb\r\n");

  platform::SetProgramFolder(dir / "no-such-folder");
  // The failure is returned as false, and a line about it is appended to the log.
  EXPECT_FALSE(small.SaveConnectLog()) << "reported, not thrown";
  // Restores an empty program folder so later tests do not write into this temporary folder, which
  // is removed when dir goes out of scope.
  platform::SetProgramFolder({});
  const std::vector<std::string> after = small.ConnectLog();
  ASSERT_EQ(after.size(), 3u) << "the failed save is in the log, to be saved again later";
  EXPECT_EQ(after.back().rfind("connection log not saved: ", 0), 0u) << after.back();
}

// A closing game can no longer save its log: what still goes wrong (the last saves) is
// said on stderr instead of vanishing with the log.
TEST(GlobalStateTest, AClosedLogPassesItsLinesToStderr) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  glb.AddLog("while running");
  // After CloseLog, AddLog sends each line to stderr with a newline and no longer appends it to
  // the in-memory log.
  glb.CloseLog();
  testing::internal::CaptureStderr();
  glb.AddLog("record file not saved: disk full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "record file not saved: disk full\n");
  EXPECT_EQ(glb.ConnectLog(), std::vector<std::string>{"while running"});
}

TEST(GlobalStateTest, MemberRecordsResetClearsEveryOtherSlot) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  for (auto& member : glb.Records.MemberRecords) {
    member.Seed = 555;
  }
  glb.Records.OwnRecord.Seed = 42;
  // Expected to copy the own record into member slot 0 and zero slots 1 to 3.
  glb.ResetMemberRecords();
  EXPECT_EQ(glb.Records.MemberRecords[0].Seed, 42u);
  for (int m = 1; m < 4; ++m) {
    EXPECT_EQ(glb.Records.MemberRecords[static_cast<size_t>(m)].Seed, 0u) << "slot " << m;
  }
}

TEST(GlobalStateTest, ClearNetEventsLeavesTheConnectionChoice) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  glb.Net.NetEvents.CutFlag = 1;
  glb.Net.NetEvents.MeasureTarget = -1;
  glb.Net.NetEvents.SyncCountdown = 180;
  glb.Net.NetEvents.DemoMode = 1;
  glb.Net.ConnectionChoice = qx::ckLobby;
  glb.Net.LoggedIn = 1;
  glb.Room.SceneSync[1243] = 9;
  // Every net event and the scene sync byte must return to zero, while the connection choice and
  // the login state must survive.
  glb.ClearNetEvents();
  EXPECT_EQ(glb.Net.NetEvents.CutFlag.load(), 0);
  EXPECT_EQ(glb.Net.NetEvents.MeasureTarget.load(), 0);
  EXPECT_EQ(glb.Net.NetEvents.SyncCountdown.load(), 0);
  EXPECT_EQ(glb.Net.NetEvents.DemoMode.load(), 0);
  EXPECT_EQ(glb.Room.SceneSync[1243], 0);
  EXPECT_EQ(glb.Net.ConnectionChoice.load(), qx::ckLobby);
  EXPECT_EQ(glb.Net.LoggedIn.load(), 1);
}

TEST(GlobalStateTest, ProgressGoesToTheCaptionAndNotTheLog) {
  qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  FakeCaption caption;
  glb.Links.OwnerForm = &caption;
  // Three of ten marks are filled with '!' and the rest with '.', and the default text follows
  // when none is given.
  glb.ShowProgress(3);
  EXPECT_EQ(caption.caption, "!!!....... - NOW LOADING -");
  glb.ShowProgress(4, "SOUND");
  EXPECT_EQ(caption.caption, "!!!!...... SOUND");
  EXPECT_TRUE(glb.ConnectLog().empty()) << "loading steps never enter the connection log";
}

TEST(GameRecordTest, NamesAreCopiedWithABound) {
  char name[64];
  // Seventy characters go into a 64-byte buffer: 63 are kept and byte 63 is the terminating NUL.
  qx::SetNameText(name, std::string(70, 'A'));
  EXPECT_EQ(qx::NameText(name), std::string(63, 'A'));
  EXPECT_EQ(name[63], 0);

  // A double-byte character that would not fit whole is left out.
  qx::SetNameText(name, std::string(62, 'B') + "\x82\xa0");
  // The two-byte character would need bytes 62 and 63, leaving no room for the NUL, so it is
  // dropped whole.
  EXPECT_EQ(qx::NameText(name), std::string(62, 'B'));

  // A received name without any NUL is read as its 64 bytes, no further.
  std::memset(name, 'C', sizeof(name));
  EXPECT_EQ(qx::NameText(name), std::string(64, 'C'));
}

}  // namespace

// One answer applied to the lobby data: the list bounded to 128 players,
// unparsable numbers ignored, the lock read as a flag, the chat lines taken in
// order and the session ids kept.
#include "online/lobby/lobby_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace qx {
namespace {

// Puts the reply header in front of the given key lines and parses the result. A failed read is
// recorded as a test failure, but its Reply is still returned, so a caller goes on with whatever
// was parsed.
TLobbyReply Reply(const std::string& lines) {
  const TLobbyReplyRead read = ReadLobbyReply("qxlobby\n@@@\n" + lines);
  EXPECT_TRUE(read.ok());
  return read.Reply;
}

// n listed players: player i has id 10+i and name "p<i>", status 1.
std::string Players(int n, const std::string& lognum) {
  // lognum comes first and is passed as text, so a case can give an empty, negative or unparsable
  // count. For example, Players(2, "2") lists id 10 "p0" and id 11 "p1", both with status 1.
  std::string text = "lognum=" + lognum + "\n";
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    text += "st" + k + "=1\nid" + k + "=" + std::to_string(10 + i) + "\nnm" + k + "=p" + k + "\n";
  }
  return text;
}

// Keeps only each line's Text and drops its Marked flag, so a whole log can be compared with a
// plain list of strings.
std::vector<std::string> Texts(const TLobbyApplied& applied) {
  std::vector<std::string> texts;
  for (const TLobbyLine& line : applied.Lines) {
    texts.push_back(line.Text);
  }
  return texts;
}

TEST(LobbyState, TheListedCountIsClampedAndAnUnparsableOneIgnored) {
  // The count set by the first answer. The second answer's lognum either replaces it or leaves it
  // as it was.
  constexpr int32_t kKeptBefore = 3;
  struct TCase {
    const char* Lognum;
    int32_t Count;
  };
  // The table's rules: a count above the bound is clamped to kLobbyPlayers. -1 keeps the old
  // count. -2 and below give 0. An empty value, a non-number, or a value too large for int32 keeps
  // the old count.
  const TCase cases[] = {
      {"2", 2},
      {"0", 0},
      {"128", kLobbyPlayers},
      {"129", kLobbyPlayers},
      {"500", kLobbyPlayers},
      {"2147483647", kLobbyPlayers},
      {"-1", kKeptBefore},
      {"-2", 0},
      {"-2147483648", 0},
      {"", kKeptBefore},
      {"x", kKeptBefore},
      {"99999999999", kKeptBefore},
  };
  // Each case starts from a fresh lobby with three players. It then gets an answer listing two
  // players under the case's lognum.
  for (const TCase& c : cases) {
    TLobbyAPlayer lobby;
    lobby.Apply(lrPoll, Reply("err=0\n" + Players(kKeptBefore, "3")), "");
    lobby.Apply(lrPoll, Reply("err=0\n" + Players(2, c.Lognum)), "");
    EXPECT_EQ(lobby.PlayerCount, c.Count) << c.Lognum;
  }
  TLobbyAPlayer lobby;
  // The second lognum key in the same answer is ignored, so the count stays at 3 rather than being
  // clamped from 500.
  lobby.Apply(lrPoll, Reply("err=0\n" + Players(kKeptBefore, "3") + "lognum=500\n"), "");
  EXPECT_EQ(lobby.PlayerCount, kKeptBefore) << "the first lognum counts";
}

TEST(LobbyState, PlayerFieldsAreRangeCheckedAndBounded) {
  TLobbyAPlayer lobby;
  const std::string long_name(300, 'n');
  // Player 0 is a host whose name is too long and whose room is locked with "*". Player 1 has an
  // unparsable status and an empty lock. Players 2 and 3 have statuses outside the range. Player
  // 3's data keys put the field index before the player index: d03 is field 0 of player 3.
  lobby.Apply(lrPoll,
              Reply("err=0\nlognum=4\n"
                    "st0=2\nid0=7\nnm0=" +
                    long_name +
                    "\nip0=192.0.2.7\nrst0=1\nrmax0=4\nrpass0=*\n"
                    "st1=x\nid1=8\nnm1=b\nrpass1=\n"
                    "st2=9\nid2=9\n"
                    "st3=-5\nid3=10\nd03=12\nd13=30\nd23=20\n"),
              "");
  const TLobbyPlayer& host = lobby.Players[0];
  EXPECT_EQ(host.Status, lsHostWaiting);
  EXPECT_EQ(host.Name.size(), TLobbyPlayer::kNameBytes);
  EXPECT_TRUE(host.Locked);
  EXPECT_EQ(host.Ip, "192.0.2.7");
  EXPECT_EQ(lobby.Players[1].Status, lsLoggedOut) << "unparsable status";
  EXPECT_FALSE(lobby.Players[1].Locked);
  EXPECT_EQ(StatusName(lobby.Players[2].Status), "") << "a status out of range shows nothing";
  EXPECT_EQ(StatusName(lobby.Players[3].Status), "");
  EXPECT_EQ(lobby.Players[3].Data[0], "12");
  EXPECT_EQ(lobby.Players[3].Data[2], "20");
  // Only player 0, whose status is host-waiting, forms a room, and RoomIndex maps that room back
  // to player slot 0.
  EXPECT_EQ(lobby.RoomCount, 1);
  EXPECT_EQ(lobby.RoomIndex[0], 0u);
  // StatusName returns CP932 bytes, so it is converted before being compared with the UTF-8
  // literal.
  EXPECT_EQ(platform::Cp932ToUtf8(StatusName(lsHostWaiting)), "ホスト待機中");
}

// A missing name keeps the old one; an empty lock value opens the room.
TEST(LobbyState, AMissingFieldKeepsItsValueAndAnEmptyLockOpensTheRoom) {
  TLobbyAPlayer lobby;
  lobby.Apply(lrPoll, Reply("err=0\nlognum=1\nst0=2\nnm0=host\nrpass0=*\n"), "");
  // This answer has no nm0, so the name must survive, while the empty rpass0 must clear the lock.
  lobby.Apply(lrPoll, Reply("err=0\nlognum=1\nst0=2\nrpass0=\n"), "");
  EXPECT_EQ(lobby.Players[0].Name, "host");
  EXPECT_FALSE(lobby.Players[0].Locked);
}

TEST(LobbyState, NewChatLinesAreShownOldestFirstWithinTheirCap) {
  constexpr size_t kNone = 0;
  struct TCase {
    const char* Name;
    const char* Seen;
    const char* Newest;
    TLobbyRequestKind Kind;
    size_t Shown;        // lines shown, the newest (c0) last
    const char* Oldest;  // the first line shown
    const char* SeenAfter;
  };
  // Shown is the gap between Seen and Newest, capped by kNewChatCap, or by kFirstChatCap when Seen
  // is "0". For example, going from 30 to 33 shows c2, c1, c0. A Newest below Seen shows nothing
  // but is still adopted. An unparsable Newest leaves ChLn as it was. Going from INT_MIN to
  // INT_MAX must stay at the cap.
  const TCase cases[] = {
      {"three new", "30", "33", lrPoll, 3, "c2", "33"},
      {"capped at twenty", "30", "57", lrPoll, TLobbyAPlayer::kNewChatCap, "c19", "57"},
      {"the first answer after a clear shows ten", "0", "57", lrPoll, TLobbyAPlayer::kFirstChatCap,
       "c9", "57"},
      {"an own chat is shown by the window", "30", "32", lrChat, 1, "c0", "32"},
      {"a restarted service shows nothing", "30", "4", lrPoll, kNone, "", "4"},
      {"the same position shows nothing", "30", "30", lrPoll, kNone, "", "30"},
      {"an unparsable position is ignored", "30", "3x", lrPoll, kNone, "", "30"},
      {"a huge jump stays capped", "-2147483648", "2147483647", lrPoll, TLobbyAPlayer::kNewChatCap,
       "c19", "2147483647"},
  };
  // Twenty-five lines, c0 newest, so every cap has more lines than it takes.
  std::string all_lines;
  for (int j = 0; j < 25; ++j) {
    all_lines += "ch_ad" + std::to_string(j) + "=c" + std::to_string(j) + "\n";
  }
  for (const TCase& c : cases) {
    TLobbyAPlayer lobby;
    lobby.Ids.ChLn = c.Seen;
    // lognum=-1 leaves the player list untouched, so only the chat part of the answer matters.
    const TLobbyApplied applied = lobby.Apply(
        c.Kind, Reply("err=0\nlognum=-1\nch_ln=" + std::string(c.Newest) + "\n" + all_lines), "");
    std::vector<std::string> shown;
    for (const TLobbyLine& line : applied.Lines) {
      // Marked lines and any other log text are left out; only the c-lines count.
      if (!line.Marked && line.Text.rfind("c", 0) == 0) {
        shown.push_back(line.Text);
      }
    }
    ASSERT_EQ(shown.size(), c.Shown) << c.Name;
    if (!shown.empty()) {
      EXPECT_EQ(shown.front(), c.Oldest) << c.Name;
      EXPECT_EQ(shown.back(), "c0") << c.Name;
    }
    EXPECT_EQ(lobby.Ids.ChLn, c.SeenAfter) << c.Name;
  }
}

TEST(LobbyState, AMissingChatLineIsSkipped) {
  TLobbyAPlayer lobby;
  lobby.Ids.ChLn = "5";
  // Going from 5 to 8 expects ch_ad2, ch_ad1 and ch_ad0. ch_ad1 is absent and is skipped without
  // an empty line in its place.
  const TLobbyApplied applied =
      lobby.Apply(lrPoll, Reply("err=0\nch_ln=8\nch_ad2=a\nch_ad0=c\n"), "");
  EXPECT_EQ(Texts(applied), (std::vector<std::string>{"a", "c"}));
}

// Only the line err=0: logged in, and the log shows time + " " + msg, both empty.
TEST(LobbyState, ABareSuccessfulLoginLogsIn) {
  TLobbyAPlayer lobby;
  const TLobbyApplied applied = lobby.Apply(lrLogin, Reply("err=0\n"), "");
  EXPECT_TRUE(applied.LoginSucceeded);
  EXPECT_EQ(Texts(applied), std::vector<std::string>{" "});
}

TEST(LobbyState, TheLoginKeepsTheIdAndKeyAndLaterAnswersCannotChangeThem) {
  TLobbyAPlayer lobby;
  // The login answer is the only one whose id and key are stored. Later answers update updt only
  // when it has a value.
  lobby.Apply(lrLogin, Reply("err=0\nid=12\nkey=00ff\nupdt=3\n"), "");
  EXPECT_EQ(lobby.Ids.OwnId, "12");
  EXPECT_EQ(lobby.Ids.Key, "00ff");
  lobby.Apply(lrPoll, Reply("err=0\nid=99\nkey=dead\nupdt=4\n"), "");
  EXPECT_EQ(lobby.Ids.OwnId, "12");
  EXPECT_EQ(lobby.Ids.Key, "00ff");
  EXPECT_EQ(lobby.Ids.Updt, "4");
  lobby.Apply(lrPoll, Reply("err=0\nupdt=\n"), "");
  EXPECT_EQ(lobby.Ids.Updt, "4") << "an empty updt keeps the last";
}

TEST(LobbyState, ErrorsAndSuccessesGoToTheLogAsTheRequestSays) {
  struct TCase {
    TLobbyRequestKind Kind;
    const char* Answer;
    std::vector<std::string> Log;
    bool ListsChanged;
  };
  // Login, room and logout answers log "time msg" even on success, while a poll logs only on an
  // error. A successful chat logs the text passed to Apply. A chat answer without err logs the
  // time-less " down".
  const TCase cases[] = {
      {lrLogin, "err=5\ntime=10:00\nmsg=full\n", {"10:00 full"}, true},
      {lrPoll, "err=0\ntime=t\nmsg=m\n", {}, true},
      {lrPoll, "err=2\ntime=t\nmsg=no session\n", {"t no session"}, true},
      {lrRoomMake, "err=0\ntime=t\nmsg=made\n", {"t made"}, true},
      {lrRoomIn, "err=4\ntime=t\nmsg=wrong password\n", {"t wrong password"}, true},
      {lrLogout, "err=0\ntime=t\nmsg=bye\nlognum=0\n", {"t bye"}, false},
      {lrChat, "err=0\n", {"me >> hello"}, true},
      {lrChat, "msg=down\n", {" down"}, true},
  };
  for (const TCase& c : cases) {
    TLobbyAPlayer lobby;
    // Two players are listed first, so the later check can tell whether an answer's list was read.
    // A logout's lognum=0 must leave the count at 2.
    lobby.Apply(lrPoll, Reply("err=0\n" + Players(2, "2")), "");
    const TLobbyApplied applied = lobby.Apply(c.Kind, Reply(c.Answer), "me >> hello");
    EXPECT_EQ(Texts(applied), c.Log) << c.Answer;
    EXPECT_EQ(applied.ListsChanged, c.ListsChanged) << c.Answer;
    EXPECT_EQ(lobby.PlayerCount, 2) << "a logout's list is not read: " << c.Answer;
    EXPECT_EQ(applied.ChatDone, c.Kind == lrChat);
  }
}

// "Not logged in" (err 2) says the service lost the session, except to a login (a refused
// login is only refused) and to a logout (the player is leaving anyway).
TEST(LobbyState, ANotLoggedInAnswerLosesTheSessionExceptToALoginOrALogout) {
  struct TCase {
    TLobbyRequestKind Kind;
    const char* Err;
    bool Lost;
  };
  // Only err 2 loses the session. Other codes, an out-of-range code and an empty err do not.
  const TCase cases[] = {
      {lrPoll, "2", true},    {lrChat, "2", true},      {lrRoomMake, "2", true},
      {lrRoomIn, "2", true},  {lrRoomClose, "2", true}, {lrLogin, "2", false},
      {lrLogout, "2", false}, {lrPoll, "0", false},     {lrPoll, "1", false},
      {lrRoomIn, "3", false}, {lrPoll, "20", false},    {lrPoll, "", false},
  };
  for (const TCase& c : cases) {
    // The kind is printed as its number, enough to tell the failing case apart.
    SCOPED_TRACE(std::to_string(c.Kind) + " err=" + c.Err);
    TLobbyAPlayer lobby;
    const TLobbyApplied applied =
        lobby.Apply(c.Kind, Reply(std::string("err=") + c.Err + "\nlognum=-1\n"), "");
    EXPECT_EQ(applied.SessionLost, c.Lost);
  }
}

// Forgetting the lobby (the session lost) empties the lists and the ids, counts included.
TEST(LobbyState, ForgettingTheLobbyEmptiesTheListsAndTheIds) {
  TLobbyAPlayer lobby;
  // Player 1 has host-waiting status, which gives the one room checked below.
  lobby.Apply(lrLogin,
              Reply("err=0\nid=21\nkey=abcd\nupdt=5\nlognum=2\nst0=1\nid0=21\nnm0=me\n"
                    "st1=2\nid1=30\nnm1=host\n"),
              "");
  ASSERT_EQ(lobby.PlayerCount, 2);
  ASSERT_EQ(lobby.RoomCount, 1);
  ASSERT_EQ(lobby.Ids.OwnId, "21");
  lobby.Forget();
  EXPECT_EQ(lobby.PlayerCount, 0);
  EXPECT_EQ(lobby.RoomCount, 0);
  EXPECT_TRUE(lobby.Players[0].Name.empty());
  EXPECT_TRUE(lobby.Ids.OwnId.empty());
  EXPECT_TRUE(lobby.Ids.Key.empty());
  // ChLn goes back to "0" rather than empty. With "0", the next answer shows at most kFirstChatCap
  // lines, as in the chat table's first-answer-after-a-clear case.
  EXPECT_EQ(lobby.Ids.ChLn, "0");
}

}  // namespace
}  // namespace qx

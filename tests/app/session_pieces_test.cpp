// The pieces the session code builds on: the pending event taken in one step (a post made
// while another is served waits for the next frame), the direct address a join accepts, the
// name the name page leaves everywhere, the room requests the lobby's pages leave (sizes,
// passwords, the room entered), and the close-down stages offline and in a room.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/net/dialog_pages.h"
#include "app/net/direct_address.h"
#include "app/net/session_event.h"
#include "app/net/settings_pages.h"
#include "app/shell/close_down.h"
#include "app/shell/shell_flags.h"
#include "data/glb_record.h"
#include "platform/text_codec.h"
#include "support/frame_fakes.h"

namespace qx {
namespace {

using Ev = TReservedEvent;

// The serve lambda takes the slot in one step. The first serve takes kSyncWait and posts kSyncJoin
// while it is being served. That post lands in the slot the take just emptied, so the second serve
// finds kSyncJoin and the third finds kNone and records nothing.
TEST(SessionEvent, APostMadeWhileAnotherIsServedWaitsForTheNextServe) {
  std::atomic<uint8_t> rsv_ev{0};
  PostSessionEvent(rsv_ev, Ev::kSyncWait);
  std::vector<Ev> served;
  const auto serve = [&] {
    const Ev e = TakeSessionEvent(rsv_ev);
    if (e == Ev::kNone) {
      return;
    }
    served.push_back(e);
    if (e == Ev::kSyncWait) {
      // Posting from inside the serve stands for a network handler posting meanwhile; it must not
      // be lost, nor served in this same call.
      PostSessionEvent(rsv_ev, Ev::kSyncJoin);  // a network handler posts meanwhile
    }
  };
  serve();
  serve();
  serve();
  // Exactly two events are served, in order; the third call returned at kNone without pushing.
  EXPECT_EQ(served, (std::vector<Ev>{Ev::kSyncWait, Ev::kSyncJoin}));
  // Two posts before one serve: the later one is served.
  PostSessionEvent(rsv_ev, Ev::kMeasure);
  // The slot holds one event, so this post replaces kMeasure, which is never served.
  PostSessionEvent(rsv_ev, Ev::kSyncStart);
  EXPECT_EQ(TakeSessionEvent(rsv_ev), Ev::kSyncStart);
  // A take leaves the slot empty, so a second take in a row yields kNone.
  EXPECT_EQ(TakeSessionEvent(rsv_ev), Ev::kNone);
}

// Port is checked only where Valid is true; invalid cases carry 0, which is never compared.
struct TAddressCase {
  const char* Text;
  bool Valid;
  uint16_t Port;
};

// With no port, an address takes kRoomPort. Ports 1 to 65535 are accepted, while 0, 65536, an
// empty port, a signed port or a second colon are refused. Octets over 255, a leading zero, a
// leading space, an empty or lettered octet, or a count other than four are refused.
TEST(DirectAddress, FourNumbersAndAnOptionalPort) {
  constexpr uint16_t kOwnPort = 5;
  constexpr uint16_t kHighestPort = 65535;
  const std::vector<TAddressCase> cases = {
      {"127.0.0.1", true, kRoomPort},
      {"255.255.255.255", true, kRoomPort},
      {"0.0.0.0", true, kRoomPort},
      {"10.0.0.1:5", true, kOwnPort},
      {"10.0.0.1:65535", true, kHighestPort},
      {"10.0.0.1:65536", false, 0},
      {"10.0.0.1:0", false, 0},
      {"10.0.0.1:", false, 0},
      {"10.0.0.1:+5", false, 0},
      {"256.0.0.1", false, 0},
      {"1.2.3", false, 0},
      {"1.2.3.4.5", false, 0},
      {"01.2.3.4", false, 0},
      {" 1.2.3.4", false, 0},
      {"1..3.4", false, 0},
      {"a.b.c.d", false, 0},
      {"", false, 0},
      {"localhost", false, 0},
      {"1.2.3.4:5:6", false, 0},
  };
  for (const TAddressCase& c : cases) {
    const TDirectAddressParse a = ParseDirectAddress(c.Text);
    EXPECT_EQ(a.ok(), c.Valid) << c.Text;
    // A refusal always carries a non-empty reason, and an acceptance carries none.
    EXPECT_EQ(a.reason.empty(), c.Valid) << c.Text;
    // The port is compared only when both sides agree the text is valid, so a wrong verdict
    // reported above is not followed by a pointless port check.
    if (a.ok() && c.Valid) {
      EXPECT_EQ(a.Address.Port, c.Port) << c.Text;
    }
  }
  const TDirectAddressParse a = ParseDirectAddress("192.168.0.7");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.Address.Ip, (std::array<uint8_t, 4>{192, 168, 0, 7}));
}

// An empty name becomes the nameless name. The limit counts characters, not bytes: 31 'a' keep 30
// bytes, while 32 two-byte kana keep 60 bytes. A trailing lone lead byte (0x82 after "ab") is
// dropped. The result goes to the own record, member record 0, the online name and the room name,
// and NameSet becomes 1.
TEST(LoginName, TheNameGoesEverywhereCutToItsLimits) {
  struct TNameCase {
    const char* What;
    std::string Typed;
    std::string Kept;
  };
  // The expected names are converted to CP932 because that is the encoding the records are
  // compared in.
  const std::string nobody = platform::Utf8ToCp932("なぞのひと");
  const std::string a31(31, 'a');
  const std::string kana32 =
      platform::Utf8ToCp932("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ");
  // Thirty characters of two bytes each.
  constexpr size_t kThirtyDoubleBytes = 60;
  const std::vector<TNameCase> cases = {
      {"a plain name", "Ken", "Ken"},
      {"empty: the nameless name", "", nobody},
      {"31 characters: cut to 30", a31, a31.substr(0, kLoginNameChars)},
      {"32 double-byte characters: cut to 30, whole characters", kana32,
       kana32.substr(0, kThirtyDoubleBytes)},
      {"a lead byte at the end is dropped", std::string("ab\x82", 3), "ab"},
  };
  for (const TNameCase& c : cases) {
    // Each case gets a fresh TGlobalVEK, so one case's name cannot carry into the next.
    TGlobalVEK glb(TGlobalVEK::NoFile{});
    ApplyLoginName(glb, c.Typed);
    EXPECT_EQ(std::string(glb.Records.OwnRecord.Name), c.Kept) << c.What;
    EXPECT_EQ(std::string(glb.Records.MemberRecords[0].Name), c.Kept) << c.What;
    EXPECT_EQ(std::string(glb.Net.OnlineName), c.Kept) << c.What;
    EXPECT_EQ(std::string(glb.Net.RoomName), c.Kept) << c.What;
    EXPECT_EQ(glb.Net.NameSet.load(), 1) << c.What;
  }
}

// The name page's field first offers the nameless name, even to a record that kept a name from
// an earlier run; a close keeps the record's name; once a name is given, the page offers it.
TEST(LoginName, TheNamePageStartsNamelessThenOffersTheNameGivenAndACloseKeepsIt) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  // "Old" stands for a name kept in the record from an earlier run.
  std::strcpy(glb.Records.OwnRecord.Name, "Old");
  TScriptedSettingsPages pages;
  // Each nullopt is a close: the first and third showings close the page, and the second gives
  // "New".
  pages.Names = {std::nullopt, "New", std::nullopt};
  ShowDialogPage(pages, glb, TDialogPage::kLoginName);
  // The close left the record's name alone and NameSet at 0.
  EXPECT_EQ(std::string(glb.Records.OwnRecord.Name), "Old");
  EXPECT_EQ(glb.Net.NameSet.load(), 0);
  ShowDialogPage(pages, glb, TDialogPage::kLoginName);
  EXPECT_EQ(std::string(glb.Records.OwnRecord.Name), "New");
  ShowDialogPage(pages, glb, TDialogPage::kLoginName);
  const std::string nobody = platform::Utf8ToCp932("なぞのひと");
  // Shown records what the field offered each time: the nameless name twice (despite "Old"), then
  // "New" once it had been given.
  EXPECT_EQ(pages.Shown, (std::deque<std::string>{nobody, nobody, "New"}));
}

// RoomMax is clamped to kMinRoomMax..kMaxRoomMax, so 8 asked gives four and 0 gives two. Passwords
// of nine letters, with a space, or in double-byte text are refused, while six letters are taken.
// A refusal leaves RequestBusy at 0.
TEST(LobbyPages, ARoomToMakeKeepsItsSizeInTwoToFourAndAPasswordThatFits) {
  struct TCase {
    const char* What;
    TRoomCreate Create;
    bool Taken;
    int32_t Size;
  };
  const std::vector<TCase> cases = {
      {"open, two", {kMinRoomMax, ""}, true, kMinRoomMax},
      {"locked, four", {kMaxRoomMax, "kagi77"}, true, kMaxRoomMax},
      {"eight asked: four", {8, "abc"}, true, kMaxRoomMax},
      {"none asked: two", {0, ""}, true, kMinRoomMax},
      {"nine letters refused", {kMinRoomMax, "abcdefghi"}, false, 0},
      {"a space refused", {kMinRoomMax, "a b"}, false, 0},
      {"double-byte refused", {kMinRoomMax, platform::Utf8ToCp932("かぎ")}, false, 0},
  };
  for (const TCase& c : cases) {
    TGlobalVEK glb(TGlobalVEK::NoFile{});
    EXPECT_EQ(ApplyRoomCreate(glb, c.Create), c.Taken) << c.What;
    EXPECT_EQ(glb.Net.NetEvents.RequestBusy.load(), c.Taken ? 1 : 0) << c.What;
    if (c.Taken) {
      EXPECT_EQ(glb.Net.Request.Create.load(), 1) << c.What;
      EXPECT_EQ(glb.Net.Request.RoomMax.load(), c.Size) << c.What;
      EXPECT_EQ(std::string(glb.Net.Request.RoomPass), c.Create.Password) << c.What;
    }
  }
}

TEST(LobbyPages, ARoomToEnterNeedsItsAddressIdAndAPasswordThatFits) {
  struct TCase {
    const char* What;
    std::string Address;
    std::string Id;
    std::string Password;
    bool Taken;
  };
  // One byte over kLobbyIdBytes.
  const std::string long_id(kLobbyIdBytes + 1, '7');
  const std::vector<TCase> cases = {
      {"a locked room", "192.0.2.10", "12", "kagi77", true},
      {"an open room on a port", "192.0.2.10:50123", "12", "", true},
      {"no address listed", "", "12", "", false},
      {"no id", "192.0.2.10", "", "", false},
      {"an id too long", "192.0.2.10", long_id, "", false},
      {"a password too long", "192.0.2.10", "12", "abcdefghi", false},
  };
  for (const TCase& c : cases) {
    TGlobalVEK glb(TGlobalVEK::NoFile{});
    // Create is preset to 1 so that a taken entry visibly clears it to 0, marking the request as
    // an entry rather than a creation.
    glb.Net.Request.Create.store(1);
    EXPECT_EQ(ApplyRoomEntry(glb, c.Address, c.Id, c.Password), c.Taken) << c.What;
    EXPECT_EQ(glb.Net.NetEvents.RequestBusy.load(), c.Taken ? 1 : 0) << c.What;
    if (c.Taken) {
      EXPECT_EQ(glb.Net.Request.Create.load(), 0) << c.What;
      EXPECT_EQ(std::string(glb.Net.Request.HostAddress), c.Address) << c.What;
      EXPECT_EQ(std::string(glb.Net.Request.RoomId), c.Id) << c.What;
      EXPECT_EQ(std::string(glb.Net.Request.RoomPass), c.Password) << c.What;
    }
  }
}

// ForgetRoomPassword empties RoomPass. Likewise, a direct address given after a locked creation
// clears the creation's password, so a direct join carries none.
TEST(LobbyPages, ThePasswordIsForgottenAndADirectJoinHasNone) {
  TGlobalVEK glb(TGlobalVEK::NoFile{});
  ASSERT_TRUE(ApplyRoomEntry(glb, "192.0.2.10", "12", "kagi77"));
  ForgetRoomPassword(glb);
  EXPECT_EQ(std::string(glb.Net.Request.RoomPass), "");
  ASSERT_TRUE(ApplyRoomCreate(glb, {kMinRoomMax, "kagi77"}));
  ASSERT_TRUE(ApplyDirectAddress(glb, "10.0.0.2"));
  EXPECT_EQ(std::string(glb.Net.Request.RoomPass), "");
}

// The stages: offline the first call after the request ends the program and serves nothing;
// in a room the connection is cut, events keep being served, and the 61st call ends it.
TEST(CloseDown, OfflineAtOnceInARoomAfterSixtyOneFrames) {
  for (const bool in_room : {false, true}) {
    TShellFlags flags;
    test::TFakeNet net;
    net.Active = in_room;
    TNetEvents events;
    int ended = 0;
    // The callback counts the runs of the end, so a second run would show as 2.
    TCloseDown stages(flags, net, events, [&ended] { ++ended; });
    // Before ExitStage is set, Advance keeps returning true.
    EXPECT_TRUE(stages.Advance()) << "running: events are served";
    flags.ExitStage = 1;
    int served = 0;
    int calls = 0;
    // The loop stops at the end, or after twice kLastStage calls so that an end that never comes
    // cannot loop forever.
    while (ended == 0 && calls < 2 * TCloseDown::kLastStage) {
      ++calls;
      served += stages.Advance() ? 1 : 0;
    }
    EXPECT_EQ(ended, 1) << in_room;
    // In a room the end comes on call kLastStage, with events served on the kLastStage - 1 calls
    // before it. Offline it comes on the first call with nothing served.
    EXPECT_EQ(calls, in_room ? TCloseDown::kLastStage : 1) << in_room;
    EXPECT_EQ(served, in_room ? TCloseDown::kLastStage - 1 : 0) << in_room;
    // Only a room's close sets CutFlag; NoDraw is set in both cases.
    EXPECT_EQ(events.CutFlag.load(), in_room ? 1 : 0) << in_room;
    EXPECT_EQ(flags.NoDraw.load(), 1) << in_room;
    EXPECT_FALSE(stages.Advance()) << "after the end nothing more is served";
    EXPECT_EQ(ended, 1) << "the end runs once";
  }
}

}  // namespace
}  // namespace qx

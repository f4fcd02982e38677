// The lobby's answers to every request word, good and bad, without HTTP.
#include "lobby_state.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cp932_text.h"
#include "server/support/lobby_fixture.h"

namespace qxlobby::testing {
namespace {

using std::string_view_literals::operator""sv;
// The value each field gets in the injection test: a CR LF, then text shaped like the reply lines
// "lognum=500" and "err=0", a bare LF, a CR and a NUL. The sv literal keeps the embedded NUL and
// the trailing "y"; a view built from the plain const char* would stop at the NUL.
constexpr std::string_view kInjected = "x\r\nlognum=500\nerr=0\r\0y"sv;  // NUL included
// The lognum value an answer carries when it sends no player list: in every error reply, and in a
// poll whose qx_updt matches the current list.
constexpr std::string_view kNoList = "-1";
// Clock steps on either side of the lobby's silence timeout. A player who polls every
// kWithinTimeoutMs is expected to stay. One silent for three such steps (90,000 ms), or for
// kPastTimeoutMs, is expected to be dropped.
constexpr std::int64_t kPastTimeoutMs = 61'000;
constexpr std::int64_t kWithinTimeoutMs = 30'000;
// Twelve digits is more than the ten any 32-bit unsigned value needs, so this cannot be a valid
// id, level or room size however it is parsed.
constexpr const char* kTooLongNumber = "123456789012";  // twelve characters
// Two to the 32nd, one past the largest 32-bit unsigned value. It has ten digits, like 4294967295,
// which PlayerDataIsListed expects to be accepted. Only a range check, not a length check, can
// refuse it.
constexpr const char* kAboveU32 = "4294967296";
// A size inside the two-to-four range that rooms are clamped to; used for the unlocked room made
// in the table.
constexpr const char* kOpenRoomSize = "3";

// Who asks in a case: the values "$aid", "$akey" (alice, in the lobby),
// "$bid", "$bkey" (bob, host of a locked two-place room) are put in.
enum class TAsker { kAlice, kBob };

// One row of the request table: a label, who sends it, the fields, and the error ErrOf must read
// back. The rows set which failures count as a session fault and which as a bad request. A
// missing, empty, wrong, over-long or non-numeric id or key gives kNoSession. Malformed numbers in
// the other fields give kBadRequest.
struct TRequestCase {
  // Shown in test output and turned into the gtest parameter name, so it must stay unique after
  // every non-alphanumeric character becomes an underscore.
  const char* What;
  // Decides which address the request comes from, and so whose session it can pass as.
  TAsker From;
  // Name-value pairs in the order sent. Values that are exactly "$aid", "$akey", "$bid" or "$bkey"
  // are replaced before sending; any other value goes out as written.
  TFields Fields;
  // Rows that expect anything but kOk also check that the reply carries no list and no update
  // marker.
  TLobbyErr Expect;
};

// Every request word with good fields, missing ones, bad numbers and wrong sessions.
const TRequestCase kRequestCases[] = {
    {"login",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"qx_dt0", "12"}},
     TLobbyErr::kOk},
    {"login without a name", TAsker::kAlice, {{"q", "login"}}, TLobbyErr::kBadRequest},
    {"login with a name of line breaks only",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "\r\n"}},
     TLobbyErr::kBadRequest},
    {"login with a letter in a number",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"qx_dt1", "12x"}},
     TLobbyErr::kBadRequest},
    {"login with a number above 32 bits",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"qx_dt2", kAboveU32}},
     TLobbyErr::kBadRequest},
    {"login with a huge number",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"qx_dt0", kTooLongNumber}},
     TLobbyErr::kBadRequest},
    {"login with a negative level",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"qx_dt0", "-1"}},
     TLobbyErr::kBadRequest},
    {"login with a bad chat line number",
     TAsker::kAlice,
     {{"q", "login"}, {"qx_name", "carol"}, {"ch_ln", " 7"}},
     TLobbyErr::kBadRequest},
    {"logout",
     TAsker::kAlice,
     {{"q", "logout"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"ch_ln", "-1"}},
     TLobbyErr::kOk},
    {"logout without a key",
     TAsker::kAlice,
     {{"q", "logout"}, {"qx_id", "$aid"}},
     TLobbyErr::kNoSession},
    {"logout without an id",
     TAsker::kAlice,
     {{"q", "logout"}, {"qx_key", "$akey"}},
     TLobbyErr::kNoSession},
    {"logout of someone else by id",
     TAsker::kAlice,
     {{"q", "logout"}, {"qx_id", "$bid"}, {"qx_key", "$akey"}},
     TLobbyErr::kNoSession},
    {"logout with someone else's key",
     TAsker::kAlice,
     {{"q", "logout"}, {"qx_id", "$bid"}, {"qx_key", "$bkey"}},
     TLobbyErr::kNoSession},
    {"poll",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"ch_ln", "0"}},
     TLobbyErr::kOk},
    {"chat",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"ch_ms", "alice > hi"}},
     TLobbyErr::kOk},
    {"poll with a wrong key",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", "0123456789abcdef0123456789abcdef"}},
     TLobbyErr::kNoSession},
    {"poll with an empty key",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", ""}},
     TLobbyErr::kNoSession},
    {"poll with a huge id",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", kTooLongNumber}, {"qx_key", "$akey"}},
     TLobbyErr::kNoSession},
    {"poll with a letter in the id",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "1a"}, {"qx_key", "$akey"}},
     TLobbyErr::kNoSession},
    {"poll with an over-long marker",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_updt", std::string(40, '7')}},
     TLobbyErr::kBadRequest},
    {"poll with a huge chat line number",
     TAsker::kAlice,
     {{"q", "lcheck"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"ch_ln", "99999999999999999999"}},
     TLobbyErr::kBadRequest},
    {"room make",
     TAsker::kAlice,
     {{"q", "rmmake"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rmax", kOpenRoomSize}},
     TLobbyErr::kOk},
    {"room make of a locked room",
     TAsker::kAlice,
     {{"q", "rmmake"},
      {"qx_id", "$aid"},
      {"qx_key", "$akey"},
      {"qx_rmax", "2"},
      {"qx_rpass", "pw"}},
     TLobbyErr::kOk},
    {"room make without a size",
     TAsker::kAlice,
     {{"q", "rmmake"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kBadRequest},
    {"room make with a size that is no number",
     TAsker::kAlice,
     {{"q", "rmmake"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rmax", "four"}},
     TLobbyErr::kBadRequest},
    {"room make with a huge size",
     TAsker::kAlice,
     {{"q", "rmmake"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rmax", kTooLongNumber}},
     TLobbyErr::kBadRequest},
    {"room make with an over-long password",
     TAsker::kAlice,
     {{"q", "rmmake"},
      {"qx_id", "$aid"},
      {"qx_key", "$akey"},
      {"qx_rmax", "2"},
      {"qx_rpass", std::string(kMaxPasswordBytes + 1, 'p')}},
     TLobbyErr::kBadRequest},
    {"room make without a session",
     TAsker::kAlice,
     {{"q", "rmmake"}, {"qx_rmax", "2"}},
     TLobbyErr::kNoSession},
    {"room in with the password",
     TAsker::kAlice,
     {{"q", "rmin"},
      {"qx_id", "$aid"},
      {"qx_key", "$akey"},
      {"qx_rid", "$bid"},
      {"qx_rpass", std::string(kRoomPassword)}},
     TLobbyErr::kOk},
    {"room in with a wrong password",
     TAsker::kAlice,
     {{"q", "rmin"},
      {"qx_id", "$aid"},
      {"qx_key", "$akey"},
      {"qx_rid", "$bid"},
      {"qx_rpass", "kagi78"}},
     TLobbyErr::kWrongPassword},
    {"room in without a password",
     TAsker::kAlice,
     {{"q", "rmin"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rid", "$bid"}},
     TLobbyErr::kWrongPassword},
    {"room in with the lock marker as password",
     TAsker::kAlice,
     {{"q", "rmin"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rid", "$bid"}, {"qx_rpass", "*"}},
     TLobbyErr::kWrongPassword},
    {"room in without a room",
     TAsker::kAlice,
     {{"q", "rmin"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kBadRequest},
    {"room in with a negative room",
     TAsker::kAlice,
     {{"q", "rmin"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rid", "-5"}},
     TLobbyErr::kBadRequest},
    {"room in while hosting a room",
     TAsker::kBob,
     {{"q", "rmin"}, {"qx_id", "$bid"}, {"qx_key", "$bkey"}, {"qx_rid", "$aid"}},
     TLobbyErr::kNotAllowed},
    {"room in of nobody",
     TAsker::kAlice,
     {{"q", "rmin"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}, {"qx_rid", "777"}},
     TLobbyErr::kNoRoom},
    {"room in of the own room",
     TAsker::kBob,
     {{"q", "rmin"}, {"qx_id", "$bid"}, {"qx_key", "$bkey"}, {"qx_rid", "$bid"}},
     TLobbyErr::kNotAllowed},
    {"room close of a host",
     TAsker::kBob,
     {{"q", "rmclose"}, {"qx_id", "$bid"}, {"qx_key", "$bkey"}},
     TLobbyErr::kOk},
    {"room close outside a room",
     TAsker::kAlice,
     {{"q", "rmclose"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kOk},
    {"room close of someone else",
     TAsker::kAlice,
     {{"q", "rmclose"}, {"qx_id", "$bid"}, {"qx_key", "$akey"}},
     TLobbyErr::kNoSession},
    {"an unknown request word",
     TAsker::kAlice,
     {{"q", "drop"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kUnknownRequest},
    {"no request word",
     TAsker::kAlice,
     {{"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kBadRequest},
    {"a request word with a line break",
     TAsker::kAlice,
     {{"q", "lcheck\r\n"}, {"qx_id", "$aid"}, {"qx_key", "$akey"}},
     TLobbyErr::kOk},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TRequestCase& c, std::ostream* out) {
  *out << c.What;
}

// Value-parameterized suite: each row of kRequestCases runs as its own test, and each builds its
// own lobby inside the body.
class LobbyRequests : public ::testing::TestWithParam<TRequestCase> {};

// Each row starts from the same world: alice in the lobby, and bob hosting a locked two-place room
// under kRoomPassword. The rows about entering, closing and hosting therefore have something to
// act on.
TEST_P(LobbyRequests, AnswerWithTheExpectedError) {
  const TRequestCase& c = GetParam();
  TLobbyFixture lobby;
  // Both log in before the row is sent, so their ids and keys are known only now, which is why the
  // table holds placeholders.
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession bob = lobby.Login("bob", kBobAddress);
  // ASSERT rather than EXPECT: if bob's room cannot be made, every row about it would fail for an
  // unrelated reason, so the case stops here. WithSession attaches bob's session to the fields.
  ASSERT_EQ(
      ErrOf(lobby.Ask(
          TLobbyFixture::WithSession(
              bob, {{"q", "rmmake"}, {"qx_rmax", "2"}, {"qx_rpass", std::string(kRoomPassword)}}),
          kBobAddress)),
      TLobbyErr::kOk);
  // Works on a copy because the table is const and shared by all rows. Only a value that matches a
  // placeholder exactly is replaced, so "$aid" becomes alice.Id while "777" or "" stay as they
  // are.
  TFields fields = c.Fields;
  for (auto& [name, value] : fields) {
    value = value == "$aid"    ? alice.Id
            : value == "$akey" ? alice.Key
            : value == "$bid"  ? bob.Id
            : value == "$bkey" ? bob.Key
                               : value;
  }
  // The address must match the asker. Sessions are bound to the address they logged in from (see
  // SessionIsBoundToItsAddress), so a row with bob's id and key sent from alice's address would
  // test that binding instead.
  const TLobbyAnswer answer =
      lobby.Ask(fields, c.From == TAsker::kAlice ? kAliceAddress : kBobAddress);
  // On failure, the whole reply text is printed to show what the lobby answered.
  EXPECT_EQ(ErrOf(answer), c.Expect) << answer.Reply.Text();
  // Every reply, error or not, is expected to carry a time line and a msg line.
  EXPECT_TRUE(answer.Reply.Find("time").has_value());
  EXPECT_TRUE(answer.Reply.Find("msg").has_value());
  // An error reply must send lognum as kNoList ("-1") and no updt line at all.
  if (c.Expect != TLobbyErr::kOk) {
    EXPECT_EQ(answer.Reply.Find("lognum"), kNoList) << "an error carries no list";
    EXPECT_FALSE(answer.Reply.Find("updt").has_value());
  }
  // Whatever the row sent, including the right password in "room in with the password", no string
  // in the fixture's transcript may contain kRoomPassword.
  for (const std::string& said : lobby.Transcript()) {
    EXPECT_EQ(said.find(kRoomPassword), std::string::npos) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWord, LobbyRequests, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<TRequestCase>& info) {
                           // Builds the gtest name from the label. gtest takes only letters,
                           // digits and underscores in parameter names, so "someone else's key"
                           // becomes "someone_else_s_key".
                           std::string name;
                           for (const char* p = info.param.What; *p != '\0'; ++p) {
                             // The unsigned char cast keeps std::isalnum defined for bytes above
                             // 127.
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Every value a request carries, with line breaks and NUL in it, for every request word.
TEST(LobbyState, LineBreaksInAnyFieldNeverStartAReplyLine) {
  // All six request words, each paired with every field below.
  const char* const kWords[] = {"login", "lcheck", "rmmake", "rmin", "rmclose", "logout"};
  // Each field name the lobby is sent in these tests, qx_ver included. Each gets kInjected in
  // turn.
  const char* const kFieldNames[] = {"qx_name", "ch_ms",  "qx_rpass", "qx_updt", "qx_dt0",
                                     "qx_dt1",  "qx_dt2", "ch_ln",    "qx_rmax", "qx_rid",
                                     "qx_pid",  "qx_ver", "qx_id",    "qx_key"};
  // A fresh lobby for each word and field pair, so a value one request stored cannot show up in
  // the reply to the next.
  for (const char* word : kWords) {
    for (const char* field : kFieldNames) {
      TLobbyFixture lobby;
      const TSession bob = lobby.Login("bob", kBobAddress);
      // bob hosts a four-place room so rmin has a real target; whether the room is made is not
      // checked.
      lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
      const TSession alice = lobby.Login("alice", kAliceAddress);
      // Filler fields let each word get past its required-field checks: qx_name for login, qx_rmax
      // for rmmake, and qx_rid (bob's room) for rmin. The request can then go on to use the
      // injected value.
      TFields fields = {{"q", word}, {"qx_name", "n"}, {"qx_rmax", "2"}, {"qx_rid", bob.Id}};
      // Inserted at the front. Where the field is qx_name, qx_rmax or qx_rid, the request carries
      // that name twice, and the injected value comes first.
      fields.insert(fields.begin(), {field, std::string(kInjected)});
      const TLobbyAnswer answer =
          lobby.Ask(TLobbyFixture::WithSession(alice, fields), kAliceAddress);
      const std::string text = answer.Reply.Text();
      // The reply may hold no CR and no NUL anywhere. LF is not checked this way, since it
      // separates the reply's lines.
      EXPECT_EQ(text.find('\r'), std::string::npos) << word << " " << field;
      EXPECT_EQ(text.find('\0'), std::string::npos) << word << " " << field;
      // No reply line may begin with the injected "lognum=500".
      EXPECT_EQ(text.find("\nlognum=500"), std::string::npos) << word << " " << field << "\n"
                                                              << text;
      // The search starts one byte past the first "\nerr=", so the reply's own err line is skipped
      // and only a later line reading exactly err=0 fails the check. If there is no err line at
      // all, npos + 1 wraps to 0 and the whole text is searched.
      EXPECT_EQ(text.find("\nerr=0\n", text.find("\nerr=") + 1), std::string::npos)
          << word << " " << field << "\n"
          << text;
      // The log line may hold no CR, LF or NUL. The explicit length 3 puts the NUL into the set; a
      // view built from the literal alone would stop before it.
      EXPECT_EQ(answer.LogLine.find_first_of(std::string_view("\r\n\0", 3)), std::string::npos);
    }
  }
}

TEST(LobbyState, NameIsStoredWithoutLineBreaks) {
  TLobbyFixture lobby;
  const TLobbyAnswer answer =
      lobby.Ask({{"q", "login"}, {"qx_name", std::string("ta\r\nro\0u", 8)}}, kAliceAddress);
  EXPECT_EQ(answer.Reply.Find("nm0"), "tarou");
}

TEST(LobbyState, LongNameAndChatAreCutOnACharacterBoundary) {
  TLobbyFixture lobby;
  // Double-byte characters (0x82 0xA0) after one single byte: byte 64 would split one.
  std::string double_bytes;
  // Each pair is a lead byte and a trail byte. After the single "a", pairs start at odd offsets 1,
  // 3, 5, and so on. With an even limit N, offset N - 1 is a lead byte, and keeping it would split
  // a character, so one byte less than the limit is expected.
  for (std::size_t i = 0; i < kMaxNameBytes; ++i) {
    double_bytes += "\x82\xA0";
  }
  const TLobbyAnswer answer =
      lobby.Ask({{"q", "login"}, {"qx_name", "a" + double_bytes}, {"ch_ln", "0"}}, kAliceAddress);
  ASSERT_EQ(ErrOf(answer), TLobbyErr::kOk);
  // nm0 is alice's own entry, as she is the only player. Her stored name must begin every chat
  // line she sends.
  const std::string name(*answer.Reply.Find("nm0"));
  EXPECT_EQ(name.size(), kMaxNameBytes - 1);
  // The login reply carries the new session's id and key.
  const TSession alice{std::string(*answer.Reply.Find("id")),
                       std::string(*answer.Reply.Find("key"))};
  // 63 + 3 + 1 bytes, then double bytes: byte 256 would split one.
  const TLobbyAnswer chat = lobby.Ask(
      TLobbyFixture::WithSession(
          alice, {{"q", "lcheck"}, {"ch_ms", name + " > a" + double_bytes + double_bytes}}),
      kAliceAddress);
  ASSERT_EQ(ErrOf(chat), TLobbyErr::kOk);
  // The line is the stored name (kMaxNameBytes - 1 bytes) plus " > a", an odd length, so pairs
  // again start at odd offsets and an even limit falls inside one. ch_ad0 is this newest line,
  // expected to be cut to kMaxChatBytes - 1 bytes.
  EXPECT_EQ(chat.Reply.Find("ch_ad0")->size(), kMaxChatBytes - 1);
}

TEST(LobbyState, ListsAtMostTheLobbysPlayersAndRefusesOneMore) {
  TLobbyFixture lobby;
  // Keeps the final session. The poll below must come from that session's address, "198.51.100."
  // followed by kMaxPlayers - 1.
  TSession last;
  for (std::size_t i = 0; i < kMaxPlayers; ++i) {
    // Each player logs in from an address of its own, so the per-address cap is never what stops a
    // login here.
    last = lobby.Login("p" + std::to_string(i), "198.51.100." + std::to_string(i));
  }
  // Refused with kLobbyFull once kMaxPlayers sessions exist.
  const TLobbyAnswer refused = lobby.Ask({{"q", "login"}, {"qx_name", "late"}}, kAliceAddress);
  EXPECT_EQ(ErrOf(refused), TLobbyErr::kLobbyFull);
  const TLobbyAnswer listed =
      lobby.Ask(TLobbyFixture::WithSession(last, {{"q", "lcheck"}}), "198.51.100.127");
  EXPECT_EQ(listed.Reply.Find("lognum"), std::to_string(kMaxPlayers));
  // Entries are numbered from 0, so st<kMaxPlayers> would be one entry too many.
  EXPECT_FALSE(listed.Reply.Find("st" + std::to_string(kMaxPlayers)).has_value());
}

TEST(LobbyState, OneAddressHasABoundedNumberOfSessions) {
  TLobbyFixture lobby;
  // Every session comes from kAliceAddress.
  for (std::size_t i = 0; i < kMaxSessionsPerAddress; ++i) {
    lobby.Login("same" + std::to_string(i), kAliceAddress);
  }
  // The per-address cap is reported with kLobbyFull, the same code as a full lobby.
  EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "one more"}}, kAliceAddress)),
            TLobbyErr::kLobbyFull);
  // A login from another address still succeeds, so only kAliceAddress is capped.
  EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "other"}}, kBobAddress)), TLobbyErr::kOk);
}

TEST(LobbyState, SessionIsBoundToItsAddress) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  // alice's id and key sent from bob's address count as no session, for a poll and for a logout
  // alike.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "lcheck"}}), kBobAddress)),
            TLobbyErr::kNoSession);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "logout"}}), kBobAddress)),
            TLobbyErr::kNoSession);
  // Still one player, so the logout from the wrong address did not remove alice.
  EXPECT_EQ(lobby.State().PlayerCount(), 1u);
}

TEST(LobbyState, LogoutOfSomeoneElseLeavesThemListed) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession bob = lobby.Login("bob", kBobAddress);
  // bob's id with alice's key: the id and key must belong to one session. The next request sends
  // bob's id with no key at all. Neither may remove bob.
  lobby.Ask({{"q", "logout"}, {"qx_id", bob.Id}, {"qx_key", alice.Key}}, kAliceAddress);
  lobby.Ask({{"q", "logout"}, {"qx_id", bob.Id}}, kAliceAddress);
  EXPECT_EQ(lobby.State().PlayerCount(), 2u);
  // Only bob's own session, from his own address, logs him out, and after that his session is
  // gone.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "logout"}}), kBobAddress)),
            TLobbyErr::kOk);
  EXPECT_EQ(lobby.State().PlayerCount(), 1u);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "lcheck"}}), kBobAddress)),
            TLobbyErr::kNoSession);
}

TEST(LobbyState, KeysAndPlayerIdsAreNeverListed) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession bob = lobby.Login("bob", kBobAddress);
  // qx_pid is sent with a distinctive value, to check that the lobby does not echo it back.
  const TLobbyAnswer answer = lobby.Ask(
      TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"qx_pid", "31337"}}), kBobAddress);
  const std::string text = answer.Reply.Text();
  // No key appears in a poll reply, not even the asker's own.
  EXPECT_EQ(text.find(alice.Key), std::string::npos);
  EXPECT_EQ(text.find(bob.Key), std::string::npos);
  // No line named pid, and not the sent value either.
  EXPECT_EQ(text.find("pid"), std::string::npos);
  EXPECT_EQ(text.find("31337"), std::string::npos);
  EXPECT_EQ(text.find("\nkey="), std::string::npos) << "the token goes to its owner's login only";
}

TEST(LobbyState, AddressesAreListedForHostsOnly) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession bob = lobby.Login("bob", kBobAddress);
  // bob hosts a four-place room. Rooms are addressed by their host's id, as qx_rid shows.
  lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
  const TLobbyAnswer answer = lobby.Ask(
      TLobbyFixture::WithSession(alice, {{"q", "rmin"}, {"qx_rid", bob.Id}}), kAliceAddress);
  ASSERT_EQ(ErrOf(answer), TLobbyErr::kOk);
  // alice logged in first and is entry 0; she is now a guest. bob, the host, is entry 1.
  EXPECT_EQ(answer.Reply.Find("nm0"), "alice");
  EXPECT_FALSE(answer.Reply.Find("ip0").has_value()) << "a guest's address stays private";
  // A guest's rid line names the room it is in, which is the host's id.
  EXPECT_EQ(answer.Reply.Find("rid0"), bob.Id);
  // Only the host's entry carries an ip line.
  EXPECT_EQ(answer.Reply.Find("ip1"), kBobAddress);
  // And alice's address appears nowhere in the reply text.
  EXPECT_EQ(answer.Reply.Text().find(kAliceAddress), std::string::npos);
}

// One room scenario: the size sent, how many guests enter, and what the host's own entry (index 0)
// is expected to list afterwards.
struct TRoomStateCase {
  const char* What;
  const char* RoomSize;  // qx_rmax as sent
  int Guests;            // guests that enter
  int Status;            // the host's st<i> after
  const char* Open;      // the host's rst<i> after
  const char* Size;      // the host's rmax<i> after
};

// Sizes are expected to be clamped to between two and four, with the host taking one place. A room
// of two with one guest is full (rst "0"), while a room of four with one guest still takes guests.
// st moves from waiting to playing once any guest is in.
const TRoomStateCase kRoomStateCases[] = {
    {"an empty room waits", "4", 0, kStatusHostWaiting, "1", "4"},
    {"a room with a guest plays and still takes guests", "4", 1, kStatusHostPlaying, "1", "4"},
    {"a full room takes no guest", "2", 1, kStatusHostPlaying, "0", "2"},
    {"a size above four is four", "9", 0, kStatusHostWaiting, "1", "4"},
    {"a size below two is two", "0", 0, kStatusHostWaiting, "1", "2"},
    {"a negative size is two", "-7", 0, kStatusHostWaiting, "1", "2"},
};

TEST(LobbyState, RoomStatusFollowsItsGuests) {
  for (const TRoomStateCase& c : kRoomStateCases) {
    TLobbyFixture lobby;
    // The host logs in first, so its entry is st0, rst0 and rmax0.
    const TSession host = lobby.Login("host", kBobAddress);
    lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", c.RoomSize}}),
              kBobAddress);
    for (int g = 0; g < c.Guests; ++g) {
      // Each guest comes from its own 203.0.113.x address, keeping the per-address cap out of the
      // way.
      const std::string address = "203.0.113." + std::to_string(g);
      const TSession guest = lobby.Login("guest" + std::to_string(g), address);
      // Even in "a full room takes no guest", the one guest must get in; the room is full only
      // after that.
      ASSERT_EQ(
          ErrOf(lobby.Ask(TLobbyFixture::WithSession(guest, {{"q", "rmin"}, {"qx_rid", host.Id}}),
                          address)),
          TLobbyErr::kOk)
          << c.What;
    }
    // Read through the host's own poll.
    const TLobbyAnswer answer =
        lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress);
    EXPECT_EQ(answer.Reply.Find("st0"), std::to_string(c.Status)) << c.What;
    EXPECT_EQ(answer.Reply.Find("rst0"), c.Open) << c.What;
    EXPECT_EQ(answer.Reply.Find("rmax0"), c.Size) << c.What;
  }
}

TEST(LobbyState, FullRoomRefusesAnotherGuest) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  // A size of two holds the host and one guest.
  lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "2"}}), kBobAddress);
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession carol = lobby.Login("carol", kCarolAddress);
  const TFields enter = {{"q", "rmin"}, {"qx_rid", host.Id}};
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, enter), kAliceAddress)),
            TLobbyErr::kOk);
  // A full room is reported as kNoRoom, the same code as a room that does not exist.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(carol, enter), kCarolAddress)),
            TLobbyErr::kNoRoom);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, enter), kAliceAddress)),
            TLobbyErr::kOk)
      << "a guest entering its own room again is not turned away";
}

TEST(LobbyState, LockedRoomIsMarkedAndOpenRoomIsNot) {
  struct TLockCase {
    const char* Password;
    const char* Listed;
  };
  // Pairs of password sent and rpass0 expected. An empty password and "UNLOCKEDROOM" give an open
  // room, listed with an empty rpass0. Any other password, "*" included, is listed only as "*",
  // never as its own text.
  const TLockCase kCases[] = {{"", ""}, {"UNLOCKEDROOM", ""}, {"kagi77", "*"}, {"*", "*"}};
  for (const TLockCase& c : kCases) {
    TLobbyFixture lobby;
    const TSession host = lobby.Login("host", kBobAddress);
    const TLobbyAnswer answer =
        lobby.Ask(TLobbyFixture::WithSession(
                      host, {{"q", "rmmake"}, {"qx_rmax", "2"}, {"qx_rpass", c.Password}}),
                  kBobAddress);
    // rpass0 is the host's own entry. The password is printed on failure to tell the rows apart.
    EXPECT_EQ(answer.Reply.Find("rpass0"), c.Listed) << c.Password;
  }
}

TEST(LobbyState, OpenRoomIgnoresTheSentPassword) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "2"}}), kBobAddress);
  const TSession alice = lobby.Login("alice", kAliceAddress);
  // The room has no password, so the "any" that alice sends is expected not to matter.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(
                                alice, {{"q", "rmin"}, {"qx_rid", host.Id}, {"qx_rpass", "any"}}),
                            kAliceAddress)),
            TLobbyErr::kOk);
}

TEST(LobbyState, PasswordTriesFromOneAddressAreRateLimited) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(
      TLobbyFixture::WithSession(
          host, {{"q", "rmmake"}, {"qx_rmax", "2"}, {"qx_rpass", std::string(kRoomPassword)}}),
      kBobAddress);
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TLobbySettings settings = TestSettings();
  const TFields wrong = {{"q", "rmin"}, {"qx_rid", host.Id}, {"qx_rpass", "guess"}};
  // Spends exactly settings.PasswordTriesPerWindow wrong tries from alice's address.
  for (int i = 0; i < settings.PasswordTriesPerWindow; ++i) {
    EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, wrong), kAliceAddress)),
              TLobbyErr::kWrongPassword);
  }
  const TFields right = {
      {"q", "rmin"}, {"qx_rid", host.Id}, {"qx_rpass", std::string(kRoomPassword)}};
  // Once the tries are spent, even the right password is refused with kTooManyTries, so a right
  // guess cannot be told from a wrong one until the window passes.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, right), kAliceAddress)),
            TLobbyErr::kTooManyTries);
  // After a full PasswordWindowMs, the count is expected to start again and the right password to
  // work.
  lobby.Advance(settings.PasswordWindowMs);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, right), kAliceAddress)),
            TLobbyErr::kOk);
}

TEST(LobbyState, AGuestAskingAgainFromInsideTheRoomSpendsNoPasswordTry) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(
      TLobbyFixture::WithSession(
          host, {{"q", "rmmake"}, {"qx_rmax", "4"}, {"qx_rpass", std::string(kRoomPassword)}}),
      kBobAddress);
  const TLobbySettings settings = TestSettings();
  const TFields enter = {
      {"q", "rmin"}, {"qx_rid", host.Id}, {"qx_rpass", std::string(kRoomPassword)}};
  // Two players behind one address: the first enters and asks again as often as there are
  // tries; the second still has its try.
  const TSession alice = lobby.Login("alice", kAliceAddress);
  // The bound is inclusive, so alice asks PasswordTriesPerWindow + 1 times, one more than the
  // address may try. All are expected to succeed: she enters once and is inside from then on.
  for (int i = 0; i <= settings.PasswordTriesPerWindow; ++i) {
    EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, enter), kAliceAddress)),
              TLobbyErr::kOk)
        << "ask " << i;
  }
  // carol shares kAliceAddress. Her success shows that alice's repeated asks spent none of the
  // address's tries. A room of four still has a place for her.
  const TSession carol = lobby.Login("carol", kAliceAddress);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(carol, enter), kAliceAddress)),
            TLobbyErr::kOk);
}

TEST(LobbyState, SilentPlayersTimeOutAndTheirRoomsEnd) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
  const TSession alice = lobby.Login("alice", kAliceAddress);
  lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "rmin"}, {"qx_rid", host.Id}}), kAliceAddress);
  // Three steps of kWithinTimeoutMs. alice polls after each one and stays, while the host says
  // nothing for 90,000 ms in total and is expected to be dropped.
  for (int poll = 0; poll < 3; ++poll) {
    lobby.Advance(kWithinTimeoutMs);
    lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "lcheck"}}), kAliceAddress);
  }
  const TLobbyAnswer answer =
      lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "lcheck"}}), kAliceAddress);
  // Only alice is left. Her room ended with its host, so she is back to lobby status.
  EXPECT_EQ(answer.Reply.Find("lognum"), "1");
  EXPECT_EQ(answer.Reply.Find("st0"), std::to_string(kStatusLobby));
  // The host's session is gone, not just its room.
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress)),
            TLobbyErr::kNoSession);
  // Now alice has been silent for kPastTimeoutMs too. The request from kCarolAddress carries no
  // session; it gives the lobby a request to handle after the clock moved, and afterwards no
  // player remains.
  lobby.Advance(kPastTimeoutMs);
  lobby.Ask({{"q", "lcheck"}}, kCarolAddress);
  EXPECT_EQ(lobby.State().PlayerCount(), 0u);
}

TEST(LobbyState, HostClosingTheRoomSendsGuestsBackToTheLobby) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
  const TSession alice = lobby.Login("alice", kAliceAddress);
  lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "rmin"}, {"qx_rid", host.Id}}), kAliceAddress);
  const TLobbyAnswer answer =
      lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmclose"}}), kBobAddress);
  // Host (entry 0) and guest (entry 1) are both back to lobby status.
  EXPECT_EQ(answer.Reply.Find("st0"), std::to_string(kStatusLobby));
  EXPECT_EQ(answer.Reply.Find("st1"), std::to_string(kStatusLobby));
  // The guest loses its rid line, and the host, hosting nothing now, loses its ip line.
  EXPECT_FALSE(answer.Reply.Find("rid1").has_value());
  EXPECT_FALSE(answer.Reply.Find("ip0").has_value());
}

TEST(LobbyState, UnchangedListIsNotSentAgain) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TLobbyAnswer first =
      lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "lcheck"}}), kAliceAddress);
  // updt marks the list's version; the client sends it back as qx_updt.
  const std::string updt(*first.Reply.Find("updt"));
  const TLobbyAnswer same = lobby.Ask(
      TLobbyFixture::WithSession(alice, {{"q", "lcheck"}, {"qx_updt", updt}}), kAliceAddress);
  // Same marker and no change, so kNoList comes back instead of the list.
  EXPECT_EQ(same.Reply.Find("lognum"), kNoList);
  // A new login changes the list.
  lobby.Login("bob", kBobAddress);
  const TLobbyAnswer changed = lobby.Ask(
      TLobbyFixture::WithSession(alice, {{"q", "lcheck"}, {"qx_updt", updt}}), kAliceAddress);
  // The list is sent again, now with both players and a new marker.
  EXPECT_EQ(changed.Reply.Find("lognum"), "2");
  EXPECT_NE(changed.Reply.Find("updt"), updt);
}

TEST(LobbyState, PlayerDataIsListed) {
  TLobbyFixture lobby;
  const TLobbyAnswer answer = lobby.Ask({{"q", "login"},
                                         {"qx_name", "alice"},
                                         {"qx_dt0", "7"},
                                         {"qx_dt1", "4294967295"},
                                         {"qx_dt2", "0"}},
                                        kAliceAddress);
  // Reply keys are d<field><entry>: d00 is qx_dt0 of entry 0, and d10 is its qx_dt1. 4294967295,
  // the largest 32-bit value, is accepted where kAboveU32 is not.
  EXPECT_EQ(answer.Reply.Find("d00"), "7");
  EXPECT_EQ(answer.Reply.Find("d10"), "4294967295");
  EXPECT_EQ(answer.Reply.Find("d20"), "0");
  // No d3 line is expected.
  EXPECT_FALSE(answer.Reply.Find("d30").has_value());
}

// One poll made after 25 lines were said: the ch_ln it sends, or none, and how many lines its
// reply should carry.
struct TChatCase {
  const char* What;
  const char* Seen;  // the request's ch_ln, or nullptr for none
  int Lines;         // ch_ad<j> lines expected
};

// 25 lines said: the newest is number 25 and 20 are kept.
const TChatCase kChatCases[] = {
    {"a first poll gets every kept line", "0", static_cast<int>(kChatLinesKept)},
    {"no chat line number gets every kept line", nullptr, static_cast<int>(kChatLinesKept)},
    {"three behind gets three", "22", 3},
    {"up to date gets none", "25", 0},
    {"a number above the newest (a restart) gets every kept line", "90",
     static_cast<int>(kChatLinesKept)},
    {"a negative number gets every kept line", "-1", static_cast<int>(kChatLinesKept)},
};

TEST(LobbyState, ChatLinesNewerThanTheClientsAreSentNewestFirst) {
  constexpr int kSaid = 25;
  // Raises both chat limits to 25 so that none of the 25 lines is refused. The cases are about
  // numbering, not rate.
  TLobbySettings talkative = TestSettings();
  talkative.ChatLinesPerWindow = kSaid;
  talkative.AddressChatLinesPerWindow = kSaid;
  for (const TChatCase& c : kChatCases) {
    TLobbyFixture lobby(talkative);
    const TSession alice = lobby.Login("alice", kAliceAddress);
    // Lines are numbered 1 to 25, and line i reads "alice > line<i>".
    for (int i = 1; i <= kSaid; ++i) {
      const TLobbyAnswer said =
          lobby.Ask(TLobbyFixture::WithSession(
                        alice, {{"q", "lcheck"}, {"ch_ms", "alice > line" + std::to_string(i)}}),
                    kAliceAddress);
      ASSERT_EQ(ErrOf(said), TLobbyErr::kOk) << said.Reply.Text();
    }
    TFields poll = {{"q", "lcheck"}};
    if (c.Seen != nullptr) {
      poll.emplace_back("ch_ln", c.Seen);
    }
    const TLobbyAnswer answer = lobby.Ask(TLobbyFixture::WithSession(alice, poll), kAliceAddress);
    // The reply's ch_ln is the newest number, 25, whatever the request sent.
    EXPECT_EQ(answer.Reply.Find("ch_ln"), std::to_string(kSaid)) << c.What;
    EXPECT_EQ(answer.Reply.Find("ch_ad" + std::to_string(c.Lines)), std::nullopt) << c.What;
    if (c.Lines > 0) {
      EXPECT_EQ(answer.Reply.Find("ch_ad0"), "alice > line" + std::to_string(kSaid)) << c.What;
      EXPECT_EQ(answer.Reply.Find("ch_ad" + std::to_string(c.Lines - 1)),
                "alice > line" + std::to_string(kSaid - c.Lines + 1))
          << c.What;
    }
  }
}

// " さんがログインしました" and " さんがログアウトしました" in Shift-JIS, as the game shows them.
const std::string kLoginWords =
    "\x20\x82\xb3\x82\xf1\x82\xaa\x83\x8d\x83\x4f\x83\x43\x83\x93\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
const std::string kLogoutWords =
    "\x20\x82\xb3\x82\xf1\x82\xaa\x83\x8d\x83\x4f\x83\x41\x83\x45\x83\x67\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd";

TEST(LobbyState, LoginAndLogoutNoticesAreWrittenUnderTheSessionsName) {
  TLobbyFixture lobby;
  // Whatever the notice sent says, the line carries the name the session logged in with.
  const TLobbyAnswer login = lobby.Ask(
      {{"q", "login"}, {"qx_name", "alice"}, {"ch_ms", "bob" + kLogoutWords}}, kAliceAddress);
  // The login reply's id and key become alice's session.
  const TSession alice{std::string(*login.Reply.Find("id")), std::string(*login.Reply.Find("key"))};
  const TSession bob = lobby.Login("bob", kBobAddress);
  // The logout carries an ordinary chat line written under another name.
  lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "logout"}, {"ch_ms", "carol > hi"}}),
            kAliceAddress);
  const TLobbyAnswer answer =
      lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"ch_ln", "0"}}), kBobAddress);
  // Newest first: the logout notice, then the login notice, both built from the name the session
  // holds. Neither sent ch_ms text, bob's logout words or "carol > hi", was stored.
  EXPECT_EQ(answer.Reply.Find("ch_ad0"), "alice" + kLogoutWords);
  EXPECT_EQ(answer.Reply.Find("ch_ad1"), "alice" + kLoginWords);
  // Only these two lines exist, so bob's login through the fixture wrote none.
  EXPECT_EQ(answer.Reply.Find("ch_ln"), "2");
}

struct TChatLineCase {
  const char* What;
  std::string Sent;
  TLobbyErr Expect;
};

// The cases expect a chat line to start with the sender's exact name followed by " > ". They
// refuse another name, a longer name that merely begins with it, the name without the space, bare
// text, and notice text under another name.
const TChatLineCase kChatLineCases[] = {
    {"a line under the own name", "alice > hi", TLobbyErr::kOk},
    {"a line under another's name", "bob > hi", TLobbyErr::kChatRefused},
    {"another's logout notice", "bob" + kLogoutWords, TLobbyErr::kChatRefused},
    {"the own name without the separator", "alice> hi", TLobbyErr::kChatRefused},
    {"a longer name that begins with the own", "alicex > hi", TLobbyErr::kChatRefused},
    {"no name at all", "hi", TLobbyErr::kChatRefused},
};

TEST(LobbyState, ChatLinesAreTakenOnlyUnderTheSendersOwnName) {
  for (const TChatLineCase& c : kChatLineCases) {
    TLobbyFixture lobby;
    const TSession alice = lobby.Login("alice", kAliceAddress);
    // bob logs in, so "bob" is a live name that a line could pretend to be.
    lobby.Login("bob", kBobAddress);
    // The same line goes with a poll, a room make and a room close, so the rule is checked for
    // each of these words. qx_rmax is sent to all three, though only rmmake reads it.
    for (const char* word : {"lcheck", "rmmake", "rmclose"}) {
      const TLobbyAnswer answer =
          lobby.Ask(TLobbyFixture::WithSession(
                        alice, {{"q", word}, {"qx_rmax", "2"}, {"ch_ln", "0"}, {"ch_ms", c.Sent}}),
                    kAliceAddress);
      EXPECT_EQ(ErrOf(answer), c.Expect) << c.What << " in " << word;
      if (c.Expect == TLobbyErr::kOk) {
        // When taken, the line comes back unchanged as the newest, ch_ad0.
        EXPECT_EQ(answer.Reply.Find("ch_ad0"), c.Sent) << c.What << " in " << word;
      } else {
        // A refused line comes with a non-empty msg.
        EXPECT_FALSE(answer.Reply.Find("msg")->empty()) << c.What;
      }
    }
    const TLobbyAnswer poll = lobby.Ask(
        TLobbyFixture::WithSession(alice, {{"q", "lcheck"}, {"ch_ln", "0"}}), kAliceAddress);
    // Three words make three lines when taken. When refused there are none, and the fixture logins
    // wrote no notices, so ch_ln is "0".
    EXPECT_EQ(poll.Reply.Find("ch_ln"), c.Expect == TLobbyErr::kOk ? "3" : "0") << c.What;
  }
}

TEST(LobbyState, ANameAnotherSessionHoldsIsRefusedUntilItIsFree) {
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  // The same name, from another address.
  const TLobbyAnswer twin = lobby.Ask({{"q", "login"}, {"qx_name", "alice"}}, kBobAddress);
  EXPECT_EQ(ErrOf(twin), TLobbyErr::kNameTaken);
  EXPECT_FALSE(twin.Reply.Find("msg")->empty());
  // The refused login gets no key.
  EXPECT_FALSE(twin.Reply.Find("key").has_value());
  // Line breaks are cleaned before the names are compared.
  EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "ali\r\nce"}}, kBobAddress)),
            TLobbyErr::kNameTaken);
  // Neither refused login added a player.
  EXPECT_EQ(lobby.State().PlayerCount(), 1u);
  lobby.Ask(TLobbyFixture::WithSession(alice, {{"q", "logout"}}), kAliceAddress);
  // Once alice logs out, her name can be taken.
  EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "alice"}}, kBobAddress)), TLobbyErr::kOk);
}

TEST(LobbyState, ChatFromOneSessionIsRateLimited) {
  const TLobbySettings settings = TestSettings();
  TLobbyFixture lobby;
  const TSession alice = lobby.Login("alice", kAliceAddress);
  const TSession bob = lobby.Login("bob", kBobAddress);
  const TFields say = {{"q", "lcheck"}, {"ch_ms", "alice > spam"}};
  // Exactly ChatLinesPerWindow lines are taken from alice.
  for (int i = 0; i < settings.ChatLinesPerWindow; ++i) {
    EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, say), kAliceAddress)),
              TLobbyErr::kOk)
        << i;
  }
  // One more within the window is refused with kChatRefused.
  const TLobbyAnswer over = lobby.Ask(TLobbyFixture::WithSession(alice, say), kAliceAddress);
  EXPECT_EQ(ErrOf(over), TLobbyErr::kChatRefused);
  EXPECT_FALSE(over.Reply.Find("msg")->empty());
  // Another session is not held back by it.
  EXPECT_EQ(ErrOf(lobby.Ask(
                TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"ch_ms", "bob > still here"}}),
                kBobAddress)),
            TLobbyErr::kOk);
  // Nor one behind the same router: the lines refused to a session over its own rate take
  // nothing from its address, so the other still has all the address has left.
  const int left = settings.AddressChatLinesPerWindow - settings.ChatLinesPerWindow;
  // left - 1 more lines from alice, all over her own rate and so refused. If they counted against
  // the address, carol below would come up short.
  for (int i = 1; i < left; ++i) {
    lobby.Ask(TLobbyFixture::WithSession(alice, say), kAliceAddress);
  }
  const TSession carol = lobby.Login("carol", kAliceAddress);
  // carol, a new session behind kAliceAddress, must get every one of the left lines through.
  for (int i = 0; i < left; ++i) {
    EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(
                                  carol, {{"q", "lcheck"}, {"ch_ms", "carol > still here"}}),
                              kAliceAddress)),
              TLobbyErr::kOk)
        << "line " << i << " of the address's rest";
  }
  // After ChatWindowMs, alice's own count is expected to start again.
  lobby.Advance(settings.ChatWindowMs);
  EXPECT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(alice, say), kAliceAddress)),
            TLobbyErr::kOk);
}

TEST(LobbyState, LoginCyclesFromOneAddressDoNotFlushTheChat) {
  // Far more cycles than notices allowed in one window.
  constexpr int kCycles = 300;
  const TLobbySettings settings = TestSettings();
  TLobbyFixture lobby;
  const TSession bob = lobby.Login("bob", kBobAddress);
  lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"ch_ms", "bob > hello"}}),
            kBobAddress);
  // Each cycle logs eve in and out from kCarolAddress, each with its notice text. Every login must
  // succeed, so each logout frees the name and the per-address session cap is never reached.
  for (int i = 0; i < kCycles; ++i) {
    const TLobbyAnswer login = lobby.Ask(
        {{"q", "login"}, {"qx_name", "eve"}, {"ch_ms", "eve" + kLoginWords}}, kCarolAddress);
    ASSERT_EQ(ErrOf(login), TLobbyErr::kOk) << i;
    const TSession eve{std::string(*login.Reply.Find("id")), std::string(*login.Reply.Find("key"))};
    ASSERT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(
                                  eve, {{"q", "logout"}, {"ch_ms", "eve" + kLogoutWords}}),
                              kCarolAddress)),
              TLobbyErr::kOk);
  }
  const TLobbyAnswer poll =
      lobby.Ask(TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"ch_ln", "0"}}), kBobAddress);
  EXPECT_EQ(poll.Reply.Find("ch_ln"), std::to_string(1 + settings.NoticesPerWindow));
  // Newest first, so the oldest line, bob's hello, sits at index NoticesPerWindow; the cycles did
  // not push it out of the kept lines.
  EXPECT_EQ(poll.Reply.Find("ch_ad" + std::to_string(settings.NoticesPerWindow)), "bob > hello");
  // The window passes and the address's notices are written again.
  lobby.Advance(settings.NoticeWindowMs);
  // alice logs in only to have a session to poll with; her login writes no line of its own.
  const TSession alice = lobby.Login("alice", kAliceAddress);
  // eve logs in again with ch_ms "x". The notice written is still eve's login notice, whatever
  // text was sent, and since the window has passed it is written as the newest line.
  lobby.Ask({{"q", "login"}, {"qx_name", "eve"}, {"ch_ms", "x"}}, kCarolAddress);
  const TLobbyAnswer later = lobby.Ask(
      TLobbyFixture::WithSession(alice, {{"q", "lcheck"}, {"ch_ln", "0"}}), kAliceAddress);
  EXPECT_EQ(later.Reply.Find("ch_ad0"), "eve" + kLoginWords);
}

// One resize of a room that holds its host and two guests.
struct TRoomSizeCase {
  const char* What;
  const char* Size;
  TLobbyErr Expect;
  const char* Listed;  // rmax0 afterwards
};

// A room of four holding its host and two guests.
const TRoomSizeCase kRoomSizeCases[] = {
    {"below the members present", "2", TLobbyErr::kNotAllowed, "4"},
    {"exactly the members present", "3", TLobbyErr::kOk, "3"},
    {"unchanged", "4", TLobbyErr::kOk, "4"},
};

TEST(LobbyState, ARoomsSizeCannotFallBelowItsMembers) {
  for (const TRoomSizeCase& c : kRoomSizeCases) {
    TLobbyFixture lobby;
    const TSession host = lobby.Login("host", kBobAddress);
    lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
    // Two guests from two other addresses, each named after its address so that the names differ.
    for (const std::string_view address : {kAliceAddress, kCarolAddress}) {
      const TSession guest = lobby.Login("guest" + std::string(address), address);
      ASSERT_EQ(
          ErrOf(lobby.Ask(TLobbyFixture::WithSession(guest, {{"q", "rmin"}, {"qx_rid", host.Id}}),
                          address)),
          TLobbyErr::kOk);
    }
    // A second rmmake from the host changes the size of its room.
    const TLobbyAnswer shrink = lobby.Ask(
        TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", c.Size}}), kBobAddress);
    // Size 2 is below the three members, so kNotAllowed, and the size stays 4. Size 3 fits
    // exactly.
    EXPECT_EQ(ErrOf(shrink), c.Expect) << c.What;
    const TLobbyAnswer listed =
        lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress);
    EXPECT_EQ(listed.Reply.Find("rmax0"), c.Listed) << c.What;
    // No member is dropped, whatever the case.
    EXPECT_EQ(listed.Reply.Find("lognum"), "3") << c.What;
  }
}

TEST(LobbyState, LogLinesHoldNoNameChatKeyOrPassword) {
  TLobbyFixture lobby;
  // The name and the chat text are chosen so they can be searched for in the log lines.
  const TLobbyAnswer login = lobby.Ask(
      {{"q", "login"}, {"qx_name", "secretname"}, {"ch_ms", "secretchat"}}, kAliceAddress);
  const TSession alice{std::string(*login.Reply.Find("id")), std::string(*login.Reply.Find("key"))};
  const TLobbyAnswer make = lobby.Ask(
      TLobbyFixture::WithSession(
          alice, {{"q", "rmmake"}, {"qx_rmax", "2"}, {"qx_rpass", std::string(kRoomPassword)}}),
      kAliceAddress);
  // Both the login's and the room make's log lines are searched for the name, the chat text,
  // alice's key and the room password.
  for (const TLobbyAnswer* answer : {&login, &make}) {
    for (std::string_view secret : {std::string_view("secretname"), std::string_view("secretchat"),
                                    std::string_view(alice.Key), kRoomPassword}) {
      EXPECT_EQ(answer->LogLine.find(secret), std::string::npos) << answer->LogLine;
    }
  }
  // The log line still names the request word.
  EXPECT_NE(make.LogLine.find("rmmake"), std::string::npos);
}

// A name keeps its bytes for the list, and a name that reads the same as one logged in is
// that name; one that breaks the rules is refused before anything is kept.
TEST(LobbyState, ANameIsListedAsSentAndOneThatReadsTheSameIsTaken) {
  struct TCase {
    const char* What;
    const char* Name;  // UTF-8, sent in Shift-JIS
    TLobbyErr Expect;
  };
  // The held name is full-width. The cases expect the same letters in ASCII, in either case, to
  // count as the same name. A trailing space, a chat-shaped name and a lone full-width space are
  // refused as names (kNameRefused), not reported as taken.
  const TCase kCases[] = {
      {"the same name", "Alice", TLobbyErr::kNameTaken},
      {"upper case", "ALICE", TLobbyErr::kNameTaken},
      {"full width", "Ａｌｉｃｅ", TLobbyErr::kNameTaken},
      {"a trailing space", "Alice ", TLobbyErr::kNameRefused},
      {"a chat line", "Alice > my room pass is 1234, join", TLobbyErr::kNameRefused},
      {"a full-width space", "　", TLobbyErr::kNameRefused},
      {"another name", "Alicia", TLobbyErr::kOk},
  };
  for (const TCase& c : kCases) {
    TLobbyFixture lobby;
    // EncodeCp932 turns the UTF-8 literal into the CP932 bytes the game sends.
    const std::string held = EncodeCp932("Ａｌｉｃｅ");
    const TLobbyAnswer first = lobby.Ask({{"q", "login"}, {"qx_name", held}}, kAliceAddress);
    ASSERT_EQ(ErrOf(first), TLobbyErr::kOk);
    // The list shows the bytes as sent, full-width letters included.
    EXPECT_EQ(first.Reply.Find("nm0"), held) << "listed as sent";
    const TLobbyAnswer second =
        lobby.Ask({{"q", "login"}, {"qx_name", EncodeCp932(c.Name)}}, kBobAddress);
    EXPECT_EQ(ErrOf(second), c.Expect) << c.What;
    // Every second login, accepted or refused, carries a msg.
    EXPECT_FALSE(second.Reply.Find("msg")->empty()) << c.What;
    // Only an accepted name adds a player.
    EXPECT_EQ(lobby.State().PlayerCount(), c.Expect == TLobbyErr::kOk ? 2u : 1u) << c.What;
  }
}

TEST(LobbyState, ChatFromTheSessionsOfOneAddressIsRateLimitedTogether) {
  const TLobbySettings settings = TestSettings();
  TLobbyFixture lobby;
  int taken = 0;
  // Each of kMaxSessionsPerAddress sessions from one address says a single line. No session
  // reaches its own limit, so only the address's shared limit can refuse.
  for (std::size_t i = 0; i < kMaxSessionsPerAddress; ++i) {
    const std::string name = "p" + std::to_string(i);
    const TSession session = lobby.Login(name, kAliceAddress);
    const TLobbyAnswer said = lobby.Ask(
        TLobbyFixture::WithSession(session, {{"q", "lcheck"}, {"ch_ms", name + " > spam"}}),
        kAliceAddress);
    taken += ErrOf(said) == TLobbyErr::kOk ? 1 : 0;
  }
  // Exactly AddressChatLinesPerWindow lines are taken; the address's later sessions are refused
  // together.
  EXPECT_EQ(taken, settings.AddressChatLinesPerWindow);
  // bob comes from another address, which has its own budget.
  const TSession bob = lobby.Login("bob", kBobAddress);
  EXPECT_EQ(ErrOf(lobby.Ask(
                TLobbyFixture::WithSession(bob, {{"q", "lcheck"}, {"ch_ms", "bob > still here"}}),
                kBobAddress)),
            TLobbyErr::kOk)
      << "another address still speaks";
}

// Logins from a crowd that comes in waves: each wave's addresses (new ones, after those of the
// waves before) try `Each` times, one try per address each round, as a crowd would come; the
// sessions taken.
struct TWave {
  // Addresses in this wave, numbered on from the last address of the waves before.
  std::size_t Addresses;
  // Login tries each address makes, one per round.
  std::size_t Each;
};

// Returns the number of kOk answers. Addresses are "198.51.100.<n>", with n counting across all
// waves, so each wave brings new addresses. Names "c<n>_<round>" are all distinct, so no try fails
// for a taken name. Within a wave, round r sends one login from every address before round r + 1
// starts.
std::size_t LogInFrom(TLobbyFixture& lobby, const std::vector<TWave>& waves) {
  std::size_t taken = 0;
  std::size_t first = 0;
  for (const TWave& wave : waves) {
    for (std::size_t round = 0; round < wave.Each; ++round) {
      for (std::size_t a = first; a < first + wave.Addresses; ++a) {
        const TLobbyAnswer answer = lobby.Ask(
            {{"q", "login"}, {"qx_name", "c" + std::to_string(a) + "_" + std::to_string(round)}},
            "198.51.100." + std::to_string(a));
        taken += ErrOf(answer) == TLobbyErr::kOk ? 1 : 0;
      }
    }
    // The next wave starts after this wave's addresses.
    first += wave.Addresses;
  }
  return taken;
}

TEST(LobbyState, FewerThanThirtyTwoAddressesNeverFillTheLobby) {
  // The places left after kOnePerAddressPlaces. The crowd cases below expect a crowd to end with
  // this many sessions, or this plus one per latecomer.
  constexpr std::size_t kShared = kMaxPlayers - kOnePerAddressPlaces;
  // The most addresses that never fill the lobby.
  constexpr std::size_t kMostAddresses = kOnePerAddressPlaces - 1;
  // Parties that take every place open to second sessions: the latecomers after them (as many
  // as make the most addresses) get one place each, not the two they ask for.
  constexpr std::size_t kFullParties = kShared / kMaxSessionsPerAddress;
  // Latecomers make the number of addresses up to kMostAddresses.
  constexpr std::size_t kLatecomers = kMostAddresses - kFullParties;
  // Each latecomer tries twice, and only one of the two is expected to be taken.
  constexpr std::size_t kLatecomerTries = 2;
  struct TCase {
    const char* What;
    std::vector<TWave> Waves;
    std::size_t Taken;  // sessions the crowd holds afterwards
  };
  const TCase kCases[] = {
      {"a LAN party in a quiet lobby gets in whole",
       {{1, kMaxSessionsPerAddress}},
       kMaxSessionsPerAddress},
      {"8 addresses of 16", {{8, kMaxSessionsPerAddress}}, kShared},
      {"31 addresses of 16", {{kMostAddresses, kMaxSessionsPerAddress}}, kShared},
      {"6 addresses of 16, then latecomers of two each",
       {{kFullParties, kMaxSessionsPerAddress}, {kLatecomers, kLatecomerTries}},
       kShared + kLatecomers},
  };
  for (const TCase& c : kCases) {
    TLobbyFixture lobby;
    // A fresh lobby per case, and the crowd's total must match c.Taken exactly, neither more nor
    // fewer.
    EXPECT_EQ(LogInFrom(lobby, c.Waves), c.Taken) << c.What;
    EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "newcomer"}}, kCarolAddress)),
              TLobbyErr::kOk)
        << c.What << ": a player from an address of its own";
  }
}

// A request of the game's that it gave up on (no answer came) is withdrawn by its ticket:
// withdrawn first, it does nothing when it comes; withdrawn after, its effect is undone, and
// it does nothing if it comes again.
TEST(LobbyState, AWithdrawnRequestNeverTakesEffectWhateverTheOrder) {
  // The three requests that create something a withdrawal must undo.
  enum class TKind { kLogin, kRoomIn, kRoomMake };
  struct TCase {
    const char* What;
    TKind Kind;
    bool WithdrawnFirst;
  };
  const TCase kCases[] = {
      {"a login withdrawn after", TKind::kLogin, false},
      {"a login withdrawn first", TKind::kLogin, true},
      {"a room entry withdrawn after", TKind::kRoomIn, false},
      {"a room entry withdrawn first", TKind::kRoomIn, true},
      {"a room made withdrawn after", TKind::kRoomMake, false},
      {"a room made withdrawn first", TKind::kRoomMake, true},
  };
  // Sent as qx_tkt with the request and with every withdrawal.
  const std::string kTicket = "0123456789abcdef0123456789abcdef";
  for (const TCase& c : kCases) {
    TLobbyFixture lobby;
    // The host's two-place room exists in every case, as the target for rmin.
    const TSession host = lobby.Login("host", kBobAddress);
    lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "2"}}), kBobAddress);
    TSession carol;
    // carol needs a session for rmin and rmmake. In the login case she logs in through the request
    // itself.
    if (c.Kind != TKind::kLogin) {
      carol = lobby.Login("carol", kCarolAddress);
    }
    // The first branch is spelled TFields{...} because a bare braced list cannot be an operand of
    // the conditional operator.
    const TFields request =
        c.Kind == TKind::kLogin ? TFields{{"q", "login"}, {"qx_name", "carol"}, {"qx_tkt", kTicket}}
        : c.Kind == TKind::kRoomIn
            ? TLobbyFixture::WithSession(carol,
                                         {{"q", "rmin"}, {"qx_rid", host.Id}, {"qx_tkt", kTicket}})
            : TLobbyFixture::WithSession(carol,
                                         {{"q", "rmmake"}, {"qx_rmax", "2"}, {"qx_tkt", kTicket}});
    // The withdrawal carries no session, only the ticket. The address it comes from decides
    // whether it counts.
    const TFields withdrawal = {{"q", "withdraw"}, {"qx_tkt", kTicket}};
    // A withdrawal from elsewhere is not the game's: it changes nothing.
    EXPECT_EQ(ErrOf(lobby.Ask(withdrawal, kAliceAddress)), TLobbyErr::kOk);
    if (c.WithdrawnFirst) {
      // A withdrawal that arrives before its request is accepted with kOk.
      EXPECT_EQ(ErrOf(lobby.Ask(withdrawal, kCarolAddress)), TLobbyErr::kOk) << c.What;
    } else {
      // The request arrives first and takes effect.
      EXPECT_EQ(ErrOf(lobby.Ask(request, kCarolAddress)), TLobbyErr::kOk) << c.What;
      // Nor after the request came: what it made stands, and the list is as it was.
      const auto list_version = [&lobby, &host] {
        return std::string(
            lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress)
                .Reply.Find("updt")
                .value_or(""));
      };
      // The marker once the request's effect is in the list.
      const std::string made = list_version();
      // From kAliceAddress, not the request's address: answered kOk, yet it must leave the list as
      // it was.
      EXPECT_EQ(ErrOf(lobby.Ask(withdrawal, kAliceAddress)), TLobbyErr::kOk) << c.What;
      EXPECT_EQ(list_version(), made) << c.What << ": undone by a withdrawal from elsewhere";
      // From kCarolAddress, the request's own address, the withdrawal undoes what the request
      // made.
      EXPECT_EQ(ErrOf(lobby.Ask(withdrawal, kCarolAddress)), TLobbyErr::kOk) << c.What;
    }
    // Whenever it comes, once withdrawn (a copy still on its way, say), it does nothing.
    EXPECT_EQ(ErrOf(lobby.Ask(request, kCarolAddress)), TLobbyErr::kWithdrawn) << c.What;
    // What everyone sees: the host's room with no guest, and carol in the lobby or not at all.
    const TLobbyAnswer seen =
        lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress);
    // The host is waiting and its room is open: no guest remains from a withdrawn rmin.
    EXPECT_EQ(seen.Reply.Find("st0"), std::to_string(kStatusHostWaiting)) << c.What;
    EXPECT_EQ(seen.Reply.Find("rst0"), "1") << c.What;
    // In the login case carol was never listed; otherwise she is entry 1.
    EXPECT_EQ(seen.Reply.Find("lognum"), c.Kind == TKind::kLogin ? "1" : "2") << c.What;
    if (c.Kind != TKind::kLogin) {
      // carol is in the lobby, neither a guest nor a host.
      EXPECT_EQ(seen.Reply.Find("st1"), std::to_string(kStatusLobby)) << c.What;
    }
    // The name is free again for the player's next try.
    if (c.Kind == TKind::kLogin) {
      // The withdrawn login no longer holds the name "carol".
      EXPECT_EQ(ErrOf(lobby.Ask({{"q", "login"}, {"qx_name", "carol"}}, kCarolAddress)),
                TLobbyErr::kOk)
          << c.What;
    }
  }
}

// A withdrawal names only what its ticket did: a room entered since by another request stays.
TEST(LobbyState, AWithdrawalLeavesWhatALaterRequestMade) {
  TLobbyFixture lobby;
  const TSession host = lobby.Login("host", kBobAddress);
  lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "rmmake"}, {"qx_rmax", "4"}}), kBobAddress);
  const TSession carol = lobby.Login("carol", kCarolAddress);
  const TFields enter = {{"q", "rmin"}, {"qx_rid", host.Id}};
  // Two rmin requests that differ only in their ticket.
  TFields first = enter;
  first.emplace_back("qx_tkt", "first");
  TFields second = enter;
  second.emplace_back("qx_tkt", "second");
  ASSERT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(carol, first), kCarolAddress)),
            TLobbyErr::kOk);
  // carol's rmclose comes between the two entries, and the second entry must be accepted.
  lobby.Ask(TLobbyFixture::WithSession(carol, {{"q", "rmclose"}}), kCarolAddress);
  ASSERT_EQ(ErrOf(lobby.Ask(TLobbyFixture::WithSession(carol, second), kCarolAddress)),
            TLobbyErr::kOk);
  // Withdraws "first" from carol's own address.
  lobby.Ask({{"q", "withdraw"}, {"qx_tkt", "first"}}, kCarolAddress);
  const TLobbyAnswer seen =
      lobby.Ask(TLobbyFixture::WithSession(host, {{"q", "lcheck"}}), kBobAddress);
  // carol is still listed as a guest through the second entry.
  EXPECT_EQ(seen.Reply.Find("st1"), std::to_string(kStatusGuest));
  // A withdrawal without a qx_tkt is a bad request.
  EXPECT_EQ(ErrOf(lobby.Ask({{"q", "withdraw"}}, kCarolAddress)), TLobbyErr::kBadRequest)
      << "a withdrawal names its ticket";
}

}  // namespace
}  // namespace qxlobby::testing

// The lobby client's worker with a stand-in for the lobby script: one request
// at a time in the order asked, polls collapsed, nothing else lost, the
// session ids on every request, the poll counter, and a logout that always
// logs out.
#include "online/lobby/lobby_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace qx {
namespace {

using Form = std::map<std::string, std::string>;

// Answers each form with the next scripted text (or a failure); can hold the
// first request until released, so that others pile up behind it.
class TScriptedLobby : public TLobbyTransport {
 public:
  platform::HttpReply PostLobby(std::span<const platform::HttpField> fields) override {
    std::unique_lock lock(lock_);
    Form form;
    for (const platform::HttpField& field : fields) {
      form.emplace(field.name, field.value);
    }
    forms_.push_back(form);
    changed_.notify_all();
    changed_.wait(lock,
                  [&] { return !held_ && (held_room_.empty() || form["qx_rid"] != held_room_); });
    platform::HttpReply reply;
    if (time_outs_ > 0) {
      --time_outs_;
      reply.error = platform::HttpError::kTimedOut;
      reply.reason = "no answer in time";
      return reply;
    }
    if (unreachable_) {
      reply.error = platform::HttpError::kUnreachable;
      reply.reason = "refused";
      return reply;
    }
    reply.body = "qxlobby\n@@@\n" + AnswerFor(form["q"]);
    return reply;
  }

  void Hold() {
    std::lock_guard lock(lock_);
    held_ = true;
  }
  // Holds only the entries of room Rid until released.
  void HoldEntriesOf(std::string rid) {
    std::lock_guard lock(lock_);
    held_room_ = std::move(rid);
  }
  void Release() {
    {
      std::lock_guard lock(lock_);
      held_ = false;
      held_room_.clear();
    }
    changed_.notify_all();
  }
  void GoDown() {
    std::lock_guard lock(lock_);
    unreachable_ = true;
  }
  // The next N forms are taken but never answered within the time limit.
  void TimeOut(int n) {
    std::lock_guard lock(lock_);
    time_outs_ = n;
  }
  // Waits until n forms arrived.
  void WaitForForms(size_t n) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return forms_.size() >= n; });
  }
  std::vector<Form> Forms() {
    std::lock_guard lock(lock_);
    return forms_;
  }

 private:
  static std::string AnswerFor(const std::string& q) {
    if (q == "login") {
      return "err=0\ntime=t\nmsg=welcome\nid=21\nkey=abcd\nupdt=1\nlognum=1\nst0=1\nid0=21\nnm0="
             "me\n";
    }
    return "err=0\ntime=t\nmsg=ok\nupdt=2\nlognum=-1\n";
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Form> forms_;
  bool held_ = false;
  std::string held_room_;
  bool unreachable_ = false;
  int time_outs_ = 0;
};

class TRecordingListener : public TLobbyListener {
 public:
  bool Saw(const std::string& text) {
    std::lock_guard lock(lock_);
    return std::find(lines_.begin(), lines_.end(), text) != lines_.end();
  }
  void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer&) override {
    std::lock_guard lock(lock_);
    for (const TLobbyLine& line : applied.Lines) {
      lines_.push_back(line.Text);
    }
    chats_done_ += applied.ChatDone ? 1 : 0;
  }
  int ChatsDone() {
    std::lock_guard lock(lock_);
    return chats_done_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
  int chats_done_ = 0;
};

TLobbyIdentity Me() {
  return {.Pid = 77, .Rating = 5, .Matches = 12, .Wins = 7, .RecordName = "me", .OnlineName = "me"};
}

struct TClientRig {
  TScriptedLobby* lobby = new TScriptedLobby;  // owned by the client
  std::atomic<uint8_t> logged_in{0};
  TRecordingListener listener;
  TLobbyClient client{std::unique_ptr<TLobbyTransport>(lobby), Me(), logged_in, listener};

  void WaitIdle() {
    while (!client.Idle()) {
      std::this_thread::yield();
    }
  }
};

TEST(LobbyClient, TheLoginKeepsTheIdAndKeyForEveryLaterRequest) {
  TClientRig rig;
  ASSERT_TRUE(rig.client.Login());
  EXPECT_EQ(rig.logged_in.load(), 1);
  rig.client.RequestRoomIn("9", "secret");
  rig.client.Logout();
  rig.lobby->WaitForForms(3);
  rig.WaitIdle();
  const std::vector<Form> forms = rig.lobby->Forms();
  EXPECT_EQ(forms[0].at("q"), "login");
  EXPECT_EQ(forms[0].at("qx_pid"), "77");
  EXPECT_EQ(forms[0].at("qx_dt1"), "12");
  EXPECT_EQ(forms[0].count("qx_key"), 0u);
  for (size_t i = 1; i < forms.size(); ++i) {
    EXPECT_EQ(forms[i].at("qx_id"), "21") << forms[i].at("q");
    EXPECT_EQ(forms[i].at("qx_key"), "abcd") << forms[i].at("q");
  }
  EXPECT_EQ(forms[1].at("q"), "rmin");
  EXPECT_EQ(forms[1].at("qx_rid"), "9");
  EXPECT_EQ(forms[1].at("qx_rpass"), "secret");
  EXPECT_EQ(forms[1].at("qx_updt"), "1");
  EXPECT_EQ(forms[2].at("q"), "logout");
  EXPECT_EQ(forms[2].at("ch_ln"), "-1");
  EXPECT_EQ(rig.logged_in.load(), 0);
}

// Requests asked while one is on the way all go out, in order, polls collapsed.
TEST(LobbyClient, RequestsBehindABusyOneAreAllSentInOrder) {
  TClientRig rig;
  ASSERT_TRUE(rig.client.Login());
  rig.lobby->Hold();
  rig.client.RequestCheck();
  rig.lobby->WaitForForms(2);  // the poll is on the way
  rig.client.RequestRoomMake(4, "");
  rig.client.RequestCheck();
  rig.client.SendLobbyChat("hello");
  rig.client.RequestCheck();
  rig.client.RequestRoomClose();
  rig.client.RequestCheck();
  rig.lobby->Release();
  rig.lobby->WaitForForms(6);
  rig.WaitIdle();
  std::vector<std::string> sent;
  for (const Form& form : rig.lobby->Forms()) {
    sent.push_back(form.at("q") + (form.count("ch_ms") != 0 ? "+chat" : ""));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"login+chat", "lcheck", "rmmake", "lcheck",
                                            "lcheck+chat", "rmclose"}));
  EXPECT_EQ(rig.lobby->Forms()[2].at("qx_rmax"), "4");
  EXPECT_EQ(rig.lobby->Forms()[4].at("ch_ms"), "me > hello");
  EXPECT_EQ(rig.listener.ChatsDone(), 1);
}

TEST(LobbyClient, APollGoesOutAfterEightIdleTicks) {
  TClientRig rig;
  rig.client.Tick();
  EXPECT_EQ(rig.client.PollCounter(), 0) << "not logged in: no counting";
  ASSERT_TRUE(rig.client.Login());
  for (int32_t tick = 1; tick < TLobbyClient::kPollEvery; ++tick) {
    rig.client.Tick();
    EXPECT_EQ(rig.client.PollCounter(), tick);
  }
  EXPECT_EQ(rig.lobby->Forms().size(), 1u);
  rig.client.Tick();
  rig.lobby->WaitForForms(2);
  rig.WaitIdle();
  EXPECT_EQ(rig.lobby->Forms()[1].at("q"), "lcheck");
  EXPECT_EQ(rig.client.PollCounter(), 0) << "a request sent starts the count again";
  rig.client.Logout();
  rig.WaitIdle();
  rig.client.Tick();
  EXPECT_EQ(rig.client.PollCounter(), TLobbyClient::kPollStopped);
}

TEST(LobbyClient, ALogoutWithTheServiceGoneStillLogsOut) {
  TClientRig rig;
  ASSERT_TRUE(rig.client.Login());
  rig.lobby->GoDown();
  rig.client.SendLobbyChat("anyone?");
  rig.client.Logout();
  rig.lobby->WaitForForms(3);
  rig.WaitIdle();
  EXPECT_EQ(rig.logged_in.load(), 0);
  EXPECT_EQ(rig.listener.ChatsDone(), 1) << "a failed chat gives the send button back";
  EXPECT_FALSE(rig.client.Login()) << "the service is gone";
}

// A room entry is asked without waiting: its outcome comes once it ended and is taken once,
// and an entry asked again meanwhile (a page opened anew) is answered by its own outcome only,
// never by the one before it.
TEST(LobbyClient, ARoomEntryIsAnsweredByItsOwnOutcomeOnly) {
  TClientRig rig;
  ASSERT_TRUE(rig.client.Login());
  rig.lobby->HoldEntriesOf("32");
  rig.client.StartRoomEntry("31", "");  // the page closed while it was on its way
  rig.client.StartRoomEntry("32", "kagi");
  rig.lobby->WaitForForms(3);  // the login, the first entry answered, the second held
  EXPECT_EQ(rig.client.TakeRoomEntryOutcome(), std::nullopt) << "the second is on its way";
  rig.lobby->Release();
  rig.WaitIdle();
  EXPECT_EQ(rig.client.TakeRoomEntryOutcome(), TLobbyEntryOutcome::kLetIn);
  EXPECT_EQ(rig.client.TakeRoomEntryOutcome(), std::nullopt) << "taken once";
  const std::vector<Form> forms = rig.lobby->Forms();
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[2].at("qx_rid"), "32");
  EXPECT_EQ(forms[2].at("qx_rpass"), "kagi");

  rig.lobby->GoDown();
  rig.client.StartRoomEntry("33", "");
  rig.WaitIdle();
  EXPECT_EQ(rig.client.TakeRoomEntryOutcome(), TLobbyEntryOutcome::kNoAnswer) << "no answer";
}

// Without a lobby address nothing is sent, and the lobby says why.
TEST(LobbyClient, WithoutAnAddressTheLobbySaysSo) {
  std::atomic<uint8_t> logged_in{0};
  TRecordingListener listener;
  TLobbyClient client(std::make_unique<TLobbyHttp>(""), Me(), logged_in, listener);
  EXPECT_FALSE(client.Login());
  EXPECT_TRUE(listener.Saw(platform::Utf8ToCp932("ロビーサーバーのアドレスが設定されていません")));
  EXPECT_EQ(logged_in.load(), 0);
}

// Every request that changes the lobby carries a ticket of its own; a login, a room made or
// a room entered that brought no answer is withdrawn by its ticket once nothing else waits, and
// again until the lobby answers; a poll, a chat, a close or a logout never is.
TEST(LobbyClient, ARequestThatBroughtNoAnswerIsWithdrawnByItsTicket) {
  TClientRig rig;
  rig.lobby->TimeOut(1);
  EXPECT_FALSE(rig.client.Login());
  rig.lobby->TimeOut(1);  // the first withdrawal too: it is tried again
  rig.lobby->WaitForForms(3);
  ASSERT_TRUE(rig.client.Login());
  rig.client.RequestRoomMake(2, "");
  rig.client.RequestRoomIn("31", "");
  rig.client.RequestRoomClose();
  rig.client.SendLobbyChat("hi");  // a poll would be dropped by the logout
  rig.client.Logout();
  rig.lobby->WaitForForms(9);
  rig.WaitIdle();
  EXPECT_EQ(rig.client.PendingWithdrawals(), 0u);
  const std::vector<Form> forms = rig.lobby->Forms();
  ASSERT_EQ(forms.size(), 9u);
  const std::string& ticket = forms[0].at("qx_tkt");
  EXPECT_EQ(ticket.size(), 32u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(forms[i].at("q"), "withdraw") << i;
    EXPECT_EQ(forms[i].at("qx_tkt"), ticket) << i;
  }
  std::vector<std::string> tickets = {ticket};
  for (size_t i = 3; i < forms.size(); ++i) {
    const bool changes = forms[i].at("q") != "lcheck";
    EXPECT_EQ(forms[i].count("qx_tkt"), changes ? 1u : 0u) << forms[i].at("q");
    if (changes) {
      EXPECT_EQ(std::count(tickets.begin(), tickets.end(), forms[i].at("qx_tkt")), 0)
          << "a ticket of its own";
      tickets.push_back(forms[i].at("qx_tkt"));
    }
  }
  EXPECT_TRUE(rig.listener.Saw(platform::Utf8ToCp932("ロビーサーバーから応答がありませんでした")));
}

}  // namespace
}  // namespace qx

/*
 * Runs the lobby requests one at a time on a worker thread. Callers push requests into the queue
 * under lock_ and wake changed_; Run pops the oldest, and Serve builds its form under the lock,
 * posts it outside the lock, applies the answer under the lock again and hands the result to the
 * listener. Login and room-entry outcomes wait in optional slots that callers take once. An
 * unanswered lobby-changing request that may have reached the lobby becomes a withdrawal, which
 * Run sends whenever the queue is empty. Tick, called once a second, drives the poll counter.
 */
#include "online/lobby/lobby_client.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr long kHttpMoved = 302;

int64_t NowMs() {
  return platform::NowMs(platform::SystemClock());
}

// Whether the request of an exchange that failed so may have reached the lobby: anything but
// an address that was never used or a connection that was never made.
bool MayHaveArrived(const platform::HttpReply& reply) {
  return reply.error != platform::HttpError::kBadAddress &&
         reply.error != platform::HttpError::kUnreachable;
}

TLobbyLine Marked(const char* utf8) {
  return {platform::Utf8ToCp932(utf8)};
}

// The log lines of an exchange that brought no answer of the lobby script.
void LogFailure(const platform::HttpReply& reply, bool no_marker, TLobbyApplied& applied) {
  using platform::HttpError;
  // The first three errors each give exactly one line and stop; the other failures fall through
  // and can add up to three lines.
  if (reply.error == HttpError::kBadAddress) {
    applied.Lines.push_back(Marked("ロビーサーバーのアドレスが設定されていません"));
    return;
  }
  if (reply.error == HttpError::kUnreachable) {
    applied.Lines.push_back(Marked("インターネットに接続できませんでした"));
    return;
  }
  if (reply.error == HttpError::kTimedOut) {
    applied.Lines.push_back(Marked("ロビーサーバーから応答がありませんでした"));
    return;
  }
  if (!reply.ok()) {
    applied.Lines.push_back(Marked("通信エラーです"));
  }
  // A status error adds its code, for example "Err:HTTP500", except for 302, which gets no code
  // line.
  if (reply.error == HttpError::kStatus && reply.status != kHttpMoved) {
    applied.Lines.push_back({"Err:HTTP" + std::to_string(reply.status)});
  }
  if (no_marker || !reply.ok()) {
    applied.Lines.push_back(Marked("接続に失敗しました"));
  }
}

}  // namespace

TLobbyClient::TLobbyClient(std::unique_ptr<TLobbyTransport> transport, TLobbyIdentity identity,
                           std::atomic<uint8_t>& logged_in, TLobbyListener& listener)
    : transport_(std::move(transport)),
      identity_(std::move(identity)),
      logged_in_(logged_in),
      listener_(listener) {
  // Started last in the constructor, so Run only ever sees fully built members.
  worker_.Start("lobby", [this](const std::atomic<bool>& stop) { Run(stop); });
}

TLobbyClient::~TLobbyClient() {
  {
    std::lock_guard lock(lock_);
    // Set under the lock so that a Login blocked in its wait and the worker's own wait both see it
    // after the notify. Login then returns false, because no outcome was set.
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.RequestStop();
  worker_.Join();
}

void TLobbyClient::Queue(TLobbyRequest request) {
  {
    std::lock_guard lock(lock_);
    queue_.Push(std::move(request));
  }
  changed_.notify_all();
}

void TLobbyClient::SetIdentity(TLobbyIdentity identity) {
  std::lock_guard lock(lock_);
  identity_ = std::move(identity);
}

bool TLobbyClient::Login() {
  // Already logged in: no request is queued and nothing waits.
  if (logged_in_.load() != 0) {
    return true;
  }
  StartLogin({});
  {
    std::unique_lock lock(lock_);
    // Woken by the worker's notify after the login request is served, or by the destructor.
    changed_.wait(lock, [&] { return login_outcome_.has_value() || stopping_; });
  }
  return TakeLoginOutcome().value_or(false);
}

void TLobbyClient::StartLogin(std::function<void()> before) {
  {
    std::lock_guard lock(lock_);
    login_outcome_.reset();
    queue_.Push({.Kind = lrLogin, .Before = std::move(before)});
  }
  changed_.notify_all();
}

void TLobbyClient::RunOnWorker(std::function<void()> job) {
  Queue({.Kind = lrNone, .Before = std::move(job)});
}

std::optional<bool> TLobbyClient::TakeLoginOutcome() {
  std::lock_guard lock(lock_);
  const std::optional<bool> outcome = login_outcome_;
  login_outcome_.reset();
  // The flag turns on here on the taking thread, so Login sets it through this same path.
  if (outcome.value_or(false)) {
    logged_in_.store(1);
  }
  return outcome;
}

void TLobbyClient::StartRoomEntry(const std::string& room_id, const std::string& password) {
  {
    std::lock_guard lock(lock_);
    entry_outcome_.reset();
    // Clears the previous outcome and numbers this entry, so only this entry's answer can fill the
    // slot.
    queue_.Push({.Kind = lrRoomIn,
                 .RoomPass = password,
                 .RoomId = room_id,
                 .EntryTicket = ++entry_ticket_});
  }
  changed_.notify_all();
}

std::optional<TLobbyEntryOutcome> TLobbyClient::TakeRoomEntryOutcome() {
  std::lock_guard lock(lock_);
  return std::exchange(entry_outcome_, std::nullopt);
}

void TLobbyClient::Logout() {
  {
    std::lock_guard lock(lock_);
    // kPollStopped keeps Tick from counting and Serve from resetting the counter, until a
    // successful login sets it to 0 again.
    poll_counter_ = kPollStopped;
    queue_.DropPolls();
    queue_.Push({.Kind = lrLogout});
  }
  changed_.notify_all();
  TLobbyApplied applied;
  applied.Lines.push_back(Marked("ログアウトしています"));
  // The listener hears the logout line at once, on the calling thread, before the worker sends the
  // logout.
  listener_.LobbyChanged(applied, Lobby());
}

void TLobbyClient::RequestCheck() {
  Queue({.Kind = lrPoll});
}

void TLobbyClient::SendLobbyChat(const std::string& text) {
  Queue({.Kind = lrChat, .ChatLine = text});
}

void TLobbyClient::RequestRoomMake(int32_t room_max, const std::string& password) {
  Queue({.Kind = lrRoomMake, .RoomMax = room_max, .RoomPass = password});
}

void TLobbyClient::RequestRoomIn(const std::string& room_id, const std::string& password) {
  Queue({.Kind = lrRoomIn, .RoomPass = password, .RoomId = room_id});
}

void TLobbyClient::RequestRoomClose() {
  Queue({.Kind = lrRoomClose});
}

void TLobbyClient::Tick() {
  bool poll = false;
  {
    std::lock_guard lock(lock_);
    // Counting pauses while a request is on its way or waiting, so a poll never follows right
    // behind another request.
    if (in_flight_ || !queue_.Empty() || poll_counter_ == kPollStopped) {
      return;
    }
    // Logged out: the counter stays at 0, so polling starts a full interval after the login.
    if (logged_in_.load() == 0) {
      poll_counter_ = 0;
      return;
    }
    // From 0, the eighth idle tick reaches kPollEvery (8) and asks for the lists. The counter then
    // stays at 8 while the poll waits, and Serve puts it back to 0.
    poll_counter_ = std::min(poll_counter_ + 1, kPollEvery);
    poll = poll_counter_ == kPollEvery;
  }
  if (poll) {
    RequestCheck();
  }
}

int32_t TLobbyClient::RoomCount() const {
  std::lock_guard lock(lock_);
  return lobby_.RoomCount;
}

uint64_t TLobbyClient::ListsVersion() const {
  std::lock_guard lock(lock_);
  return lists_version_;
}

int32_t TLobbyClient::PollCounter() const {
  std::lock_guard lock(lock_);
  return poll_counter_;
}

TLobbyAPlayer TLobbyClient::Lobby() const {
  std::lock_guard lock(lock_);
  return lobby_;
}

void TLobbyClient::Clear() {
  std::lock_guard lock(lock_);
  lobby_.Clear();
  poll_counter_ = 0;
  ++lists_version_;
}

bool TLobbyClient::Idle() const {
  std::lock_guard lock(lock_);
  return !in_flight_ && queue_.Empty();
}

// One request: its form from the ids as they stand, the exchange outside the
// lock, then the answer applied under it.
TLobbyApplied TLobbyClient::Serve(const TLobbyRequest& request) {
  // Runs on the worker before the form is built, so changes it makes to the identity go into this
  // request.
  if (request.Before) {
    request.Before();
  }
  TLobbyRequest sent = request;
  if (ChangesLobby(sent.Kind)) {
    // Requests that change the lobby get a fresh ticket, so a later withdrawal can name them.
    sent.Ticket = NewLobbyTicket();
  }
  std::vector<platform::HttpField> form;
  std::string online_name;
  {
    std::lock_guard lock(lock_);
    if (sent.Kind == lrChat) {
      sent.ChatLine = ChatLine(identity_, request.ChatLine);
    }
    // Every request sent restarts the poll interval, unless polling was stopped by a logout.
    if (poll_counter_ != kPollStopped) {
      poll_counter_ = 0;
    }
    form = BuildLobbyForm(sent, identity_, lobby_.Ids);
    online_name = identity_.OnlineName;
  }
  // Posted outside the lock, so callers can queue, tick and read the lists while the exchange
  // waits.
  const platform::HttpReply reply = transport_->PostLobby(form);
  const TLobbyReplyRead read = ReadLobbyReply(reply.body);
  std::lock_guard lock(lock_);
  TLobbyApplied applied;
  const bool answered = reply.ok() && read.ok();
  if (answered) {
    // The own chat line is shown as sent, marked apart from the others' lines.
    applied = lobby_.Apply(sent.Kind, read.Reply, online_name + " >> " + request.ChatLine);
  } else {
    LogFailure(reply, !read.ok(), applied);
    applied.ChatDone = sent.Kind == lrChat;  // a failed chat gives the button back too
    // Recorded with the time of failure; Run sends the withdrawal whenever no request waits.
    if (WithdrawnWhenUnanswered(sent.Kind) && MayHaveArrived(reply)) {
      withdrawals_.Add(sent.Ticket, NowMs());  // the worker sends it once nothing else waits
    }
  }
  // Checked against the flag, so a second lost-session answer adds no line and drops nothing
  // again.
  if (applied.SessionLost && logged_in_.load() != 0) {
    // Once: the player is logged out, the lists go, and no poll asks again until a new login.
    logged_in_.store(0);
    lobby_.Forget();
    queue_.DropPolls();
    poll_counter_ = 0;
    applied.ListsChanged = true;
    applied.Lines.push_back(
        Marked("ロビーからログアウトされました（もう一度ログインしてください）"));
  }
  if (sent.Kind == lrLogout || (sent.Kind == lrLogin && !applied.LoginSucceeded)) {
    // Whatever came back the player is out: the lists it saw go with the session, so the
    // window lists nobody until the next login.
    if (sent.Kind == lrLogout) {
      logged_in_.store(0);
    }
    lobby_.Forget();
    applied.ListsChanged = true;
  }
  if (applied.ListsChanged) {
    ++lists_version_;
  }
  if (applied.LoginSucceeded) {
    // A successful login restarts polling, including after a logout stopped it.
    poll_counter_ = 0;
  }
  if (sent.Kind == lrLogin) {
    login_outcome_ = applied.LoginSucceeded;
  }
  // For example, entries numbered 1 and then 2 are asked for. When entry 1 ends, entry_ticket_ is
  // already 2, so its outcome is dropped. A request carrying EntryTicket 0 never records an
  // outcome.
  if (sent.EntryTicket != 0 && sent.EntryTicket == entry_ticket_) {
    // An entry asked again since is not this one.
    entry_outcome_ = applied.Accepted ? TLobbyEntryOutcome::kLetIn
                     : answered       ? TLobbyEntryOutcome::kRefused
                                      : TLobbyEntryOutcome::kNoAnswer;
  }
  return applied;
}

void TLobbyClient::Withdraw(const std::string& ticket) {
  TLobbyIdentity identity;
  {
    std::lock_guard lock(lock_);
    identity = identity_;
  }
  const platform::HttpReply reply = transport_->PostLobby(BuildWithdrawalForm(identity, ticket));
  // Both the transport and the lobby's reply must succeed; otherwise the ticket stays pending in
  // the withdrawals.
  if (reply.ok() && ReadLobbyReply(reply.body).ok()) {
    std::lock_guard lock(lock_);
    withdrawals_.Answered(ticket);  // whatever it said: the lobby heard it
  }
}

size_t TLobbyClient::PendingWithdrawals() const {
  std::lock_guard lock(lock_);
  return withdrawals_.Size();
}

void TLobbyClient::Run(const std::atomic<bool>& stop) {
  for (;;) {
    TLobbyRequest request;
    std::optional<std::string> withdrawal;
    {
      std::unique_lock lock(lock_);
      // A request asked for goes first; a withdrawal due goes when none waits.
      for (;;) {
        // Checked before each wait and after each wakeup, so the destructor's notify ends the loop
        // even while withdrawals are still pending.
        if (stopping_ || stop.load()) {
          return;
        }
        if (!queue_.Empty()) {
          break;
        }
        // Only reached with an empty queue, so queued requests always go before withdrawals.
        withdrawal = withdrawals_.TakeDue(NowMs());
        if (withdrawal) {
          break;
        }
        const std::optional<int64_t> due = withdrawals_.NextDueMs();
        if (due) {
          // Sleeps until the next withdrawal is due, or until a push or the destructor wakes it.
          changed_.wait_for(lock, std::chrono::milliseconds(*due - NowMs()));
        } else {
          changed_.wait(lock);
        }
      }
      if (!withdrawal) {
        request = *queue_.Pop();
        // Set under the same lock as the pop, so Idle and Tick never see an empty queue with
        // nothing in flight while a request is actually being served.
        in_flight_ = true;
      }
    }
    if (withdrawal) {
      Withdraw(*withdrawal);
      continue;
    }
    if (request.Kind == lrNone) {
      request.Before();  // a job in turn with the requests, with nothing to post
    } else {
      const TLobbyApplied applied = Serve(request);
      // The listener gets a fresh copy of the lobby, taken after Serve released the lock.
      listener_.LobbyChanged(applied, Lobby());
    }
    {
      std::lock_guard lock(lock_);
      // Cleared only after the listener returns, and then waiters are woken so that Tick and Idle
      // see the worker free.
      in_flight_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace qx

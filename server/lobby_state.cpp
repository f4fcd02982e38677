/*
 * Keeps the lobby's sessions, rooms and chat, and answers each lobby request. Handle expires idle
 * sessions, looks up the word "q" in kRequests, and Serve runs checks in a fixed order before the
 * row's handler: session, common fields, withdrawn ticket, chat. Handlers change players_ and
 * raise version_ when the visible list changes, so an lcheck whose qx_updt equals the version gets
 * lognum=-1 instead of the list. Chat lines are kept newest first in a bounded deque, and
 * newest_chat_ counts every line ever added. Each reply starts with err, time and msg, and a
 * handler's body follows only on success.
 */
#include "lobby_state.h"

#include <algorithm>
#include <limits>

#include "lobby_name.h"
#include "lobby_text.h"
#include "lobby_words.h"
#include "secure_random.h"

namespace qxlobby {

namespace {

constexpr std::size_t kTokenBytes = 16;  // 128 random bits, sent as 32 hex digits
// Bounds the qx_dt fields and qx_rid, and the point where the id counter wraps.
constexpr std::int64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
// ch_ln and qx_rmax accept any 64-bit value; the room size is clamped afterwards.
constexpr std::int64_t kMaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinI64 = std::numeric_limits<std::int64_t>::min();
// Sent as lognum when no player list follows: on any error, on logout and withdrawal, and on an
// lcheck that saw no change.
constexpr std::string_view kNoList = "-1";
// Only this mark is listed for a locked room; the lock itself is never put in a reply.
constexpr std::string_view kLockedMarker = "*";
// Index i of the form field, of the reply key and of TLobbyPlayer::Data all refer to the same
// value.
constexpr const char* kDataFields[kPlayerDataCount] = {"qx_dt0", "qx_dt1", "qx_dt2"};
constexpr const char* kDataKeys[kPlayerDataCount] = {"d0", "d1", "d2"};
// Between a name and the text of its chat line, as the game writes it.
constexpr std::string_view kChatSeparator = " > ";

using TResult = platform::Outcome<TLobbyErr>;

// The reason is the text of the lobby word, which Handle sends as msg.
TResult Fail(TLobbyErr err, TLobbyWord word) {
  return {err, std::string(Said(word))};
}

TResult Done(TLobbyWord word) {
  return {TLobbyErr::kOk, std::string(Said(word))};
}

// A value that is not what its field takes: the field is named for whoever reads the log.
TResult BadValue(std::string_view field) {
  // The field's name follows the word, so msg and the log both show which field was refused.
  return {TLobbyErr::kBadRequest, std::string(Said(TLobbyWord::kBadValue)) + std::string(field)};
}

// kUndecodable and kPrivateUse share the undecodable word. kNone falls to the same word, since
// only a failed check is passed in.
TLobbyWord NameRefusal(TNameError error) {
  switch (error) {
    case TNameError::kControl:
      return TLobbyWord::kNameControl;
    case TNameError::kEdgeSpace:
      return TLobbyWord::kNameEdgeSpace;
    case TNameError::kChatMark:
      return TLobbyWord::kNameChatMark;
    case TNameError::kNotice:
      return TLobbyWord::kNameNotice;
    case TNameError::kUndecodable:
    case TNameError::kPrivateUse:
    case TNameError::kNone:
      break;
  }
  return TLobbyWord::kNameUndecodable;
}

// Indexed("st", 3) gives "st3", one key per list row.
std::string Indexed(std::string_view key, std::size_t index) {
  return std::string(key) + std::to_string(index);
}

// A host with at least one guest is shown as playing, and one with none as waiting; a lobby member
// falls through to kStatusLobby.
int StatusOf(const TLobbyPlayer& player, int guests) {
  switch (player.Role) {
    case TLobbyRole::kHost:
      return guests > 0 ? kStatusHostPlaying : kStatusHostWaiting;
    case TLobbyRole::kGuest:
      return kStatusGuest;
    case TLobbyRole::kLobby:
      break;
  }
  return kStatusLobby;
}

}  // namespace

// The fields every request may carry, read and checked before anything changes.
struct TLobbyState::TCommon {
  // An absent field stays empty, and UpdateData then keeps the stored value.
  std::array<std::optional<std::uint32_t>, kPlayerDataCount> Data;  // qx_dt0..2
  std::optional<std::int64_t> ChatSeen;                             // ch_ln
  // Cut to kMaxChatBytes by CutShiftJis rather than refused. Its emptiness decides both whether a
  // chat line is taken and whether a notice is written.
  std::string Chat;                                                 // ch_ms, bounded
  std::optional<std::string> Updt;                                  // qx_updt
  std::string Ticket;                                               // qx_tkt (empty: none)

  // Returns at the first bad field. Fields read before it may already be in `common`, but no lobby
  // state has changed yet.
  static TResult Read(const TLobbyForm& form, TCommon& common) {
    for (int i = 0; i < kPlayerDataCount; ++i) {
      if (const auto text = form.Find(kDataFields[i])) {
        const TParsedNumber number = ParseInteger(*text, 0, kMaxU32);
        if (!number.Result.ok()) {
          return BadValue(kDataFields[i]);
        }
        common.Data[i] = static_cast<std::uint32_t>(number.Value);
      }
    }
    if (const auto text = form.Find("ch_ln")) {
      const TParsedNumber number = ParseInteger(*text, kMinI64, kMaxI64);
      if (!number.Result.ok()) {
        return BadValue("ch_ln");
      }
      common.ChatSeen = number.Value;
    }
    if (const auto text = form.Find("ch_ms")) {
      common.Chat = std::string(CutShiftJis(*text, kMaxChatBytes));
    }
    if (const auto text = form.Find("qx_updt")) {
      // Unlike the chat, an over-long qx_updt or qx_tkt refuses the whole request.
      if (text->size() > kMaxUpdtBytes) {
        return BadValue("qx_updt");
      }
      common.Updt = std::string(*text);
    }
    if (const auto text = form.Find("qx_tkt")) {
      if (text->size() > kMaxTicketBytes) {
        return BadValue("qx_tkt");
      }
      common.Ticket = std::string(*text);
    }
    return {};
  }
};

// One request as the handlers see it: the caller's session (for every word
// but login) is found and the common fields are read before a handler runs.
struct TLobbyState::TCall {
  // A reference to the caller's form, so a TCall must not outlive that form.
  const TLobbyForm& Form;
  std::string_view Source;
  std::int64_t NowMs;
  TCommon Common;
  TLobbyPlayer* Caller = nullptr;  // null for a login
  std::uint32_t CallerId = 0;      // for the log, also after a logout
  // Set by TakeChat and posted by AddNews, so a handler that fails before AddNews posts no chat.
  std::string ChatLine;            // the chat line to add when the request succeeds
};

// Handle finds a row by the value of "q", and Serve uses its flags. The login and withdraw
// handlers never read call.Caller; every other handler dereferences it.
const TLobbyState::TRequestRow TLobbyState::kRequests[] = {
    {"login", false, true, true, &TLobbyState::Login},
    {"logout", true, true, true, &TLobbyState::Logout},
    {"lcheck", true, false, false, &TLobbyState::Check},
    {"rmmake", true, false, true, &TLobbyState::RoomMake},
    {"rmin", true, false, true, &TLobbyState::RoomIn},
    {"rmclose", true, false, true, &TLobbyState::RoomClose},
    {"withdraw", false, false, false, &TLobbyState::Withdraw},
};

// The per-session and per-address chat limits share one window length.
TLobbyState::TLobbyState(TLobbySettings settings, std::uint64_t first_version)
    : settings_(settings),
      version_(first_version),
      password_tries_(settings.PasswordTriesPerWindow, settings.PasswordWindowMs),
      chat_lines_(settings.ChatLinesPerWindow, settings.ChatWindowMs),
      address_chat_lines_(settings.AddressChatLinesPerWindow, settings.ChatWindowMs),
      notices_(settings.NoticesPerWindow, settings.NoticeWindowMs),
      withdrawn_(settings.WithdrawnKeepMs) {}

TLobbyAnswer TLobbyState::Handle(const TLobbyForm& form, std::string_view source,
                                 std::int64_t now_ms) {
  // Runs first, so a session past its timeout is gone before this request could find it, and its
  // place is free for a login.
  ExpireSessions(now_ms);
  TCall call{form, source, now_ms};
  // A missing q becomes the empty word, which matches no row and is answered with kNoRequestWord
  // instead of kUnknownRequest.
  const std::string_view word = form.Find("q").value_or("");
  const TRequestRow* const row =
      std::find_if(std::begin(kRequests), std::end(kRequests),
                   [word](const TRequestRow& r) { return r.Word == word; });
  TLobbyReply body;
  TResult result;
  // An unlisted word is logged as "?" rather than as it was sent.
  std::string_view logged_word = "?";
  if (row == std::end(kRequests)) {
    result = word.empty() ? Fail(TLobbyErr::kBadRequest, TLobbyWord::kNoRequestWord)
                          : Fail(TLobbyErr::kUnknownRequest, TLobbyWord::kUnknownRequest);
  } else {
    logged_word = row->Word;
    result = Serve(*row, call, body);
  }

  TLobbyAnswer answer;
  const std::string time = ClockText(now_ms);
  answer.Reply.Add("err", std::to_string(static_cast<int>(result.error)));
  answer.Reply.Add("time", time);
  answer.Reply.Add("msg", result.reason);
  // On failure the body is dropped, including any lines a handler added before it failed.
  if (result.ok()) {
    answer.Reply.Append(body);
  } else {
    answer.Reply.Add("lognum", kNoList);
  }
  // The line holds only time, source, word, id and error. CallerId stays 0 when no row matched or
  // the session lookup failed.
  answer.LogLine = time + " " + StripLineBreaks(source) + " " + std::string(logged_word) +
                   " id=" + std::to_string(call.CallerId) +
                   " err=" + std::to_string(static_cast<int>(result.error));
  return answer;
}

TResult TLobbyState::Serve(const TRequestRow& row, TCall& call, TLobbyReply& body) {
  if (row.NeedsSession) {
    call.Caller = FindSession(call);
    if (call.Caller == nullptr) {
      return Fail(TLobbyErr::kNoSession, TLobbyWord::kNotLoggedIn);
    }
    call.CallerId = call.Caller->Id;
  }
  // Read only after the session check, so a request without a valid session gets kNoSession even
  // if its fields are bad.
  if (TResult read = TCommon::Read(call.Form, call.Common); !read.ok()) {
    return read;
  }
  // An empty ticket never matches a withdrawal. A withdrawn ticket from the same source blocks the
  // request even when the session is valid.
  if (row.Withdrawable && !call.Common.Ticket.empty() &&
      withdrawn_.Holds(call.Source, call.Common.Ticket, call.NowMs)) {
    return Fail(TLobbyErr::kWithdrawn, TLobbyWord::kRequestWithdrawn);
  }
  // A chat line comes only from a session (a withdrawal has none).
  if (row.NeedsSession && !row.Notices && !call.Common.Chat.empty()) {
    // Runs before the handler, so a refused chat fails the whole request and nothing changes.
    if (TResult chat = TakeChat(call); !chat.ok()) {
      return chat;
    }
  }
  return (this->*row.Handler)(call, body);
}

TResult TLobbyState::Login(TCall& call, TLobbyReply& body) {
  // A name longer than kMaxNameBytes is cut, not refused. The cut name is what is checked, shown
  // and keyed.
  const std::string name(CutShiftJis(call.Form.Find("qx_name").value_or(""), kMaxNameBytes));
  if (name.empty()) {
    return Fail(TLobbyErr::kBadRequest, TLobbyWord::kNoName);
  }
  const TNameCheck checked = CheckName(name);
  if (!checked.Result.ok()) {
    return Fail(TLobbyErr::kNameRefused, NameRefusal(checked.Result.error));
  }
  // Names are compared by key, so names that read alike collide even when their bytes differ.
  if (std::any_of(players_.begin(), players_.end(),
                  [&checked](const TLobbyPlayer& p) { return p.NameKey == checked.Key; })) {
    return Fail(TLobbyErr::kNameTaken, TLobbyWord::kNameTaken);
  }
  // Places are checked after the name, so a taken name is reported even when the lobby is full.
  if (TResult place = CheckPlaces(call.Source); !place.ok()) {
    return place;
  }
  std::array<std::uint8_t, kTokenBytes> token{};
  // Fails before any player is added, so nothing is left half made.
  if (!FillRandom(token).ok()) {
    return Fail(TLobbyErr::kServiceFault, TLobbyWord::kServiceFault);
  }
  TLobbyPlayer& player = players_.emplace_back();
  player.Id = next_id_;
  // Ids run from 1 to kMaxU32 and then wrap to 1, never 0. FindSession rejects 0, and RoomHost
  // uses 0 to mean no room.
  next_id_ = next_id_ == kMaxU32 ? 1 : next_id_ + 1;
  // The key is sent once, in this reply. Later requests must present it with qx_id, from the same
  // address.
  player.Key = HexText(token);
  player.Address = std::string(call.Source);
  player.Name = name;
  player.NameKey = checked.Key;
  // A withdraw carrying this ticket, from this address, removes the session again.
  player.LoginTicket = call.Common.Ticket;
  player.LastSeenMs = call.NowMs;
  UpdateData(player, call.Common);
  ++version_;
  call.CallerId = player.Id;
  body.Add("id", std::to_string(player.Id));
  body.Add("key", player.Key);
  // Written before AddNews, so the notice appears in this reply's chat.
  AddNotice(call, name, TLobbyWord::kLoginNotice);
  AddNews(call, body, true);
  return Done(TLobbyWord::kWelcome);
}

TResult TLobbyState::CheckPlaces(std::string_view source) const {
  // Refuses a login in three cases: the lobby is full; the address has reached its session cap; or
  // the list has reached kMaxPlayers - kOnePerAddressPlaces. From that size on, only an address
  // with no session yet may log in.
  if (players_.size() >= kMaxPlayers) {
    return Fail(TLobbyErr::kLobbyFull, TLobbyWord::kLobbyFull);
  }
  const auto same_address = static_cast<std::size_t>(
      std::count_if(players_.begin(), players_.end(),
                    [source](const TLobbyPlayer& p) { return p.Address == source; }));
  if (same_address >= kMaxSessionsPerAddress) {
    return Fail(TLobbyErr::kLobbyFull, TLobbyWord::kAddressFull);
  }
  if (same_address > 0 && players_.size() >= kMaxPlayers - kOnePerAddressPlaces) {
    return Fail(TLobbyErr::kLobbyFull, TLobbyWord::kLastPlacesShared);
  }
  return {};
}

TResult TLobbyState::Logout(TCall& call, TLobbyReply& body) {
  // Written while the caller still exists. As with login, it needs a non-empty chat and a free
  // notice slot.
  AddNotice(call, call.Caller->Name, TLobbyWord::kLogoutNotice);
  // A hosting caller's room is ended first, so its guests return to the lobby.
  RemovePlayer(call.Caller->Id);
  body.Add("lognum", kNoList);
  return Done(TLobbyWord::kLoggedOut);
}

TResult TLobbyState::Check(TCall& call, TLobbyReply& body) {
  // The list is sent only when the client's qx_updt differs from the current version.
  UpdateData(*call.Caller, call.Common);
  AddNews(call, body, false);
  return {};
}

TResult TLobbyState::RoomMake(TCall& call, TLobbyReply& body) {
  // Any 64-bit size is accepted and then clamped to kMinRoomSize..kMaxRoomSize, so 0 or -5 becomes
  // kMinRoomSize.
  const TParsedNumber size = ParseInteger(call.Form.Find("qx_rmax").value_or(""), kMinI64, kMaxI64);
  if (!size.Result.ok()) {
    return BadValue("qx_rmax");
  }
  const std::string_view password = call.Form.Find("qx_rpass").value_or("");
  // kOpenRoomMarker, like an empty password, means no lock, even when it is longer than the limit.
  if (password.size() > kMaxPasswordBytes && password != kOpenRoomMarker) {
    return Fail(TLobbyErr::kBadRequest, TLobbyWord::kPasswordTooLong);
  }
  std::optional<TRoomLock> lock;
  if (!password.empty() && password != kOpenRoomMarker) {
    // Making a lock draws on the same per-address budget as opening one in RoomIn.
    if (!password_tries_.Allow(call.Source, call.NowMs)) {
      return Fail(TLobbyErr::kTooManyTries, TLobbyWord::kTooManyTries);
    }
    TMadeLock made = MakeRoomLock(password, settings_.LockIterations);
    if (!made.Result.ok()) {
      return Fail(TLobbyErr::kServiceFault, TLobbyWord::kServiceFault);
    }
    lock = made.Lock;
  }
  TLobbyPlayer& player = *call.Caller;
  const int room_max =
      static_cast<int>(std::clamp<std::int64_t>(size.Value, kMinRoomSize, kMaxRoomSize));
  // A host may remake its room with a new size or lock only while its guests still fit: a host
  // with 3 guests needs room_max of at least 4.
  if (player.Role == TLobbyRole::kHost && 1 + GuestCount(player.Id) > room_max) {
    return Fail(TLobbyErr::kNotAllowed, TLobbyWord::kRoomTooSmall);
  }
  UpdateData(player, call.Common);
  // A guest that makes a room leaves its old room first.
  if (player.Role == TLobbyRole::kGuest) {
    LeaveRoom(player);
  }
  player.Role = TLobbyRole::kHost;
  player.RoomHost = 0;
  player.RoomMax = room_max;
  // Remaking without a password removes any earlier lock.
  player.Lock = lock;
  // A withdraw with this ticket ends the room it made.
  player.RoomTicket = call.Common.Ticket;
  ++version_;
  AddNews(call, body, true);
  return Done(TLobbyWord::kRoomOpened);
}

TResult TLobbyState::RoomIn(TCall& call, TLobbyReply& body) {
  const TParsedNumber room = ParseInteger(call.Form.Find("qx_rid").value_or(""), 0, kMaxU32);
  if (!room.Result.ok()) {
    return BadValue("qx_rid");
  }
  const std::string_view password = call.Form.Find("qx_rpass").value_or("");
  if (password.size() > kMaxPasswordBytes && password != kOpenRoomMarker) {
    return Fail(TLobbyErr::kBadRequest, TLobbyWord::kPasswordTooLong);
  }
  TLobbyPlayer& player = *call.Caller;
  const std::uint32_t host_id = static_cast<std::uint32_t>(room.Value);
  // Refused both when asking to join one's own room and while hosting any room.
  if (host_id == player.Id || player.Role == TLobbyRole::kHost) {
    return Fail(TLobbyErr::kNotAllowed, TLobbyWord::kCloseOwnRoomFirst);
  }
  const TLobbyPlayer* const host = FindPlayer(host_id);
  if (host == nullptr || host->Role != TLobbyRole::kHost) {
    return Fail(TLobbyErr::kNoRoom, TLobbyWord::kNoSuchRoom);
  }
  const bool already_in = player.Role == TLobbyRole::kGuest && player.RoomHost == host_id;
  // The host plus its guests, not counting the caller twice when it is already in. With RoomMax 4
  // and 2 guests, members is 3 and the join passes; with 3 guests, members is 4 and it is refused.
  const int members = 1 + GuestCount(host_id) - (already_in ? 1 : 0);
  if (members >= host->RoomMax) {
    return Fail(TLobbyErr::kNoRoom, TLobbyWord::kRoomFull);
  }
  // A guest the room already holds asks again once the host took it in: its password was
  // checked on the way in, and a second try counted would leave one address (players behind
  // one router, or peers on one machine) too few tries for the players after it.
  if (host->Lock.has_value() && !already_in) {
    if (!password_tries_.Allow(call.Source, call.NowMs)) {
      return Fail(TLobbyErr::kTooManyTries, TLobbyWord::kTooManyTries);
    }
    if (!OpensRoomLock(*host->Lock, password, settings_.LockIterations)) {
      return Fail(TLobbyErr::kWrongPassword, TLobbyWord::kWrongPassword);
    }
  }
  UpdateData(player, call.Common);
  if (!already_in) {
    // Asking again from inside changes nothing: a withdrawal of that ask leaves the entry.
    player.RoomTicket = call.Common.Ticket;
  }
  // A guest moving from another room is simply reassigned; the old room loses it because
  // GuestCount counts by RoomHost.
  player.Role = TLobbyRole::kGuest;
  player.RoomHost = host_id;
  ++version_;
  AddNews(call, body, true);
  return Done(TLobbyWord::kEnteredRoom);
}

TResult TLobbyState::RoomClose(TCall& call, TLobbyReply& body) {
  TLobbyPlayer& player = *call.Caller;
  UpdateData(player, call.Common);
  if (player.Role == TLobbyRole::kHost) {
    EndRoom(player);
  } else if (player.Role == TLobbyRole::kGuest) {
    LeaveRoom(player);
  }
  // An rmclose from a lobby member changes nothing, yet still succeeds and sends the full list.
  AddNews(call, body, true);
  return Done(TLobbyWord::kLeftRoom);
}

TResult TLobbyState::Withdraw(TCall& call, TLobbyReply& body) {
  const std::string& ticket = call.Common.Ticket;
  if (ticket.empty()) {
    return BadValue("qx_tkt");
  }
  body.Add("lognum", kNoList);
  // Only the address the request came from withdraws it, as only it holds the session.
  const auto ticket_of = [&](const std::string TLobbyPlayer::*field) {
    return std::find_if(players_.begin(), players_.end(), [&](const TLobbyPlayer& p) {
      return p.Address == call.Source && p.*field == ticket;
    });
  };
  if (const auto login = ticket_of(&TLobbyPlayer::LoginTicket); login != players_.end()) {
    call.CallerId = login->Id;
    // The caller's session goes too, and a hosted room ends with it.
    RemovePlayer(login->Id);  // the login the game gave up on: its session goes
  } else if (const auto room = ticket_of(&TLobbyPlayer::RoomTicket); room != players_.end()) {
    call.CallerId = room->Id;
    room->RoomTicket.clear();
    if (room->Role == TLobbyRole::kHost) {
      EndRoom(*room);
    } else if (room->Role == TLobbyRole::kGuest) {
      LeaveRoom(*room);
    }
  }
  // Kept whether it was undone or has not come: the request, if it comes (again), does nothing.
  withdrawn_.Keep(call.Source, ticket, call.NowMs);
  return Done(TLobbyWord::kWithdrawn);
}

TLobbyPlayer* TLobbyState::FindSession(const TCall& call) {
  // Id 0, a bad id or a missing key gives no session. The key is compared by SameSecret, and the
  // address must be the login's, so a key sent from another address fails.
  const TParsedNumber id = ParseInteger(call.Form.Find("qx_id").value_or(""), 1, kMaxU32);
  const std::optional<std::string_view> key = call.Form.Find("qx_key");
  if (!id.Result.ok() || !key.has_value()) {
    return nullptr;
  }
  TLobbyPlayer* const player = FindPlayer(static_cast<std::uint32_t>(id.Value));
  if (player == nullptr || !SameSecret(*key, player->Key) || player->Address != call.Source) {
    return nullptr;
  }
  // Only a successful lookup refreshes LastSeenMs, which ExpireSessions measures against.
  player->LastSeenMs = call.NowMs;
  return player;
}

TLobbyPlayer* TLobbyState::FindPlayer(std::uint32_t id) {
  const auto found = std::find_if(players_.begin(), players_.end(),
                                  [id](const TLobbyPlayer& p) { return p.Id == id; });
  return found == players_.end() ? nullptr : &*found;
}

void TLobbyState::UpdateData(TLobbyPlayer& player, const TCommon& common) {
  for (int i = 0; i < kPlayerDataCount; ++i) {
    // The version rises only when a value really changes, so resending the same data does not
    // force a fresh list.
    if (common.Data[i].has_value() && *common.Data[i] != player.Data[i]) {
      player.Data[i] = *common.Data[i];
      ++version_;
    }
  }
}

void TLobbyState::AddChatLine(std::string_view line) {
  // Empty lines are skipped, so AddNews can pass ChatLine whether or not a chat was taken.
  if (line.empty()) {
    return;
  }
  // chat_[0] is always the newest line. Beyond kChatLinesKept, the oldest is dropped, but
  // newest_chat_ still counts it.
  chat_.emplace_front(line);
  if (chat_.size() > kChatLinesKept) {
    chat_.pop_back();
  }
  ++newest_chat_;
}

TResult TLobbyState::TakeChat(TCall& call) {
  const std::string& name = call.Caller->Name;
  const std::string_view line = call.Common.Chat;
  // The line must start with the exact name followed by " > ". For the name "ab", "ab > hi" passes
  // and "ab>hi" is refused.
  if (!line.starts_with(name) || !line.substr(name.size()).starts_with(kChatSeparator)) {
    return Fail(TLobbyErr::kChatRefused, TLobbyWord::kChatNotOwnName);
  }
  // The address is asked only when the session may speak: a session over its own rate takes
  // nothing from the others of its address.
  if (!chat_lines_.Allow(std::to_string(call.Caller->Id), call.NowMs) ||
      !address_chat_lines_.Allow(call.Source, call.NowMs)) {
    return Fail(TLobbyErr::kChatRefused, TLobbyWord::kTooManyChatLines);
  }
  // Written from the session's own name, so no session speaks as another.
  call.ChatLine = name + std::string(line.substr(name.size()));
  return {};
}

void TLobbyState::AddNotice(const TCall& call, std::string_view name, TLobbyWord words) {
  // Over the per-address rate, the notice is skipped quietly and the login or logout still
  // succeeds.
  if (call.Common.Chat.empty() || !notices_.Allow(call.Source, call.NowMs)) {
    return;
  }
  AddChatLine(std::string(name) + std::string(Said(words)));
}

void TLobbyState::EndRoom(TLobbyPlayer& host) {
  // Guests leave first, then the host; each LeaveRoom raises the version.
  for (TLobbyPlayer& player : players_) {
    if (player.Role == TLobbyRole::kGuest && player.RoomHost == host.Id) {
      LeaveRoom(player);
    }
  }
  LeaveRoom(host);
  host.RoomMax = 0;
  host.Lock.reset();
}

void TLobbyState::LeaveRoom(TLobbyPlayer& player) {
  // RoomMax and Lock are kept here; only EndRoom clears them.
  player.Role = TLobbyRole::kLobby;
  player.RoomHost = 0;
  player.RoomTicket.clear();
  ++version_;
}

void TLobbyState::RemovePlayer(std::uint32_t id) {
  TLobbyPlayer* const player = FindPlayer(id);
  if (player == nullptr) {
    return;
  }
  if (player->Role == TLobbyRole::kHost) {
    EndRoom(*player);
  }
  // Erasing invalidates `player`, which is not used afterwards.
  std::erase_if(players_, [id](const TLobbyPlayer& p) { return p.Id == id; });
  ++version_;
}

void TLobbyState::ExpireSessions(std::int64_t now_ms) {
  // Ids are gathered first because RemovePlayer erases from players_, which would break this loop.
  std::vector<std::uint32_t> expired;
  for (const TLobbyPlayer& player : players_) {
    // Strictly greater, so a session seen exactly SessionTimeoutMs ago survives.
    if (now_ms - player.LastSeenMs > settings_.SessionTimeoutMs) {
      expired.push_back(player.Id);
    }
  }
  for (const std::uint32_t id : expired) {
    RemovePlayer(id);
  }
}

int TLobbyState::GuestCount(std::uint32_t host_id) const {
  return static_cast<int>(
      std::count_if(players_.begin(), players_.end(), [host_id](const TLobbyPlayer& p) {
        return p.Role == TLobbyRole::kGuest && p.RoomHost == host_id;
      }));
}

// Changing requests pass list_always and always get the list. Posting a chat line does not raise
// the version, so chat alone never resends the list.
void TLobbyState::AddNews(const TCall& call, TLobbyReply& body, bool list_always) {
  AddChatLine(call.ChatLine);
  const std::string version = VersionText();
  body.Add("updt", version);
  if (!list_always && call.Common.Updt == version) {
    body.Add("lognum", kNoList);
  } else {
    AddPlayerList(body);
  }
  AddChat(body, call.Common);
}

void TLobbyState::AddPlayerList(TLobbyReply& body) const {
  body.Add("lognum", std::to_string(players_.size()));
  for (std::size_t i = 0; i < players_.size(); ++i) {
    const TLobbyPlayer& player = players_[i];
    const int guests = player.Role == TLobbyRole::kHost ? GuestCount(player.Id) : 0;
    body.Add(Indexed("st", i), std::to_string(StatusOf(player, guests)));
    body.Add(Indexed("id", i), std::to_string(player.Id));
    body.Add(Indexed("nm", i), player.Name);
    if (player.Role == TLobbyRole::kHost) {
      // Only a host's address is listed.
      body.Add(Indexed("ip", i), player.Address);
      body.Add(Indexed("rid", i), std::to_string(player.Id));
      // rst is "1" while the room has space: host plus guests below RoomMax.
      body.Add(Indexed("rst", i), 1 + guests < player.RoomMax ? "1" : "0");
      body.Add(Indexed("rmax", i), std::to_string(player.RoomMax));
    } else if (player.Role == TLobbyRole::kGuest) {
      body.Add(Indexed("rid", i), std::to_string(player.RoomHost));
    }
    body.Add(Indexed("rpass", i), player.Lock.has_value() ? kLockedMarker : "");
    for (int d = 0; d < kPlayerDataCount; ++d) {
      body.Add(Indexed(kDataKeys[d], i), std::to_string(player.Data[d]));
    }
  }
}

void TLobbyState::AddChat(TLobbyReply& body, const TCommon& common) const {
  body.Add("ch_ln", std::to_string(newest_chat_));
  std::size_t count = chat_.size();
  // The client gets only the lines newer than its ch_ln, capped at what is kept. With newest_chat_
  // 10 and ChatSeen 7, it gets 3 lines, ch_ad0..2, newest first. A ChatSeen that is absent, 0 or
  // less, or above newest_chat_ gets every kept line.
  if (common.ChatSeen.has_value() && *common.ChatSeen > 0 && *common.ChatSeen <= newest_chat_) {
    count = std::min(count, static_cast<std::size_t>(newest_chat_ - *common.ChatSeen));
  }
  for (std::size_t j = 0; j < count; ++j) {
    body.Add(Indexed("ch_ad", j), chat_[j]);
  }
}

std::string TLobbyState::VersionText() const {
  return std::to_string(version_);
}

}  // namespace qxlobby

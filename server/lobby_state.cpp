#include "lobby_state.h"

#include <algorithm>
#include <limits>

#include "lobby_text.h"
#include "secure_random.h"

namespace qxlobby {

namespace {

constexpr std::size_t kTokenBytes = 16;  // 128 random bits, sent as 32 hex digits
constexpr std::int64_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kMaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinI64 = std::numeric_limits<std::int64_t>::min();
constexpr std::string_view kNoList = "-1";
constexpr std::string_view kLockedMarker = "*";
constexpr const char* kDataFields[kPlayerDataCount] = {"qx_dt0", "qx_dt1", "qx_dt2"};
constexpr const char* kDataKeys[kPlayerDataCount] = {"d0", "d1", "d2"};
// Between a name and the text of its chat line, as the game writes it.
constexpr std::string_view kChatSeparator = " > ";
// " さんがログインしました" and " さんがログアウトしました" in Shift-JIS.
constexpr std::string_view kLoginWords =
    "\x20\x82\xb3\x82\xf1\x82\xaa\x83\x8d\x83\x4f\x83\x43\x83\x93\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
constexpr std::string_view kLogoutWords =
    "\x20\x82\xb3\x82\xf1\x82\xaa\x83\x8d\x83\x4f\x83\x41\x83\x45\x83\x67\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd";

using TResult = platform::Outcome<TLobbyErr>;

TResult Fail(TLobbyErr err, std::string reason) {
  return {err, std::move(reason)};
}

std::string Indexed(std::string_view key, std::size_t index) {
  return std::string(key) + std::to_string(index);
}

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
  std::array<std::optional<std::uint32_t>, kPlayerDataCount> Data;  // qx_dt0..2
  std::optional<std::int64_t> ChatSeen;                             // ch_ln
  std::string Chat;                                                 // ch_ms, bounded
  std::optional<std::string> Updt;                                  // qx_updt

  static TResult Read(const TLobbyForm& form, TCommon& common) {
    for (int i = 0; i < kPlayerDataCount; ++i) {
      if (const auto text = form.Find(kDataFields[i])) {
        const TParsedNumber number = ParseInteger(*text, 0, kMaxU32);
        if (!number.Result.ok()) {
          return Fail(TLobbyErr::kBadRequest,
                      std::string(kDataFields[i]) + ": " + number.Result.reason);
        }
        common.Data[i] = static_cast<std::uint32_t>(number.Value);
      }
    }
    if (const auto text = form.Find("ch_ln")) {
      const TParsedNumber number = ParseInteger(*text, kMinI64, kMaxI64);
      if (!number.Result.ok()) {
        return Fail(TLobbyErr::kBadRequest, "ch_ln: " + number.Result.reason);
      }
      common.ChatSeen = number.Value;
    }
    if (const auto text = form.Find("ch_ms")) {
      common.Chat = std::string(CutShiftJis(*text, kMaxChatBytes));
    }
    if (const auto text = form.Find("qx_updt")) {
      if (text->size() > kMaxUpdtBytes) {
        return Fail(TLobbyErr::kBadRequest, "qx_updt too long");
      }
      common.Updt = std::string(*text);
    }
    return {};
  }
};

// One request as the handlers see it: the caller's session (for every word
// but login) is found and the common fields are read before a handler runs.
struct TLobbyState::TCall {
  const TLobbyForm& Form;
  std::string_view Source;
  std::int64_t NowMs;
  TCommon Common;
  TLobbyPlayer* Caller = nullptr;  // null for a login
  std::uint32_t CallerId = 0;      // for the log, also after a logout
  std::string ChatLine;            // the chat line to add when the request succeeds
};

const TLobbyState::TRequestRow TLobbyState::kRequests[] = {
    {"login", false, true, &TLobbyState::Login},  {"logout", true, true, &TLobbyState::Logout},
    {"lcheck", true, false, &TLobbyState::Check}, {"rmmake", true, false, &TLobbyState::RoomMake},
    {"rmin", true, false, &TLobbyState::RoomIn},  {"rmclose", true, false, &TLobbyState::RoomClose},
};

TLobbyState::TLobbyState(TLobbySettings settings, std::uint64_t first_version)
    : settings_(settings),
      version_(first_version),
      password_tries_(settings.PasswordTriesPerWindow, settings.PasswordWindowMs),
      chat_lines_(settings.ChatLinesPerWindow, settings.ChatWindowMs),
      notices_(settings.NoticesPerWindow, settings.NoticeWindowMs) {}

TLobbyAnswer TLobbyState::Handle(const TLobbyForm& form, std::string_view source,
                                 std::int64_t now_ms) {
  ExpireSessions(now_ms);
  TCall call{form, source, now_ms};
  const std::string_view word = form.Find("q").value_or("");
  const TRequestRow* const row =
      std::find_if(std::begin(kRequests), std::end(kRequests),
                   [word](const TRequestRow& r) { return r.Word == word; });
  TLobbyReply body;
  TResult result;
  std::string_view logged_word = "?";
  if (row == std::end(kRequests)) {
    result = word.empty() ? Fail(TLobbyErr::kBadRequest, "no request word")
                          : Fail(TLobbyErr::kUnknownRequest, "unknown request");
  } else {
    logged_word = row->Word;
    result = Serve(*row, call, body);
  }

  TLobbyAnswer answer;
  const std::string time = ClockText(now_ms);
  answer.Reply.Add("err", std::to_string(static_cast<int>(result.error)));
  answer.Reply.Add("time", time);
  answer.Reply.Add("msg", result.reason);
  if (result.ok()) {
    answer.Reply.Append(body);
  } else {
    answer.Reply.Add("lognum", kNoList);
  }
  answer.LogLine = time + " " + StripLineBreaks(source) + " " + std::string(logged_word) +
                   " id=" + std::to_string(call.CallerId) +
                   " err=" + std::to_string(static_cast<int>(result.error));
  return answer;
}

TResult TLobbyState::Serve(const TRequestRow& row, TCall& call, TLobbyReply& body) {
  if (row.NeedsSession) {
    call.Caller = FindSession(call);
    if (call.Caller == nullptr) {
      return Fail(TLobbyErr::kNoSession, "not logged in");
    }
    call.CallerId = call.Caller->Id;
  }
  if (TResult read = TCommon::Read(call.Form, call.Common); !read.ok()) {
    return read;
  }
  if (!row.Notices && !call.Common.Chat.empty()) {
    if (TResult chat = TakeChat(call); !chat.ok()) {
      return chat;
    }
  }
  return (this->*row.Handler)(call, body);
}

TResult TLobbyState::Login(TCall& call, TLobbyReply& body) {
  const std::string name(CutShiftJis(call.Form.Find("qx_name").value_or(""), kMaxNameBytes));
  if (name.empty()) {
    return Fail(TLobbyErr::kBadRequest, "qx_name missing");
  }
  if (std::any_of(players_.begin(), players_.end(),
                  [&name](const TLobbyPlayer& p) { return p.Name == name; })) {
    return Fail(TLobbyErr::kNameTaken, "that name is already in the lobby, choose another name");
  }
  if (players_.size() >= kMaxPlayers) {
    return Fail(TLobbyErr::kLobbyFull, "the lobby is full");
  }
  const auto same_address =
      std::count_if(players_.begin(), players_.end(),
                    [&call](const TLobbyPlayer& p) { return p.Address == call.Source; });
  if (static_cast<std::size_t>(same_address) >= kMaxSessionsPerAddress) {
    return Fail(TLobbyErr::kLobbyFull, "too many sessions from this address");
  }
  std::array<std::uint8_t, kTokenBytes> token{};
  if (!FillRandom(token).ok()) {
    return Fail(TLobbyErr::kServiceFault, "the service has no random numbers");
  }
  TLobbyPlayer& player = players_.emplace_back();
  player.Id = next_id_;
  next_id_ = next_id_ == kMaxU32 ? 1 : next_id_ + 1;
  player.Key = HexText(token);
  player.Address = std::string(call.Source);
  player.Name = name;
  player.LastSeenMs = call.NowMs;
  UpdateData(player, call.Common);
  ++version_;
  call.CallerId = player.Id;
  body.Add("id", std::to_string(player.Id));
  body.Add("key", player.Key);
  AddNotice(call, name, kLoginWords);
  AddNews(call, body, true);
  return {TLobbyErr::kOk, "welcome to the lobby"};
}

TResult TLobbyState::Logout(TCall& call, TLobbyReply& body) {
  AddNotice(call, call.Caller->Name, kLogoutWords);
  RemovePlayer(call.Caller->Id);
  body.Add("lognum", kNoList);
  return {TLobbyErr::kOk, "logged out"};
}

TResult TLobbyState::Check(TCall& call, TLobbyReply& body) {
  UpdateData(*call.Caller, call.Common);
  AddNews(call, body, false);
  return {};
}

TResult TLobbyState::RoomMake(TCall& call, TLobbyReply& body) {
  const TParsedNumber size = ParseInteger(call.Form.Find("qx_rmax").value_or(""), kMinI64, kMaxI64);
  if (!size.Result.ok()) {
    return Fail(TLobbyErr::kBadRequest, "qx_rmax: " + size.Result.reason);
  }
  const std::string_view password = call.Form.Find("qx_rpass").value_or("");
  if (password.size() > kMaxPasswordBytes && password != kOpenRoomMarker) {
    return Fail(TLobbyErr::kBadRequest, "room password too long");
  }
  std::optional<TRoomLock> lock;
  if (!password.empty() && password != kOpenRoomMarker) {
    if (!password_tries_.Allow(call.Source, call.NowMs)) {
      return Fail(TLobbyErr::kTooManyTries, "too many password tries, wait a few seconds");
    }
    TMadeLock made = MakeRoomLock(password, settings_.LockIterations);
    if (!made.Result.ok()) {
      return Fail(TLobbyErr::kServiceFault, made.Result.reason);
    }
    lock = made.Lock;
  }
  TLobbyPlayer& player = *call.Caller;
  const int room_max =
      static_cast<int>(std::clamp<std::int64_t>(size.Value, kMinRoomSize, kMaxRoomSize));
  if (player.Role == TLobbyRole::kHost && 1 + GuestCount(player.Id) > room_max) {
    return Fail(TLobbyErr::kNotAllowed, "the room holds more members than that");
  }
  UpdateData(player, call.Common);
  if (player.Role == TLobbyRole::kGuest) {
    LeaveRoom(player);
  }
  player.Role = TLobbyRole::kHost;
  player.RoomHost = 0;
  player.RoomMax = room_max;
  player.Lock = lock;
  ++version_;
  AddNews(call, body, true);
  return {TLobbyErr::kOk, "room opened"};
}

TResult TLobbyState::RoomIn(TCall& call, TLobbyReply& body) {
  const TParsedNumber room = ParseInteger(call.Form.Find("qx_rid").value_or(""), 0, kMaxU32);
  if (!room.Result.ok()) {
    return Fail(TLobbyErr::kBadRequest, "qx_rid: " + room.Result.reason);
  }
  const std::string_view password = call.Form.Find("qx_rpass").value_or("");
  if (password.size() > kMaxPasswordBytes && password != kOpenRoomMarker) {
    return Fail(TLobbyErr::kBadRequest, "room password too long");
  }
  TLobbyPlayer& player = *call.Caller;
  const std::uint32_t host_id = static_cast<std::uint32_t>(room.Value);
  if (host_id == player.Id || player.Role == TLobbyRole::kHost) {
    return Fail(TLobbyErr::kNotAllowed, "close your own room first");
  }
  const TLobbyPlayer* const host = FindPlayer(host_id);
  if (host == nullptr || host->Role != TLobbyRole::kHost) {
    return Fail(TLobbyErr::kNoRoom, "no such room");
  }
  const bool already_in = player.Role == TLobbyRole::kGuest && player.RoomHost == host_id;
  const int members = 1 + GuestCount(host_id) - (already_in ? 1 : 0);
  if (members >= host->RoomMax) {
    return Fail(TLobbyErr::kNoRoom, "the room is full");
  }
  // A guest the room already holds asks again once the host took it in: its password was
  // checked on the way in, and a second try counted would leave one address (players behind
  // one router, or peers on one machine) too few tries for the players after it.
  if (host->Lock.has_value() && !already_in) {
    if (!password_tries_.Allow(call.Source, call.NowMs)) {
      return Fail(TLobbyErr::kTooManyTries, "too many password tries, wait a few seconds");
    }
    if (!OpensRoomLock(*host->Lock, password, settings_.LockIterations)) {
      return Fail(TLobbyErr::kWrongPassword, "wrong room password");
    }
  }
  UpdateData(player, call.Common);
  player.Role = TLobbyRole::kGuest;
  player.RoomHost = host_id;
  ++version_;
  AddNews(call, body, true);
  return {TLobbyErr::kOk, "entered the room"};
}

TResult TLobbyState::RoomClose(TCall& call, TLobbyReply& body) {
  TLobbyPlayer& player = *call.Caller;
  UpdateData(player, call.Common);
  if (player.Role == TLobbyRole::kHost) {
    EndRoom(player);
  } else if (player.Role == TLobbyRole::kGuest) {
    LeaveRoom(player);
  }
  AddNews(call, body, true);
  return {TLobbyErr::kOk, "left the room"};
}

TLobbyPlayer* TLobbyState::FindSession(const TCall& call) {
  const TParsedNumber id = ParseInteger(call.Form.Find("qx_id").value_or(""), 1, kMaxU32);
  const std::optional<std::string_view> key = call.Form.Find("qx_key");
  if (!id.Result.ok() || !key.has_value()) {
    return nullptr;
  }
  TLobbyPlayer* const player = FindPlayer(static_cast<std::uint32_t>(id.Value));
  if (player == nullptr || !SameSecret(*key, player->Key) || player->Address != call.Source) {
    return nullptr;
  }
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
    if (common.Data[i].has_value() && *common.Data[i] != player.Data[i]) {
      player.Data[i] = *common.Data[i];
      ++version_;
    }
  }
}

void TLobbyState::AddChatLine(std::string_view line) {
  if (line.empty()) {
    return;
  }
  chat_.emplace_front(line);
  if (chat_.size() > kChatLinesKept) {
    chat_.pop_back();
  }
  ++newest_chat_;
}

TResult TLobbyState::TakeChat(TCall& call) {
  const std::string& name = call.Caller->Name;
  const std::string_view line = call.Common.Chat;
  if (!line.starts_with(name) || !line.substr(name.size()).starts_with(kChatSeparator)) {
    return Fail(TLobbyErr::kChatRefused, "a chat line begins with your own name");
  }
  if (!chat_lines_.Allow(std::to_string(call.Caller->Id), call.NowMs)) {
    return Fail(TLobbyErr::kChatRefused, "too many chat lines, wait a few seconds");
  }
  // Written from the session's own name, so no session speaks as another.
  call.ChatLine = name + std::string(line.substr(name.size()));
  return {};
}

void TLobbyState::AddNotice(const TCall& call, std::string_view name, std::string_view words) {
  if (call.Common.Chat.empty() || !notices_.Allow(call.Source, call.NowMs)) {
    return;
  }
  AddChatLine(std::string(name) + std::string(words));
}

void TLobbyState::EndRoom(TLobbyPlayer& host) {
  for (TLobbyPlayer& player : players_) {
    if (player.Role == TLobbyRole::kGuest && player.RoomHost == host.Id) {
      player.Role = TLobbyRole::kLobby;
      player.RoomHost = 0;
    }
  }
  host.Role = TLobbyRole::kLobby;
  host.RoomMax = 0;
  host.Lock.reset();
  ++version_;
}

void TLobbyState::LeaveRoom(TLobbyPlayer& player) {
  player.Role = TLobbyRole::kLobby;
  player.RoomHost = 0;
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
  std::erase_if(players_, [id](const TLobbyPlayer& p) { return p.Id == id; });
  ++version_;
}

void TLobbyState::ExpireSessions(std::int64_t now_ms) {
  std::vector<std::uint32_t> expired;
  for (const TLobbyPlayer& player : players_) {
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
      body.Add(Indexed("ip", i), player.Address);
      body.Add(Indexed("rid", i), std::to_string(player.Id));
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

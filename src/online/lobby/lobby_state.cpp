/*
 * Applies one parsed lobby answer to the client's lobby data. Apply reads the update marker, and
 * after a successful login also the own id and key. It then reads a player list when lognum names
 * one, then the new chat lines, and last the log line that reports the outcome. It returns the
 * flags the lobby window acts on. Every text is cut by Cp932Prefix to its bound, and a missing or
 * empty value leaves the old field as it was.
 */
#include "online/lobby/lobby_state.h"

#include <algorithm>

#include "data/game_text.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr int32_t kNoList = -1;      // lognum: the list is not sent
constexpr char kSuccess[] = "0";     // err on success
constexpr char kNoSession[] = "2";   // err: the session is not (or no longer) known
constexpr char kNoChatLine[] = "0";  // ChLn after a clear

constexpr const char* kStatusNames[] = {"ログアウト",   "ロビー待機中", "ホスト待機中",
                                        "ホスト対戦中", "ゲスト対戦中", "対戦終了中"};

std::string Bounded(std::string_view text, size_t max_bytes) {
  return std::string(Cp932Prefix(text, max_bytes));
}

// key<i>: "st0", "d012".
std::string IndexedKey(std::string_view key, int32_t i) {
  return std::string(key) + std::to_string(i);
}

// The field when the answer holds a non-empty value for it; else left as it was.
void TakeIfPresent(const TLobbyReply& reply, const std::string& key, size_t max_bytes,
                   std::string& field) {
  const std::optional<std::string_view> value = reply.Find(key);
  // An empty or missing value keeps whatever an earlier answer put in this slot, since player
  // slots are reused, not reset.
  if (value && !value->empty()) {
    field = Bounded(*value, max_bytes);
  }
}

void ReadPlayer(const TLobbyReply& reply, int32_t i, TLobbyPlayer& player) {
  // Status is always overwritten: a missing or non-numeric st<i> means logged out.
  player.Status = reply.Number(IndexedKey("st", i)).value_or(lsLoggedOut);
  TakeIfPresent(reply, IndexedKey("id", i), TLobbyPlayer::kFieldBytes, player.Id);
  TakeIfPresent(reply, IndexedKey("nm", i), TLobbyPlayer::kNameBytes, player.Name);
  TakeIfPresent(reply, IndexedKey("ip", i), TLobbyPlayer::kFieldBytes, player.Ip);
  TakeIfPresent(reply, IndexedKey("rid", i), TLobbyPlayer::kFieldBytes, player.RoomId);
  TakeIfPresent(reply, IndexedKey("rst", i), TLobbyPlayer::kFieldBytes, player.RoomState);
  TakeIfPresent(reply, IndexedKey("rmax", i), TLobbyPlayer::kFieldBytes, player.RoomMax);
  // Always read: an open room's empty value clears an old lock. Only the flag is kept.
  player.Locked = !reply.Find(IndexedKey("rpass", i)).value_or(std::string_view()).empty();
  for (size_t d = 0; d < player.Data.size(); ++d) {
    // Keys are "d", the field, then the player index, so field 0 of player 12 is "d012".
    TakeIfPresent(reply, "d" + std::to_string(d) + std::to_string(i), TLobbyPlayer::kFieldBytes,
                  player.Data[d]);
  }
}

std::string TimeAndMessage(const TLobbyReply& reply) {
  // time and msg are joined by one space, then cut as a whole to one chat line.
  return Bounded(reply.Text("time") + " " + reply.Text("msg"), TLobbyAPlayer::kChatLineBytes);
}

}  // namespace

std::string StatusName(int32_t status) {
  constexpr int32_t kStatusCount = static_cast<int32_t>(std::size(kStatusNames));
  // Out-of-range values such as -1 or 6 give an empty name instead of indexing past the table.
  if (status < 0 || status >= kStatusCount) {
    return {};
  }
  return platform::Utf8ToCp932(kStatusNames[status]);
}

void TLobbyAPlayer::Clear() {
  for (TLobbyPlayer& player : Players) {
    player = TLobbyPlayer{};
  }
  Ids = TLobbySessionIds{};
}

void TLobbyAPlayer::Forget() {
  Clear();
  PlayerCount = 0;
  RoomCount = 0;
  // Unlike Clear, this also zeroes the counts, so no stale room or player remains listed.
  RoomIndex.fill(0);
}

void TLobbyAPlayer::ReadPlayers(const TLobbyReply& reply, int32_t count) {
  // Apply clamps count to 0..kLobbyPlayers first, so indexing Players stays in range. Rooms are a
  // subset of players, so RoomIndex cannot overflow.
  PlayerCount = count;
  RoomCount = 0;
  RoomIndex.fill(0);
  for (int32_t i = 0; i < count; ++i) {
    TLobbyPlayer& player = Players[static_cast<size_t>(i)];
    ReadPlayer(reply, i, player);
    if (player.IsRoom()) {
      RoomIndex[static_cast<size_t>(RoomCount++)] = static_cast<uint32_t>(i);
    }
  }
}

// New chat lines, oldest first. ch_ln below ChLn (a restarted service) shows
// nothing and still becomes the new position; a missing ch_ad<j> is skipped.
void TLobbyAPlayer::ReadChat(TLobbyRequestKind kind, const TLobbyReply& reply,
                             TLobbyApplied& applied) {
  const std::optional<std::string_view> newest_text = reply.Find("ch_ln");
  // Both forms are kept: the number gates and counts, and the text becomes the new position, so
  // "007" against a stored "7" takes no lines but still moves the position.
  const std::optional<int32_t> newest = reply.Number("ch_ln");
  if (!newest || *newest_text == Ids.ChLn) {
    return;
  }
  const bool first = Ids.ChLn == kNoChatLine;
  // A ChLn that does not parse counts as 0, since Value is 0 unless ok().
  const int64_t seen = ParseWholeNumber(Ids.ChLn).Value;
  // With seen 30, newest 45 and not first: min(15, 20) = 15 lines, fetched ch_ad14 down to ch_ad0.
  // After a clear the cap is 10. A newest below seen gives a negative count and no lines.
  int64_t count = std::min<int64_t>(int64_t{*newest} - seen, first ? kFirstChatCap : kNewChatCap);
  if (kind == lrChat) {
    --count;  // the own line is shown by the window itself
  }
  // ch_ad0 is the newest line, so walking j downward appends oldest first.
  for (int64_t j = count - 1; j >= 0; --j) {
    const std::optional<std::string_view> line = reply.Find("ch_ad" + std::to_string(j));
    if (line) {
      applied.Lines.push_back({Bounded(*line, kChatLineBytes), false});
    }
  }
  Ids.ChLn = std::string(*newest_text);
}

TLobbyApplied TLobbyAPlayer::Apply(TLobbyRequestKind kind, const TLobbyReply& reply,
                                   const std::string& own_chat) {
  TLobbyApplied applied;
  const bool success = reply.Text("err") == kSuccess;
  // A logout's answer touches neither the lists, the chat nor the ids; it only yields its log
  // line.
  if (kind != lrLogout) {
    TakeIfPresent(reply, "updt", TLobbyPlayer::kFieldBytes, Ids.Updt);
    if (kind == lrLogin && success) {
      TakeIfPresent(reply, "id", TLobbyPlayer::kFieldBytes, Ids.OwnId);
      TakeIfPresent(reply, "key", TLobbyPlayer::kFieldBytes * 2, Ids.Key);
    }
    const std::optional<int32_t> listed = reply.Number("lognum");
    if (listed && *listed != kNoList) {
      // Out-of-range counts are clamped, so lognum=500 reads 128 players and a negative one reads
      // none.
      ReadPlayers(reply, std::clamp(*listed, 0, kLobbyPlayers));
    }
    // Set for every answer but a logout's, even one without a list, so the window redraws each
    // time.
    applied.ListsChanged = true;
    ReadChat(kind, reply, applied);
  }
  if (!success) {
    // Failure lines come out marked, the TLobbyLine default.
    applied.Lines.push_back({TimeAndMessage(reply)});
  } else if (kind == lrChat) {
    applied.Lines.push_back({Bounded(own_chat, kChatLineBytes), false});
  } else if (kind != lrPoll) {
    applied.Lines.push_back({TimeAndMessage(reply)});
  }
  applied.Accepted = success;
  // err=2 counts as a lost session only for requests inside a session, never for the login or the
  // logout.
  applied.SessionLost = reply.Text("err") == kNoSession && kind != lrLogin && kind != lrLogout;
  applied.LoginSucceeded = kind == lrLogin && success;
  applied.ChatDone = kind == lrChat;
  return applied;
}

}  // namespace qx

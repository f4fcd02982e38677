// The lobby itself, without HTTP: logged-in players and their sessions, rooms
// with their locks, the chat and time-outs. One call answers one request of
// the lobby script; the time is passed in, so tests and the fuzz target drive
// it without a clock. Not thread-safe: the service holds one lock around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "address_rate_limit.h"
#include "lobby_form.h"
#include "lobby_reply.h"
#include "lobby_words.h"
#include "platform/outcome.h"
#include "room_lock.h"
#include "withdrawn_tickets.h"

namespace qxlobby {

inline constexpr std::size_t kMaxPlayers = 128;  // the client's list holds no more
// A LAN party behind one router logs in from one address.
inline constexpr std::size_t kMaxSessionsPerAddress = 16;
// The last places of the lobby go one to an address: an address that already holds a session
// is refused while no more than this many places are free. A second or later session of an
// address is then only ever taken while the lobby holds fewer than 96, so all the sessions
// beyond each address's first come to at most 90 (with the 6 or more addresses that hold
// them), and 31 addresses hold at most 121 places: fewer than 32 addresses never fill the
// lobby, and a player from an address of its own finds a place. Below 96 players a LAN
// party of 16 behind one router gets in whole.
inline constexpr std::size_t kOnePerAddressPlaces = 32;
inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kMaxChatBytes = 256;
// A room password: at most 8 printable ASCII characters, one byte each (the client's word for
// no password, kOpenRoomMarker, aside). Must equal the game's
// platform::kRoomPasswordChars (src/platform/room_password.h); a test checks that both agree.
inline constexpr std::size_t kMaxPasswordBytes = 8;
inline constexpr std::size_t kMaxUpdtBytes = 32;
// A request's ticket (qx_tkt): the game sends 32 hex digits; anything up to this is taken.
inline constexpr std::size_t kMaxTicketBytes = 64;
inline constexpr std::size_t kChatLinesKept = 20;  // the client shows no more at once
inline constexpr int kMinRoomSize = 2;
// A room holds at most four members. Must equal the game's kMembers
// (src/data/lock_step_records.h); a test checks that both agree.
inline constexpr int kMaxRoomSize = 4;
inline constexpr int kPlayerDataCount = 3;  // qx_dt0..2: level, matches, wins
// The client's own word for "no password"; it never locks a room.
inline constexpr std::string_view kOpenRoomMarker = "UNLOCKEDROOM";

// The reply's err value.
enum class TLobbyErr : int {
  kOk = 0,
  kBadRequest = 1,      // a required field missing, a bad number, an over-long field
  kNoSession = 2,       // qx_id/qx_key missing, wrong, timed out or from another address
  kNoRoom = 3,          // no such room, or it is full
  kWrongPassword = 4,   // a locked room's password did not match
  kLobbyFull = 5,       // 128 players, or too many sessions from one address
  kUnknownRequest = 6,  // q is not a request word
  kTooManyTries = 7,    // password work from one address over its rate
  kNotAllowed = 8,      // entering the own room, or a room while hosting one
  kServiceFault = 9,    // the service could not draw random bytes or hash
  kNameTaken = 10,      // another session holds the name
  kChatRefused = 11,    // a chat line not under the caller's name, or over its rate
  kNameRefused = 12,    // a name unreadable, with a control or private character, a space
                        // at an end, a chat mark or a notice's words
  kWithdrawn = 13,      // the request's ticket was withdrawn before it came: it did nothing
};
inline constexpr TLobbyErr kLastLobbyErr = TLobbyErr::kWithdrawn;

// The st<i> values the service lists.
enum TLobbyStatus : int {
  kStatusLobby = 1,        // in the lobby
  kStatusHostWaiting = 2,  // a room without guests
  kStatusHostPlaying = 3,  // a room with at least one guest
  kStatusGuest = 4,        // a guest of rid<i>'s room
};

struct TLobbySettings {
  std::int64_t SessionTimeoutMs = 60'000;  // the client polls about every 8 s
  int LockIterations = kRoomLockIterations;
  int PasswordTriesPerWindow = 6;  // rooms locked or entered, per address
  std::int64_t PasswordWindowMs = 10'000;
  int ChatLinesPerWindow = 5;  // per session
  // Per address: two talkative players' worth, so that the sessions of one address push out
  // no more than half of the lines a reply carries between two of a player's polls.
  int AddressChatLinesPerWindow = 10;
  std::int64_t ChatWindowMs = 10'000;
  int NoticesPerWindow = 6;  // login and logout lines, per address
  std::int64_t NoticeWindowMs = 60'000;
  // How long a ticket withdrawn before its request came is kept: far past the time a request
  // can wait in a stopped service's queue while the game goes on withdrawing it.
  std::int64_t WithdrawnKeepMs = 300'000;
};

struct TLobbyAnswer {
  TLobbyReply Reply;
  std::string LogLine;  // for the service log: never a name, chat, key or password
};

enum class TLobbyRole { kLobby, kHost, kGuest };

struct TLobbyPlayer {
  std::uint32_t Id = 0;                                // lobby id, listed and sent back as qx_id
  std::string Key;                                     // session token: never listed or logged
  std::string Address;                                 // source address of the login
  std::string Name;                                    // qx_name, cleaned and bounded
  std::string NameKey;                                 // equal for names that read the same
  std::array<std::uint32_t, kPlayerDataCount> Data{};  // last qx_dt0..2
  TLobbyRole Role = TLobbyRole::kLobby;
  std::uint32_t RoomHost = 0;     // a guest's host id
  int RoomMax = 0;                // a host's room size
  std::optional<TRoomLock> Lock;  // a host's locked room
  std::int64_t LastSeenMs = 0;    // the last request of this session
  // The tickets whose effect a withdrawal undoes: the login's, and that of the room request
  // that made the player's room or entry as it stands (empty: none, or sent without one).
  std::string LoginTicket;
  std::string RoomTicket;
};

class TLobbyState {
 public:
  // `first_version` starts the list's version marker (random in the service,
  // so a restart never repeats a marker a client still holds).
  TLobbyState(TLobbySettings settings, std::uint64_t first_version);

  // Answers one request of the lobby script from `source` at `now_ms`.
  TLobbyAnswer Handle(const TLobbyForm& form, std::string_view source, std::int64_t now_ms);

  std::size_t PlayerCount() const { return players_.size(); }

 private:
  struct TCall;
  struct TCommon;
  using TResult = platform::Outcome<TLobbyErr>;
  using THandler = TResult (TLobbyState::*)(TCall&, TLobbyReply&);
  struct TRequestRow {
    std::string_view Word;
    bool NeedsSession;  // every word but login and withdraw
    bool Notices;       // ch_ms asks for a login or logout notice, not a chat line
    bool Withdrawable;  // changes the lobby: a withdrawal of its ticket first makes it do nothing
    THandler Handler;
  };
  static const TRequestRow kRequests[];

  // Finds the caller's session and reads the common fields, then runs the row's handler.
  TResult Serve(const TRequestRow& row, TCall& call, TLobbyReply& body);
  TResult Login(TCall& call, TLobbyReply& body);
  TResult Logout(TCall& call, TLobbyReply& body);
  TResult Check(TCall& call, TLobbyReply& body);
  TResult RoomMake(TCall& call, TLobbyReply& body);
  TResult RoomIn(TCall& call, TLobbyReply& body);
  TResult RoomClose(TCall& call, TLobbyReply& body);
  TResult Withdraw(TCall& call, TLobbyReply& body);

  TLobbyPlayer* FindSession(const TCall& call);
  TLobbyPlayer* FindPlayer(std::uint32_t id);
  void UpdateData(TLobbyPlayer& player, const TCommon& common);
  // Whether a login from `source` finds a place: the lobby's, and one the address may take.
  TResult CheckPlaces(std::string_view source) const;
  void AddChatLine(std::string_view line);
  // The chat line a request's ch_ms asks for, written under the caller's own name.
  TResult TakeChat(TCall& call);
  // A login or logout notice under `name`, unless the address is over its rate.
  void AddNotice(const TCall& call, std::string_view name, TLobbyWord words);
  void EndRoom(TLobbyPlayer& host);
  void LeaveRoom(TLobbyPlayer& player);
  void RemovePlayer(std::uint32_t id);
  void ExpireSessions(std::int64_t now_ms);
  int GuestCount(std::uint32_t host_id) const;
  // The request's chat line, then updt, the list (unless unchanged and not
  // `list_always`) and the chat lines the caller has not seen.
  void AddNews(const TCall& call, TLobbyReply& body, bool list_always);
  void AddPlayerList(TLobbyReply& body) const;
  void AddChat(TLobbyReply& body, const TCommon& common) const;
  std::string VersionText() const;

  const TLobbySettings settings_;
  std::vector<TLobbyPlayer> players_;  // in login order
  std::uint32_t next_id_ = 1;
  std::uint64_t version_;         // changes whenever the list changes
  std::deque<std::string> chat_;  // newest first, at most kChatLinesKept
  std::int64_t newest_chat_ = 0;  // number of the newest chat line
  TAddressRateLimit password_tries_;
  TAddressRateLimit chat_lines_;  // keyed by session id
  TAddressRateLimit address_chat_lines_;
  TAddressRateLimit notices_;
  TWithdrawnTickets withdrawn_;
};

}  // namespace qxlobby

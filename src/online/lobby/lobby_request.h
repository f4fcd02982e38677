// The lobby requests and the form each one posts. Every request after the
// login carries the lobby id and the session key the login handed out; a room
// entry carries the typed password, which only the service compares. A request
// that changes the lobby carries a ticket of its own, by which a withdrawal names it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/http_client.h"

namespace qx {

// The request kinds and their request word "q".
enum TLobbyRequestKind : uint8_t {
  lrNone = 0,
  lrLogin = 1,      // "login"
  lrLogout = 2,     // "logout"
  lrPoll = 4,       // "lcheck"
  lrChat = 5,       // "lcheck" with a chat line
  lrRoomMake = 6,   // "rmmake": announce the own room
  lrRoomIn = 7,     // "rmin": enter a room
  lrRoomClose = 8,  // "rmclose": end the own room
};

struct TLobbyRequest {
  TLobbyRequestKind Kind = lrNone;
  std::string ChatLine;  // chat: the whole ch_ms line ("name > text"), Shift-JIS
  int32_t RoomMax = 0;   // room make: the room size
  std::string RoomPass;  // room make and room entry: the typed password (may be empty)
  std::string RoomId;    // room entry: the host's lobby id
  // A room entry whose outcome the room page takes later: its number; 0: nobody takes it.
  uint64_t EntryTicket = 0;
  // qx_tkt: set as the request goes out when it changes the lobby (empty: not sent).
  std::string Ticket;
  // Runs on the worker before the request is posted: work that waits on the network itself
  // (the login's port checks) and so must not hold the window thread. Empty: none.
  std::function<void()> Before;
};

// Who the player is: from the player record and the login page.
struct TLobbyIdentity {
  uint32_t Pid = 0;        // the record's Seed
  uint32_t Rating = 0;     // qx_dt0
  uint32_t Matches = 0;    // qx_dt1
  uint32_t Wins = 0;       // qx_dt2
  std::string RecordName;  // qx_name, Shift-JIS
  std::string OnlineName;  // the name in chat and notices, Shift-JIS
};

// What the service handed out and what the client has seen.
struct TLobbySessionIds {
  std::string OwnId;       // the lobby id from the login
  std::string Key;         // the session key from the login, never shown
  std::string Updt;        // the last update marker
  std::string ChLn = "0";  // the newest chat line seen
};

// The form of one request, fields in the order the service reads them.
std::vector<platform::HttpField> BuildLobbyForm(const TLobbyRequest& request,
                                                const TLobbyIdentity& identity,
                                                const TLobbySessionIds& ids);
// The form of the withdrawal of the request that carried Ticket.
std::vector<platform::HttpField> BuildWithdrawalForm(const TLobbyIdentity& identity,
                                                     const std::string& ticket);

// Whether a request of Kind changes the lobby (and so carries a ticket).
bool ChangesLobby(TLobbyRequestKind kind);
// Whether the game withdraws a request of Kind that brought no answer: those whose failure it
// takes as "did not happen" (a login, a room made or entered). A close and a logout are done
// whatever the answer: their late arrival takes away only what the game has already left.
bool WithdrawnWhenUnanswered(TLobbyRequestKind kind);
// A fresh ticket: 128 random bits as 32 hex digits, which nobody else can guess.
std::string NewLobbyTicket();

// Shift-JIS text of the login and logout notices and of a chat line.
std::string LoginNotice(const TLobbyIdentity& identity);
std::string LogoutNotice(const TLobbyIdentity& identity);
std::string ChatLine(const TLobbyIdentity& identity, const std::string& text);

}  // namespace qx

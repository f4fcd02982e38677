// The lobby as the client last heard it (the lobby data "LAP"): up to 128
// players with their rooms, the session ids and the chat position, and how
// one answer of the lobby script changes them. Every text is Shift-JIS as the
// service sent it, cut to a bound; every number is range-checked first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "online/lobby/lobby_reply.h"
#include "online/lobby/lobby_request.h"

namespace qx {

inline constexpr int32_t kLobbyPlayers = 128;  // most players one answer lists

// A player's state in the lobby (st<i>).
enum TLobbyStatus : int32_t {
  lsLoggedOut = 0,
  lsInLobby = 1,
  lsHostWaiting = 2,
  lsHostPlaying = 3,
  lsGuestPlaying = 4,
  lsMatchEnding = 5,
};

struct TLobbyPlayer {
  int32_t Status = lsLoggedOut;     // TLobbyStatus; another value shows no status text
  std::string Id;                   // lobby id
  std::string Name;                 // at most kNameBytes
  std::string Ip;                   // published for room hosts only
  std::string RoomId;               // a guest's host id
  std::string RoomState;            // "1": the room takes guests
  std::string RoomMax;              // the room size as sent
  bool Locked = false;              // the room has a password (rpass<i> not empty)
  std::array<std::string, 4> Data;  // d0..d3: level, matches, wins, spare

  static constexpr size_t kNameBytes = 64;
  static constexpr size_t kFieldBytes = 32;  // every other field
  bool IsRoom() const { return Status == lsHostWaiting || Status == lsHostPlaying; }
};

// The status text of a TLobbyStatus (Shift-JIS), empty for any other value.
std::string StatusName(int32_t status);

// One line for the lobby log: marked lines come through AddLobbyLog ("▼"),
// chat lines are appended as they stand.
struct TLobbyLine {
  std::string Text;  // Shift-JIS
  bool Marked = true;
};

// What one answer (or a failed exchange) changed, for the lobby window.
struct TLobbyApplied {
  std::vector<TLobbyLine> Lines;
  bool ListsChanged = false;  // the player and room lists are to be redrawn
  bool LoginSucceeded = false;
  bool Accepted = false;  // the service answered "err=0"
  bool ChatDone = false;  // a chat request ended: the send button comes back
  // The service no longer knows the player's session (it restarted, or the session timed
  // out): the player is logged out there.
  bool SessionLost = false;
};

class TLobbyAPlayer {
 public:
  static constexpr int32_t kNewChatCap = 20;     // most chat lines shown from one answer
  static constexpr int32_t kFirstChatCap = 10;   // the first answer after a clear
  static constexpr size_t kChatLineBytes = 512;  // a chat line beyond this is cut

  // Clears players, ids and the chat position (ChLn "0"); the counts stay
  // until the next list.
  void Clear();
  // Clears as Clear does and empties the lists too (the player is no longer logged in).
  void Forget();

  // Applies an answer to request `kind`; own_chat is the line shown for a
  // chat the player sent (online name + " >> " + text).
  TLobbyApplied Apply(TLobbyRequestKind kind, const TLobbyReply& reply,
                      const std::string& own_chat);

  // The players listed in the last list, and the rooms among them (hosts).
  std::array<TLobbyPlayer, kLobbyPlayers> Players;
  int32_t PlayerCount = 0;
  int32_t RoomCount = 0;
  std::array<uint32_t, kLobbyPlayers> RoomIndex{};  // Players index of each room's host
  TLobbySessionIds Ids;

 private:
  void ReadPlayers(const TLobbyReply& reply, int32_t count);
  void ReadChat(TLobbyRequestKind kind, const TLobbyReply& reply, TLobbyApplied& applied);
};

}  // namespace qx

// The pending session event: scenes and network handlers never act on the
// room themselves; they post one of these into the global state's RsvEv byte
// and the session dispatcher serves it once per frame on the window thread.
// One event waits at a time: a later post replaces one not served yet.
#pragma once

#include <atomic>
#include <cstdint>

namespace qx {

enum class TReservedEvent : uint8_t {
  kNone = 0,
  kLoginNameDlg = 1,    // the settings dialog's name page
  kDirWin = 2,          // place the windows for a direct connection
  kDirMake = 3,         // make a room
  kDirJoin = 4,         // join a room
  kSyncWait = 5,        // the member list arrived: prepare the session
  kDirClose = 6,        // leave or close the room
  kDirIPDlg = 7,        // the settings dialog's direct-address page
  kLobbyWin = 8,        // place the windows for the lobby
  kLobbyLogin = 9,      // lobby login with the port check
  kHideNetWin = 10,     // hide and reset the room windows
  kLobbyLogout = 11,    // log out of the lobby
  kRoomMake = 12,       // announce the room to the lobby
  kRoomIn = 13,         // announce the entry to the lobby
  kRoomClose = 14,      // the room is gone: reset the member records
  kRoomCreateDlg = 15,  // the settings dialog's room-create page
  kRoomSelectDlg = 16,  // the settings dialog's room-select page
  kMeasure = 17,        // measure the round trip to a member
  kSendTeam = 18,       // send the own team data
  kSyncStart = 19,      // start the synchronisation (host)
  kSyncJoin = 20,       // the sync start arrived (guest)
  kASync = 21,          // release the synchronisation
  kLoadEnd = 22,        // the match is about to load
  kHideNetWin2 = 24,    // as kHideNetWin, from the menus
};

// Posts Event (any thread). The store is atomic, so a post never tears.
inline void PostSessionEvent(std::atomic<uint8_t>& rsv_ev, TReservedEvent event) {
  rsv_ev.store(static_cast<uint8_t>(event));
}

// Takes the pending event and leaves none behind in one atomic step, so a post made while
// the event taken is served waits for the next frame instead of being wiped.
inline TReservedEvent TakeSessionEvent(std::atomic<uint8_t>& rsv_ev) {
  return static_cast<TReservedEvent>(rsv_ev.exchange(0));
}

// The event waiting, without taking it.
inline TReservedEvent PendingSessionEvent(const std::atomic<uint8_t>& rsv_ev) {
  return static_cast<TReservedEvent>(rsv_ev.load());
}

}  // namespace qx

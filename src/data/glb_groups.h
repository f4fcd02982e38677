// The parts of the global state, one record for each part of the game that owns
// them: the links to the window and the network, the configuration, the
// lock-step key buffers, the match-hash check and snapshot resync, the network
// session's flags, the room's shared menu area and slot maps, the player's
// records, and the developer edition's watches. Online play adds to Keys, Sync,
// Net and Room; nothing else in the game writes them.
//
// Threads: byte flags that several threads touch are atomics; the receive
// buffers are guarded by the callers' receive lock.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/cfg_rec.h"
#include "data/exchange_members.h"
#include "data/game_record.h"
#include "data/glb_links.h"
#include "data/input_ring.h"
#include "data/lock_step_records.h"
#include "platform/room_password.h"

namespace qx {

inline constexpr int kPlayerSlots = 9;    // player slots of the slot maps
inline constexpr uint32_t kNoSlot = 255;  // an empty entry of the slot maps
inline constexpr int kWatchSlots = 21;    // developer watches
inline constexpr int kSceneSyncSize = 1244;
inline constexpr size_t kRcvSyncSize = kMembers * kSyncRecordSize;  // one sync record per member
inline constexpr int kHashHistory = 15;
inline constexpr size_t kConnectLogLines = 10000;

using TCtrlRecordBytes = std::array<uint8_t, kCtrlRecordSize>;

// The four frame-loop counters.
struct TLoopCounters {
  std::atomic<int32_t> Loop_c{0};     // game frames since the counter was last cleared
  std::atomic<int32_t> SkipCount{0};  // catch-up steps of the frame loop
  std::atomic<int32_t> PeerLag{0};    // lag behind the slowest peer, frames
  std::atomic<int32_t> SkipRsv{0};    // reserved catch-up (or wait, when negative)
};

// Links to long-lived parts built above the data layer, set by the main window's
// start-up and cleared at shutdown; not owned. Null: no window, offline.
struct TGlbLinks {
  TCaptionView* OwnerForm = nullptr;  // the main window's caption (loading progress)
  TNetView* NetState = nullptr;       // the network object: room membership and own slot
};

// The configuration: the player's configuration file and the window it asks for.
struct TGlbConfig {
  TQXCfgRec CfgData{};          // configuration record, incl. volumes and language
  TDXINIRec DXINI{};            // display settings
  uint32_t ClientWidth = 512;   // main window client size: 512 x scale, pixels
  uint32_t ClientHeight = 240;  // 240 x scale, pixels
};

// The lock-step key exchange: the peers' records as received and as used this
// frame (written under the receive lock).
struct TKeyBuffers {
  std::array<TRcvDtRec, kMembers> RcvDtAll{};              // key records as received, per sender
  std::array<TCtrlRecordBytes, kMembers> RcvCtrlAll{};     // control records as received
  std::array<uint8_t, kRcvSyncSize> RcvSyncAll{};          // menu-sync records as received
  std::array<TRcvDtRec, kMembers> UseRcvDtAll{};           // key records of this frame
  std::array<TCtrlRecordBytes, kMembers> UseRcvCtrlAll{};  // control records of this frame
  std::atomic<uint8_t> LockStepOn{0};                      // the lock-step key exchange runs
  std::atomic<uint8_t> KeyDelay{0};                        // lock-step input delay, frames
  TInputRing RcvInputs;         // every member's inputs from the records received (receive lock)
  TInputRing UseInputs;         // the inputs this frame's remote pads replay (loop thread)
  TExchangeMembers InExchange;  // the members the running exchange waits for and judges
};

// The first guest of the running exchange whose key record in use carries no match hash yet:
// it has not begun its match, and the host's match start waits for it. Nullopt when none.
inline std::optional<int32_t> GuestNotInMatchYet(const TKeyBuffers& keys) {
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    if (keys.InExchange.Has(i) && keys.UseRcvDtAll[static_cast<size_t>(i)].Hash == kRcvHashNone) {
      return i;
    }
  }
  return std::nullopt;
}

// What the resynchronisation is doing (the sync check's ResyncMode).
inline constexpr uint8_t kResyncNone = 0;       // nothing: hashes are compared
inline constexpr uint8_t kResyncHeld = 1;       // a snapshot is under way; the logic is held
inline constexpr uint8_t kResyncRestarted = 2;  // the exchange has just (re)started

// The match-hash check between peers and the snapshot resync that repairs a
// member whose match went astray.
struct TSyncCheck {
  std::array<uint8_t, kHashHistory> Hash{};  // match-hash history, newest first
  std::atomic<uint8_t> HashMismatch{0};      // a member's match hash differed
  // Debug menu "ミラーリング": the next own key record carries hash 255 once,
  // forcing the host to resynchronise this member.
  std::atomic<uint8_t> SnapshotTest{0};
  std::vector<uint8_t> SnapshotStream;                       // a received resync snapshot
  std::atomic<uint8_t> SnapshotReady{0};                     // a snapshot waits in SnapshotStream
  std::atomic<uint8_t> ResyncFlag{0};                        // set for the frame after a resync
  std::array<std::atomic<uint8_t>, kMembers> MemberFlags{};  // ready report after a resync
  std::atomic<uint8_t> ResyncMode{0};       // kResyncNone, kResyncHeld or kResyncRestarted
  std::atomic<uint32_t> ResyncCount{0};     // snapshot resyncs sent
  std::atomic<int32_t> ResyncCountdown{0};  // frames before a snapshot is sent again
};

// The connection flags, zeroed together by ClearNetEvents.
struct TNetEvents {
  std::atomic<uint8_t> CutFlag{0};        // the room's connection is gone
  std::atomic<uint8_t> LeaveFlag{0};      // the player chose to leave the room
  std::atomic<uint8_t> InRoom{0};         // a room session is open
  std::atomic<uint8_t> RequestBusy{0};    // a session request awaits its result
  std::atomic<uint8_t> Joining{0};        // a joiner is being admitted (host)
  std::atomic<uint8_t> RequestFailed{0};  // the last room request failed
  std::atomic<uint8_t> RoomRequested{0};  // a room request was posted
  std::atomic<int32_t> MeasureTarget{0};  // member slot to measure; -1 once the sync started
  std::atomic<uint8_t> SyncStarted{0};    // the session's sync has started
  std::atomic<uint8_t> LoadEndSeen{0};    // a load-end was sent or received
  std::atomic<int32_t> SyncCountdown{0};  // frames before the connection scene moves on
  std::atomic<uint8_t> DemoMode{0};       // the attract demo runs

  // Every flag := 0.
  void Clear();
};

// How the player chose to connect.
enum TConnectKind : uint8_t { ckOffline = 0, ckLobby = 1, ckDirect = 2 };

// The room request the connection menu and the settings dialog's pages leave for the session
// events that make or join a room. The dialog writes it on the window thread while the loop
// thread waits, so the text fields need no lock.
inline constexpr int kHostAddressBytes = 32;  // "a.b.c.d:port" and its NUL fit
inline constexpr int kLobbyIdBytes = 32;      // a lobby id as the service sends it
struct TRoomRequest {
  std::atomic<uint8_t> Create{0};         // 1 make a room, 0 join one
  char HostAddress[kHostAddressBytes]{};  // the address to join (Shift-JIS, NUL-terminated)
  // The lobby's pages: the room size to make (2..4), the host id of the room to enter, and
  // the password typed for the one room made or entered, emptied once the lobby has it.
  std::atomic<int32_t> RoomMax{0};
  char RoomId[kLobbyIdBytes + 1]{};
  char RoomPass[platform::kRoomPasswordChars + 1]{};  // one byte a character
};

// The network session: how the player connects, the lobby login, the pending
// session event and the session's seed.
struct TNetSession {
  TNetEvents NetEvents;                              // the connection flags
  std::atomic<uint8_t> ConnectionChoice{ckOffline};  // TConnectKind
  std::atomic<uint8_t> LoggedIn{0};                  // logged in to the lobby
  std::atomic<uint8_t> LoginFailed{0};               // the last lobby login failed
  std::atomic<uint8_t> NameSet{0};                   // the online name was entered
  std::atomic<uint8_t> PortsOpen{0};                 // both port checks passed at login
  std::atomic<int32_t> LobbyRooms{0};                // rooms in the lobby's last list
  std::atomic<uint8_t> RsvEv{0};                     // pending session event (TReservedEvent)
  char OnlineName[64]{};                             // the name shown in the lobby
  char RoomName[64]{};                               // the room's name (the own online name)
  TRoomRequest Request;                              // the room request waiting to be served
  // The random seed of the running session (drawn at start-up, or received with the sync start).
  std::atomic<uint32_t> SessionSeed{0};
  std::atomic<uint32_t> ConnectLogNumber{0};  // n of the "ConnectLog<n>.txt" the log is saved to
};

// What the menu scenes share with the room: the menu-sync area and the maps
// between member slots (0..3) and player slots (0..8) built from it.
struct TRoomShare {
  // The side selections of the team and position selects, then each menu scene's sync
  // records, sent and received (menu_sync.h).
  std::array<uint8_t, kSceneSyncSize> SceneSync{};
  std::array<uint32_t, kMembers> MemberToSlot{};      // player slot of each member; kNoSlot: none
  std::array<uint32_t, kPlayerSlots> SlotToMember{};  // member of each player slot; kNoSlot: none
};

// The player's records: the own record kept in the record file, the room
// members' records and this match's result. The packed records sit on 4-byte
// boundaries so their words can be read in place.
struct TPlayerRecords {
  alignas(4) TQXGameRecord OwnRecord{};  // the player's own record (record file)
  std::atomic<uint8_t> RecordSent{0};    // own record copied into its slot and sent this match
  alignas(4) std::array<TQXGameRecord, kMembers> MemberRecords{};  // by member slot; 0 own offline
  alignas(4) std::array<TQXMatchResult, 2> MatchResult{};          // this match's result per side
};

// The developer edition's watches (nothing is written to them otherwise).
struct TDevWatches {
  std::array<std::string, kWatchSlots> WatchNames;  // the name each slot shows; empty: free
  std::array<std::string, kWatchSlots> WatchTexts;  // the slot's line: name and value
  std::atomic<uint8_t> HitDisplay{0};               // toggled by a key, read by nothing
};

}  // namespace qx

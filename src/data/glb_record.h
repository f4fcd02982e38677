// The global state ("Glb"): the one object every window, scene and subsystem
// shares. TGlobal holds the part the library layer shares (status and error
// texts, network receive buffers, frame counters, configuration records);
// TGlobalVEK adds the game's own part (connection flags, pending session event,
// player records, menu-sync area, slot maps, connection log).
//
// Threads: the window thread, the loop thread and the network threads all use
// the object. Byte flags that several threads touch are atomics; the receive
// buffers are guarded by the callers' receive lock; texts have a lock of their own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/cfg_rec.h"
#include "data/error_kind.h"
#include "data/game_record.h"
#include "data/glb_links.h"

namespace qx {

inline constexpr int kMembers = 4;        // host + three guests
inline constexpr int kPlayerSlots = 9;    // player slots of the slot maps
inline constexpr uint32_t kNoSlot = 255;  // an empty entry of the slot maps
inline constexpr int kWatchSlots = 21;    // developer watches
inline constexpr int kSceneSyncSize = 1244;
inline constexpr int kKeyRecordSize = 32;   // one lock-step key record (pad layer's TRcvDtRec)
inline constexpr int kCtrlRecordSize = 48;  // a control message from its stamp on
inline constexpr int kRcvSyncSize = 96;
inline constexpr int kHashHistory = 15;
inline constexpr size_t kConnectLogLines = 10000;

using TKeyRecordBytes = std::array<uint8_t, kKeyRecordSize>;
using TCtrlRecordBytes = std::array<uint8_t, kCtrlRecordSize>;

// The four frame-loop counters.
struct TLoopCounters {
  std::atomic<int32_t> Loop_c{0};     // game frames since the counter was last cleared
  std::atomic<int32_t> SkipCount{0};  // catch-up steps of the frame loop
  std::atomic<int32_t> PeerLag{0};    // lag behind the slowest peer, frames
  std::atomic<int32_t> SkipRsv{0};    // reserved catch-up (or wait, when negative)
};

class TGlobal {
 public:
  TGlobal();
  virtual ~TGlobal() = default;
  TGlobal(const TGlobal&) = delete;
  TGlobal& operator=(const TGlobal&) = delete;

  // Timed status message: shown for `frames` drawn frames.
  void SetStatusMsg(std::string_view text, int32_t frames);
  void ClearStatusMsg();
  // Counts one frame down; clears the text when none remain; true while frames remain.
  bool TickStatusMsg();
  std::string StatusMsg() const;
  int32_t StatusFrames() const;

  // Loop_c + 1.
  void IncFrame() { LDt.Loop_c.fetch_add(1); }
  // The four loop counters := 0.
  void ClearFrameCounters();

  // ErrFlag := 1 and ErrMsg := text.
  void SetError(std::string_view text);
  // SetError with the kind's prefix (error_kind.h) followed by name.
  void ReportError(TErrorKind kind, std::string_view name);
  std::string ErrMsg() const;
  // Text of the last failed motion change (empty when none).
  void SetErrText(std::string_view text);
  std::string ErrText() const;

  // Loading progress: caption := ProgressDots(count) + " " + caption (or
  // "- NOW LOADING -" when caption is empty); "★" + log_text to the display log;
  // then lets other threads run.
  void ShowProgress(std::string_view log_text, int32_t count, std::string_view caption = {});

  // Developer watches (developer edition only; nothing otherwise).
  void WatchInt(std::string_view name, int32_t value);
  void WatchBool(std::string_view name, bool flag);
  std::array<std::string, kWatchSlots> WatchNames;
  std::array<std::string, kWatchSlots> WatchTexts;
  std::atomic<uint8_t> HitDisplay{0};  // developer edition: toggled by a key, read by nothing

  // Links to long-lived services, set by the main window's start-up; not owned.
  TCaptionView* OwnerForm = nullptr;

  uint32_t ClientWidth = 512;   // main window client size: 512 x scale
  uint32_t ClientHeight = 240;  // 240 x scale

  // Network receive side (written under the receive lock).
  std::array<TKeyRecordBytes, kMembers> RcvDtAll{};          // key records as received, per sender
  std::array<TCtrlRecordBytes, kMembers> RcvCtrlAll{};       // control records as received
  std::vector<uint8_t> MirrorStream;                         // a received resync snapshot
  std::array<uint8_t, kRcvSyncSize> RcvSyncAll{};            // menu-sync records as received
  std::atomic<uint8_t> MirrorReady{0};                       // a snapshot waits in MirrorStream
  std::atomic<uint8_t> ResyncFlag{0};                        // set for the frame after a resync
  std::array<TKeyRecordBytes, kMembers> UseRcvDtAll{};       // key records of this frame
  std::array<TCtrlRecordBytes, kMembers> UseRcvCtrlAll{};    // control records of this frame
  std::array<std::atomic<uint8_t>, kMembers> MemberFlags{};  // ready report after a resync
  std::atomic<uint8_t> LockStepOn{0};                        // the lock-step key exchange runs

  std::atomic<uint8_t> ErrFlag{0};  // a load or frame failed: a close request closes at once
  TLoopCounters LDt;
  std::atomic<uint8_t> KeyDelay{0};         // lock-step input delay, frames
  std::atomic<uint8_t> HashMismatch{0};     // a member's match hash differed
  std::atomic<uint8_t> ResyncMode{0};       // 0 none, 1 waiting for ready reports, 2 restarted
  std::atomic<uint32_t> ResyncCount{0};     // snapshot resyncs sent
  std::atomic<int32_t> ResyncCountdown{0};  // frames before a snapshot is sent again

  TQXCfgRec CfgData{};  // configuration record, incl. volumes and language
  TDXINIRec DXINI{};    // display settings

 private:
  mutable std::mutex text_lock_;  // guards the texts below
  std::string status_msg_;
  int32_t status_frames_ = 0;
  std::string err_msg_;
  std::string err_text_;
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

class TGlobalVEK : public TGlobal {
 public:
  // Clears the connection flags and loads the player record from record_file
  // (when the edition keeps one).
  explicit TGlobalVEK(std::filesystem::path record_file = DefaultRecordFile());
  // The same with the record kept in memory only: tools and tests that must
  // never touch a player's file.
  struct NoFile {};
  explicit TGlobalVEK(NoFile) : TGlobalVEK(std::filesystem::path()) {}
  // Saves the player record (when the edition keeps one).
  ~TGlobalVEK() override;

  // "data\qxrecord.nk2" in the program's folder.
  static std::filesystem::path DefaultRecordFile();
  const std::filesystem::path& RecordFile() const { return record_file_; }

  // Fresh or stored player record: a new random Seed, the stored record when
  // the file holds a valid one, the rating computed, member slot 0 filled.
  // A damaged file counts as missing and is kept as a copy beside itself.
  // Does nothing in the edition without a record file.
  void LoadRecord();
  // Marks the record valid and writes it (temporary file renamed over the old
  // one). false when it could not be written: logged, and the game goes on.
  // A damaged file that could not be kept as a copy is never written over.
  // Does nothing (true) in the edition without a record file.
  bool SaveRecord();

  // Writes the connection log (CR LF lines) to "ConnectLog<n>.txt" beside the
  // executable; false when it could not be written (logged, never fatal).
  bool SaveConnectLog();
  // Appends a line to the connection log while it holds fewer than 10,000 lines.
  void AddLog(std::string_view text);
  std::vector<std::string> ConnectLog() const;

  // NetEvents zeroed, then the menu-sync area.
  void ClearNetEvents();
  void ClearSceneSync() { SceneSync.fill(0); }

  bool IsEnglish() const { return CfgData.Language == 2; }
  // BGM 25, SE 50, pan width 2.
  void DefaultSound();
  // Own record into member slot 0; slots 1..3 zeroed.
  void ResetMemberRecords();
  // Rating of OwnRecord from its totals: 1 with no matches, else 1..min(2 x matches, 99).
  void ComputeRating();
  // Member <-> player-slot maps: identity offline; online by the side bytes of SceneSync.
  void BuildSlotMaps();
  // Player slot of this peer: 0 offline; online MemberToSlot[own slot].
  uint32_t LocalPlayerSlot() const;

  // Where the mode select's sync record keeps the side byte of member 0 (members
  // 1..3 follow): 0 watch, 1 side 0, 2 side 1, 3 leave the room.
  static constexpr int kSideBytesAt = 284 + 2;

  // Links set by the main window; not owned.
  TNetView* NetState = nullptr;  // the network object seen from here

  TNetEvents NetEvents;
  std::atomic<uint8_t> ConnectionChoice{ckOffline};  // TConnectKind
  std::atomic<uint8_t> LoggedIn{0};                  // logged in to the lobby
  std::atomic<uint8_t> LoginFailed{0};               // the last lobby login failed
  std::atomic<uint8_t> NameSet{0};                   // the online name was entered
  std::atomic<uint8_t> PortsOpen{0};                 // both port checks passed at login

  // The packed records sit on 4-byte boundaries so their words can be read in place.
  alignas(4) TQXGameRecord OwnRecord{};
  std::atomic<uint8_t> RecordSent{0};  // own record copied into its slot and sent this match
  alignas(4) std::array<TQXGameRecord, kMembers> MemberRecords{};
  alignas(4) std::array<TQXMatchResult, 2> MatchResult{};
  std::atomic<uint8_t> RsvEv{0};  // pending session event (TReservedEvent)
  std::array<uint8_t, kSceneSyncSize> SceneSync{};
  std::array<uint8_t, kHashHistory> Hash{};  // match-hash history, newest first
  char OnlineName[64]{};
  std::array<uint32_t, kMembers> MemberToSlot{};
  std::array<uint32_t, kPlayerSlots> SlotToMember{};
  std::atomic<uint32_t> ConnectLogNumber{0};
  // Debug menu "mirroring": the next own key record carries hash 255 once,
  // forcing the host to resynchronise this member.
  std::atomic<uint8_t> MirrorTest{0};
  // The random seed of the running session (drawn at start-up, or received with the sync start).
  std::atomic<uint32_t> SessionSeed{0};

 private:
  const std::filesystem::path record_file_;
  bool save_blocked_ = false;    // a damaged record file could not be kept: never save over it
  mutable std::mutex log_lock_;  // guards connect_log_
  std::vector<std::string> connect_log_;
};

}  // namespace qx

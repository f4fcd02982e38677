// The global state ("Glb"): the one object every window, scene and subsystem
// shares. Its data sit in named parts (glb_groups.h), each owned by one part of
// the game: Links, Config, Keys, Sync, Net, Room, Records and Dev, beside the
// frame-loop counters (LDt) and the error state. TGlobal holds the part the
// library layer shares (status and error texts, frame counters, configuration,
// key buffers and hash check); TGlobalVEK adds the game's own part (network
// session, room, player records, connection log).
//
// Threads: the window thread, the loop thread and the network threads all use
// the object (see glb_groups.h); texts have a lock of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "data/error_kind.h"
#include "data/glb_groups.h"

namespace qx {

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
  // "- NOW LOADING -" when caption is empty); then lets other threads run.
  void ShowProgress(int32_t count, std::string_view caption = {});

  // Developer watches (developer edition only; nothing otherwise).
  void WatchInt(std::string_view name, int32_t value);
  void WatchBool(std::string_view name, bool flag);

  TGlbLinks Links;    // the main window and the network, seen from here (the shell)
  TGlbConfig Config;  // configuration record and window size (the shell, the options)
  TKeyBuffers Keys;   // the lock-step key exchange (the network, the input hub)
  TSyncCheck Sync;    // the match-hash check and snapshot resync (the match scene, the loop)
  TDevWatches Dev;    // developer watches (the developer edition)
  TLoopCounters LDt;  // frame counters (the frame loop)
  std::atomic<uint8_t> ErrFlag{0};  // a load or frame failed: a close request closes at once

 private:
  mutable std::mutex text_lock_;  // guards the texts below
  std::string status_msg_;
  int32_t status_frames_ = 0;
  std::string err_msg_;
  std::string err_text_;
};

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
  // This is the game's one diagnostic log: the room log feeds it too, and a
  // failure the game lives through is written here. Once the log is closed a
  // line goes to stderr instead, since the log can no longer be saved.
  void AddLog(std::string_view text);
  // The game is closing (called first by its teardown and by this destructor):
  // later lines, the failures of the last saves, go to stderr.
  void CloseLog();
  std::vector<std::string> ConnectLog() const;

  // NetEvents zeroed, then the menu-sync area.
  void ClearNetEvents();
  void ClearSceneSync() { Room.SceneSync.fill(0); }

  bool IsEnglish() const { return Config.CfgData.Language == kLanguageEnglish; }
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

  TNetSession Net;         // connection, lobby and session flags (the network, the menus)
  TRoomShare Room;         // menu-sync area and slot maps (the menu scenes, the network)
  TPlayerRecords Records;  // own and members' records, match result (the match scene)

 private:
  const std::filesystem::path record_file_;
  bool save_blocked_ = false;    // a damaged record file could not be kept: never save over it
  mutable std::mutex log_lock_;  // guards the two below
  std::vector<std::string> connect_log_;
  bool log_closed_ = false;
};

}  // namespace qx

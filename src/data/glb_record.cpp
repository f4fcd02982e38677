/*
 * Implements the shared global state. TGlobal keeps lock-guarded status and error texts, frame
 * counters and developer watch lines. TGlobalVEK adds the player record, the connection log, the
 * network flags and the member-to-slot maps. Its constructor sets identity slot maps and then
 * loads the record; its destructor closes the log before the final save, so that save's failure
 * lines reach stderr. The texts and the connection log each sit behind their own mutex, because
 * the window, loop and network threads all call in.
 */
#include "data/glb_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "data/edition.h"
#include "data/game_text.h"
#include "data/random.h"
#include "data/record_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace qx {
namespace {

// A fresh seed from the clock, tried twice when the clock gives 0.
uint32_t FreshSeed() {
  // RandomizeFromClock sets RandSeed; a zero seed triggers one retry, and the second result is
  // returned as it is.
  RandomizeFromClock();
  if (RandSeed == 0) {
    RandomizeFromClock();
  }
  return RandSeed;
}

}  // namespace

// ---- TGlobal ----

TGlobal::TGlobal() {
  // Counters and SnapshotReady start at zero before any other thread can read them.
  ClearFrameCounters();
  Sync.SnapshotReady.store(0);
}

void TGlobal::SetStatusMsg(std::string_view text, int32_t frames) {
  const std::lock_guard<std::mutex> guard(text_lock_);
  status_msg_.assign(text);
  status_frames_ = frames;
}

void TGlobal::ClearStatusMsg() {
  const std::lock_guard<std::mutex> guard(text_lock_);
  status_msg_.clear();
  status_frames_ = 0;
}

bool TGlobal::TickStatusMsg() {
  const std::lock_guard<std::mutex> guard(text_lock_);
  // Worked: with 2 frames, the first tick leaves 1 and returns true; the second reaches 0, clears
  // the text and returns false. A count already 0 or negative is not decremented and clears at
  // once.
  if (status_frames_ > 0) {
    --status_frames_;
  }
  if (status_frames_ <= 0) {
    status_msg_.clear();
    return false;
  }
  return true;
}

std::string TGlobal::StatusMsg() const {
  const std::lock_guard<std::mutex> guard(text_lock_);
  return status_msg_;
}

int32_t TGlobal::StatusFrames() const {
  const std::lock_guard<std::mutex> guard(text_lock_);
  return status_frames_;
}

void TGlobal::ClearFrameCounters() {
  LDt.Loop_c.store(0);
  LDt.SkipCount.store(0);
  LDt.PeerLag.store(0);
  LDt.SkipRsv.store(0);
}

void TGlobal::SetError(std::string_view text) {
  const std::lock_guard<std::mutex> guard(text_lock_);
  // The flag is raised while the lock is held, so a thread that sees ErrFlag and then calls ErrMsg
  // waits for the assignment and gets the new text.
  ErrFlag.store(1);
  err_msg_.assign(text);
}

void TGlobal::ReportError(TErrorKind kind, std::string_view name) {
  SetError(ErrorText(kind, name));
}

std::string TGlobal::ErrMsg() const {
  const std::lock_guard<std::mutex> guard(text_lock_);
  return err_msg_;
}

void TGlobal::SetErrText(std::string_view text) {
  const std::lock_guard<std::mutex> guard(text_lock_);
  err_text_.assign(text);
}

std::string TGlobal::ErrText() const {
  const std::lock_guard<std::mutex> guard(text_lock_);
  return err_text_;
}

void TGlobal::ShowProgress(int32_t count, std::string_view caption) {
  // Without an owner form only the yield happens. With one, count 3 and an empty caption give
  // ProgressDots(3) + " - NOW LOADING -".
  if (Links.OwnerForm != nullptr) {
    const std::string shown =
        caption.empty() ? std::string("- NOW LOADING -") : std::string(caption);
    Links.OwnerForm->SetCaption(ProgressDots(count) + " " + shown);
  }
  // Yields so other threads get time while a long load runs on this one.
  std::this_thread::yield();
}

namespace {

// The watch slot for name: the one holding it, else the first empty one; -1 when full.
int FindWatchSlot(const std::array<std::string, kWatchSlots>& names, std::string_view name) {
  // The name is searched first so a watch keeps its slot. Example: names {"a", "", "b"} with name
  // "b" give 2, not the empty slot 1.
  for (int i = 0; i < kWatchSlots; ++i) {
    if (names[static_cast<size_t>(i)] == name) {
      return i;
    }
  }
  for (int i = 0; i < kWatchSlots; ++i) {
    if (names[static_cast<size_t>(i)].empty()) {
      return i;
    }
  }
  return -1;
}

// The watch line name + shown in the slot of that name; dropped when all are taken.
void SetWatch(std::array<std::string, kWatchSlots>& names,
              std::array<std::string, kWatchSlots>& texts, std::string_view name,
              std::string_view shown) {
  const int slot = FindWatchSlot(names, name);
  if (slot >= 0) {
    // Reassigning the name does nothing to an existing slot and claims an empty one. The text
    // joins name and shown, so "hp" and " = 5" give "hp = 5".
    names[static_cast<size_t>(slot)].assign(name);
    texts[static_cast<size_t>(slot)] = std::string(name) + std::string(shown);
  }
}

}  // namespace

void TGlobal::WatchInt(std::string_view name, int32_t value) {
  // if constexpr removes the body at compile time outside DevDataMode 1.
  if constexpr (DevDataMode == 1) {
    SetWatch(Dev.WatchNames, Dev.WatchTexts, name, " = " + std::to_string(value));
  }
}

void TGlobal::WatchBool(std::string_view name, bool flag) {
  if constexpr (DevDataMode == 1) {
    // " = ● True" / " = ○ False" in Shift-JIS.
    SetWatch(Dev.WatchNames, Dev.WatchTexts, name, flag ? " = \x81\x9c True" : " = \x81\x9b False");
  }
}

// ---- TNetEvents ----

void TNetEvents::Clear() {
  CutFlag.store(0);
  LeaveFlag.store(0);
  InRoom.store(0);
  RequestBusy.store(0);
  Joining.store(0);
  RequestFailed.store(0);
  RoomRequested.store(0);
  MeasureTarget.store(0);
  SyncStarted.store(0);
  LoadEndSeen.store(0);
  SyncCountdown.store(0);
  DemoMode.store(0);
}

// ---- TGlobalVEK ----

TGlobalVEK::TGlobalVEK(std::filesystem::path record_file) : record_file_(std::move(record_file)) {
  // The flags, SceneSync and identity maps are set before LoadRecord, which may already log
  // through AddLog.
  ClearNetEvents();
  for (uint32_t i = 0; i < kPlayerSlots; ++i) {
    Room.SlotToMember[i] = i;
  }
  for (uint32_t m = 0; m < kMembers; ++m) {
    Room.MemberToSlot[m] = m;
  }
  LoadRecord();
}

TGlobalVEK::~TGlobalVEK() {
  // Closing the log first sends SaveRecord's failure lines to stderr, because the connection log
  // is no longer written after this point.
  CloseLog();
  SaveRecord();
}

std::filesystem::path TGlobalVEK::DefaultRecordFile() {
  return platform::DataPath(kRecordFileName);
}

void TGlobalVEK::LoadRecord() {
  if constexpr (NoRecordMode == 1) {
    return;
  }
  // Reset on each load, so a block left by an earlier damaged file does not outlive a reload.
  save_blocked_ = false;
  std::memset(&Records.OwnRecord, 0, sizeof(Records.OwnRecord));
  // The seed is drawn before loading. A stored record that loads replaces the whole record, its
  // own Seed included; the fresh seed stays only for a new or invalid record.
  const uint32_t seed = FreshSeed();
  Records.OwnRecord.Seed = seed;
  if (!record_file_.empty()) {
    const TRecordLoadResult loaded = LoadGameRecordFile(record_file_);
    if (loaded.ok()) {
      Records.OwnRecord = loaded.record;
    } else if (loaded.error == TRecordLoadError::kDamaged) {
      // Treated like a missing file; the damaged bytes stay in the copy, so
      // the next save cannot destroy the player's history.
      std::string text = "record file refused (" + loaded.reason + ")";
      if (!loaded.kept_copy.empty()) {
        text += ", kept as " + loaded.kept_copy.string();
      } else {
        // Without a copy the file is the only trace of the player's history:
        // this run leaves it as it is.
        save_blocked_ = true;
        text += ", not kept: it is not saved over in this run";
      }
      AddLog(text);
    }
  }
  // A loaded record not marked Valid 1 is discarded as if the file were missing.
  if (Records.OwnRecord.Valid != 1) {
    std::memset(&Records.OwnRecord, 0, sizeof(Records.OwnRecord));
    Records.OwnRecord.Seed = seed;
  }
  // The rating is computed first and member slot 0 then copies the rated record; in the reverse
  // order slot 0 would keep the old rating.
  ComputeRating();
  ResetMemberRecords();
}

bool TGlobalVEK::SaveRecord() {
  if constexpr (NoRecordMode == 1) {
    return true;
  }
  // Valid is set even with no file, so the in-memory record reads as valid from here on.
  Records.OwnRecord.Valid = 1;
  if (record_file_.empty()) {
    return true;
  }
  if (save_blocked_) {
    AddLog("record file not saved: the damaged file there could not be kept");
    return false;
  }
  const platform::FileResult saved = SaveGameRecordFile(record_file_, Records.OwnRecord);
  if (!saved.ok()) {
    AddLog("record file not saved: " + saved.reason);
  }
  return saved.ok();
}

bool TGlobalVEK::SaveConnectLog() {
  std::string text;
  {
    // Lines are joined under the lock and written after it is released, so AddLog callers on other
    // threads do not wait on the file write.
    const std::lock_guard<std::mutex> guard(log_lock_);
    for (const std::string& line : connect_log_) {
      text += line;
      text += "\r\n";
    }
  }
  // Example: ConnectLogNumber 3 gives "ConnectLog3.txt" in the program folder.
  const std::filesystem::path file =
      platform::ProgramFolder() /
      ("ConnectLog" + std::to_string(Net.ConnectLogNumber.load()) + ".txt");
  const platform::FileResult saved = platform::WriteFileAtomic(
      file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!saved.ok()) {
    AddLog("connection log not saved: " + saved.reason);
  }
  return saved.ok();
}

void TGlobalVEK::AddLog(std::string_view text) {
  const std::lock_guard<std::mutex> guard(log_lock_);
  // After CloseLog, lines go to stderr. Before it, lines beyond kConnectLogLines are dropped
  // without notice.
  if (log_closed_) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  } else if (connect_log_.size() < kConnectLogLines) {
    connect_log_.emplace_back(text);
  }
}

void TGlobalVEK::CloseLog() {
  const std::lock_guard<std::mutex> guard(log_lock_);
  log_closed_ = true;
}

std::vector<std::string> TGlobalVEK::ConnectLog() const {
  const std::lock_guard<std::mutex> guard(log_lock_);
  // Returns a copy taken under the lock, so the caller can read it while other threads keep
  // appending.
  return connect_log_;
}

void TGlobalVEK::ClearNetEvents() {
  Net.NetEvents.Clear();
  ClearSceneSync();
}

void TGlobalVEK::DefaultSound() {
  Config.CfgData.BgmVolume = 25;
  Config.CfgData.SeVolume = 50;
  Config.CfgData.SePanWidth = 2;
}

void TGlobalVEK::ResetMemberRecords() {
  Records.MemberRecords[0] = Records.OwnRecord;
  // Every other slot, the fourth included: a record left behind would show a
  // member of a closed room as present in the next one.
  for (int m = 1; m < kMembers; ++m) {
    std::memset(&Records.MemberRecords[static_cast<size_t>(m)], 0, sizeof(TQXGameRecord));
  }
}

void TGlobalVEK::ComputeRating() {
  uint32_t t[kTotalCount];
  std::memcpy(t, Records.OwnRecord.Totals, sizeof(t));
  const uint32_t games = t[kTotalMatches];
  // With no matches the rating is 1, and the win ratio below is never divided by zero.
  if (games == 0) {
    Records.OwnRecord.Rating = 1;
    return;
  }
  const long double played = games;
  // Adding 1 keeps this divisor nonzero when t[22] is 0.
  const long double opp_shots = static_cast<long double>(t[22]) + 1.0L;
  const long double r = ((t[kTotalWins] / played) + 0.5L) * 50.0L * (1.3L - t[16] / opp_shots) *
                            (t[7] / opp_shots + 0.5L) +
                        5.0L * GetStreak(Records.OwnRecord);
  // Worked: 10 matches, 5 wins, t[16] and t[7] both 0 and streak 0 give (0.5 + 0.5) x 50 x 1.3 x
  // 0.5 = 32.5. The cap is min(20, 99) = 20, so Rating is 20.
  const int64_t cap = std::min<int64_t>(2 * static_cast<int64_t>(games), 99);
  // Clamped while still real, so no out-of-range value is ever converted.
  const long double clamped = std::clamp(r, 1.0L, static_cast<long double>(cap));
  Records.OwnRecord.Rating = static_cast<uint32_t>(std::trunc(clamped));
}

void TGlobalVEK::BuildSlotMaps() {
  // Offline, or with no network state, each member maps to the slot of its own number.
  if (Links.NetState == nullptr || !Links.NetState->IsActive()) {
    for (uint32_t i = 0; i < kPlayerSlots; ++i) {
      Room.SlotToMember[i] = i;
    }
    for (uint32_t m = 0; m < kMembers; ++m) {
      Room.MemberToSlot[m] = m;
    }
    return;
  }
  // Online, every entry starts as kNoSlot, so members whose side byte is 0 or 3 stay unmapped.
  Room.SlotToMember.fill(kNoSlot);
  Room.MemberToSlot.fill(kNoSlot);
  for (uint32_t side = 1; side <= 2; ++side) {
    uint32_t next = side - 1;  // side one takes 0, 2, 4, 6; side two 1, 3, 5, 7
    // Members are taken in member order within each side. Example: side bytes {1, 2, 1, 0} give
    // member 0 slot 0, member 2 slot 2 and member 1 slot 1, while member 3 stays kNoSlot.
    for (uint32_t m = 0; m < kMembers; ++m) {
      if (Room.SceneSync[kSideBytesAt + m] == side && next < kPlayerSlots - 1) {
        Room.MemberToSlot[m] = next;
        Room.SlotToMember[next] = m;
        next += 2;
      }
    }
  }
}

uint32_t TGlobalVEK::LocalPlayerSlot() const {
  if (Links.NetState == nullptr || !Links.NetState->IsActive()) {
    return 0;
  }
  const int32_t own = Links.NetState->OwnSlot();
  // An own slot outside 0..kMembers-1 gives kNoSlot rather than indexing past the map.
  return own >= 0 && own < kMembers ? Room.MemberToSlot[static_cast<size_t>(own)] : kNoSlot;
}

}  // namespace qx

#include "online/session/online_lock_step_glue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "app/net/session_host.h"
#include "app/scene/menu_sync.h"
#include "app/scene/scene_no.h"
#include "data/game_record.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "match/all_ob_tx.h"
#include "online/session/frame_hash_compare.h"
#include "online/session/input_hold.h"
#include "online/transport/turnq_net.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"
#include "sound_input/input_hub.h"

namespace qx {

namespace {

constexpr uint8_t kModeNone = kResyncNone;
constexpr uint8_t kModeHeld = kResyncHeld;
constexpr uint8_t kModeRestarted = kResyncRestarted;
constexpr uint8_t kOn = 1;
constexpr uint8_t kOff = 0;
constexpr int32_t kHostSlot = 0;
constexpr uint8_t kFirstMenuScene = scModeSelect;
constexpr uint8_t kLastMenuScene = scOption;
constexpr uint32_t kAbsentSeed = 0;  // a member record's Seed while nobody's record is there

// A record's frame number as the counters count it (signed; kTakenFrame marks a taken one).
int32_t FrameOf(const TRcvDtRec& rec) {
  return static_cast<int32_t>(rec.Frame);
}

void SetFrame(TRcvDtRec& rec, int32_t frame) {
  rec.Frame = static_cast<uint32_t>(frame);
}

// Whether member i's sync record came: a record names its sender's scene.
bool SyncCame(const TKeyBuffers& keys, int32_t i) {
  return keys.RcvSyncAll[static_cast<size_t>(i) * kSyncRecordSize + kSyncSceneByte] != 0;
}

bool IsMenuScene(TSceneNo scene) {
  return scene >= kFirstMenuScene && scene <= kLastMenuScene;
}

}  // namespace

TOnlineLockStepGlue::TOnlineLockStepGlue(TTurnqNet& net, TSessionHost& host, TLockStepLimits limits)
    : net_(net), host_(host), glb_(host.Glb()), limits_(limits), hold_(net.RoomClock(), limits) {}

void TOnlineLockStepGlue::Log(std::string_view sjis_text) {
  net_.Log().Add(sjis_text);
}

void TOnlineLockStepGlue::CopyNetKeys() {
  if (!net_.IsActive()) {
    return;
  }
  NoticeMatch();
  // Player records a guest sent wait for this thread, so the record table changes only here.
  net_.DrainHostRecords();
  const TSceneNo scene = host_.CurrentSceneNo();
  TKeyBuffers& keys = glb_.Keys;
  std::unique_lock<std::mutex> guard(net_.RecvKeyLock());
  bool all_past_match = false;
  if (scene == scMatch) {
    for (int i = 0; i < kMembers; ++i) {
      if (FrameOf(keys.RcvDtAll[i]) > FrameOf(keys.UseRcvDtAll[i])) {
        keys.UseRcvDtAll[i] = keys.RcvDtAll[i];
      }
    }
    // Every record received since the last frame, not only the newest, gives its inputs.
    keys.UseInputs.Merge(keys.RcvInputs);
    keys.RcvInputs.Clear();
  } else if (IsMenuScene(scene)) {
    KeepArrivedSyncRecords(scene);
    all_past_match = NotePastMatch();
  }
  for (int i = 0; i < kMembers; ++i) {
    if (FrameOf(keys.RcvDtAll[i]) != kTakenFrame || SyncCame(keys, i)) {
      heard_[i] = true;
    }
    SetFrame(keys.RcvDtAll[i], kTakenFrame);
  }
  keys.RcvSyncAll.fill(0);
  for (int i = 0; i < kMembers; ++i) {
    if (keys.RcvCtrlAll[i][kCtrlKeptOpAt] != ohNone) {
      keys.UseRcvCtrlAll[i] = keys.RcvCtrlAll[i];
      keys.RcvCtrlAll[i][kCtrlKeptOpAt] = ohNone;
    }
  }
  guard.unlock();  // the send thread's lock is never taken under this one
  if (all_past_match) {
    match_record_out_ = false;
    net_.KeySend().ForgetMatchRecord();
  }
}

bool TOnlineLockStepGlue::NotePastMatch() {
  if (!match_record_out_) {
    return false;
  }
  // A member's menu record shows it stepped the match to its end. A guest hears the host
  // alone: the host has every guest's inputs of the last frames once it is past the end, and
  // keeps them going to the guests still in the match.
  const bool host = net_.IsHost();
  bool all = true;
  for (int32_t m = host ? kFirstGuest : kHostSlot; m < (host ? kMembers : kFirstGuest); ++m) {
    past_match_[m] = past_match_[m] || SyncCame(glb_.Keys, m);
    all = all && (past_match_[m] || (m != kHostSlot && !glb_.Keys.InExchange.Has(m)));
  }
  return all;
}

void TOnlineLockStepGlue::ReleaseAgain() {
  // A guest that reports ready while the host is no longer held lost the release (sent once,
  // over UDP): it waits held until it comes, so it goes again.
  if (!net_.IsHost() || !net_.IsActive() || glb_.Sync.ResyncMode.load() == kModeHeld) {
    return;
  }
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    if (glb_.Sync.MemberFlags[i].exchange(kOff) != 0 && glb_.Keys.InExchange.Has(i)) {
      Log(platform::Utf8ToCp932("解除を再送します ID:") + std::to_string(i));
      net_.KeySend().SendSnapshotReply(0);
    }
  }
}

void TOnlineLockStepGlue::KeepArrivedSyncRecords(TSceneNo scene) {
  // Each member's newest record stays until the next one comes: a frame without one must not
  // look like a member that has not come to this scene yet.
  const TKeyBuffers& keys = glb_.Keys;
  if (!net_.IsHost()) {
    // A guest gets the host's whole block at once.
    if (SyncCame(keys, kHostSlot)) {
      const TSyncRecord received = ReceivedSyncRecord(glb_, scene, 0);
      std::memcpy(received.data(), keys.RcvSyncAll.data(), keys.RcvSyncAll.size());
    }
    return;
  }
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    if (SyncCame(keys, i)) {
      const TSyncRecord received = ReceivedSyncRecord(glb_, scene, i);
      std::memcpy(received.data(), keys.RcvSyncAll.data() + i * kSyncRecordSize, kSyncRecordSize);
    }
  }
}

void TOnlineLockStepGlue::HandleSyncState() {
  TCtrlRecordBytes& host_ctrl = glb_.Keys.UseRcvCtrlAll[kHostSlot];
  const uint8_t op = host_ctrl[kCtrlKeptOpAt];
  if (op == ohSyncStart && !net_.IsHost() && net_.OwnSlot() == kHostSlot) {
    // The start came over UDP ahead of the member list that gives us our slot: it waits for
    // the list, or our keys would drive the host's pad and our records would carry no frames.
    return;
  }
  if (op == ohSyncStart) {
    {
      uint8_t delay = host_ctrl[kCtrlKeptArgByteAt];
      if (delay > TGenDI::kMaxInputDelay) {
        // Only a forged start carries one; every pad refuses it, so the longest is played.
        glb_.AddLog("sync start delay out of range: " + std::to_string(delay));
        delay = TGenDI::kMaxInputDelay;
      }
      uint32_t seed = 0;
      std::memcpy(&seed, host_ctrl.data() + kCtrlKeptArgAt, sizeof(seed));
      // Every member takes the seed from the start record, the host too: what the host's
      // reset drew after sending it must not split the members' random state.
      glb_.Keys.KeyDelay.store(delay);
      RandSeed = seed;
      glb_.Net.SessionSeed.store(seed);
    }
    StartKeyExchange();
  } else if (op == ohSyncRelease) {
    StopKeyExchange();
  }
  host_ctrl[kCtrlKeptOpAt] = ohNone;
  // A member that left the room is no longer waited for or judged.
  glb_.Keys.InExchange.DropGone([this](int32_t m) { return net_.IsMember(m); });
  CheckSilence();
  ResendSyncStart();
  ReleaseAgain();
  if (net_.IsHost() && net_.IsActive()) {
    net_.KeySend().ResendSeriesEndWhenUnanswered();
  }

  if (glb_.Sync.ResyncMode.load() != kModeHeld || !net_.IsActive()) {
    return;
  }
  if (net_.IsHost()) {
    for (int32_t i = kFirstGuest; i < kMembers; ++i) {
      if (glb_.Keys.InExchange.Has(i) && glb_.Sync.MemberFlags[i].load() == 0) {
        return;
      }
    }
    ApplySnapshotHost();
    for (int32_t i = kFirstGuest; i < kMembers; ++i) {
      glb_.Sync.MemberFlags[i].store(kOff);
    }
  } else if (glb_.Sync.MemberFlags[kHostSlot].load() != 0) {
    ApplySnapshotGuest();
    glb_.Sync.MemberFlags[kHostSlot].store(kOff);
  }
}

bool TOnlineLockStepGlue::CheckResync() {
  // A snapshot is applied in any phase of the match (a guest whose diverged match passed its
  // whistle must still catch up), but hashes are only compared while the match plays.
  if (!net_.IsActive() || glb_.Keys.LockStepOn.load() == 0 || host_.CurrentSceneNo() != scMatch) {
    return false;
  }
  if (glb_.Sync.SnapshotReady.load() != 0) {
    ReceiveSnapshot();
    return true;
  }
  if (glb_.Sync.ResyncMode.load() == kModeHeld) {
    if (glb_.Sync.ResyncCountdown.load() == 0) {
      AfterTimeout();
    }
    return glb_.Sync.ResyncMode.load() == kModeHeld;
  }
  // A frame held for an input compares nothing: the hashes it would see are of the frame
  // before, already compared.
  if (net_.IsHost() && host_.IsNetMatchPlaying() && glb_.Sync.ResyncCountdown.load() == 0 &&
      MemberWaitedFor() == kNoMemberWaited) {
    CompareFrameHashes(glb_, net_);
    if (glb_.Sync.HashMismatch.load() != 0) {
      resends_ = 0;
      SendSnapshot();
      return true;
    }
  }
  return false;
}

void TOnlineLockStepGlue::AfterTimeout() {
  if (!net_.IsHost()) {
    // Only the host sends snapshots: a guest whose release was lost reports ready again.
    Log(platform::Utf8ToCp932("準備完了を再送します"));
    net_.KeySend().SendSnapshotReply(static_cast<uint32_t>(glb_.LDt.Loop_c.load()));
    SetResyncMode(kModeHeld);
    return;
  }
  if (resends_ >= kMaxSnapshotResends) {
    // A guest that never answers would hold the match forever: the room is given up.
    SetResyncMode(kModeNone);
    GiveRoomUp(platform::Utf8ToCp932("ミラーに応答がないため部屋を閉じます"));
    return;
  }
  SendSnapshot();
}

void TOnlineLockStepGlue::SendSceneSync() {
  if (glb_.Keys.LockStepOn.load() == 0 || !net_.IsActive()) {
    return;
  }
  // Counted by the frames stepped since the last record sent, not by even frame numbers: a
  // frame that runs catch-up steps moves the counter by two or more (a counter always odd at
  // the send would never send again), and the host's counter stands at 0 while it waits for
  // its members at the start of the match.
  held_passes_ = 0;
  const TSceneNo scene = host_.CurrentSceneNo();
  SendLastMatchRecords(scene);
  WatchMatchStart();
  if (++frames_since_send_ < kSendInterval) {
    return;
  }
  frames_since_send_ = 0;
  TKeySendThread& send = net_.KeySend();
  const bool host = net_.IsHost();
  if (scene == scMatch) {
    SendKeyRecords();
  } else if (IsMenuScene(scene)) {
    const TSyncRecord first = OwnSyncRecord(glb_, scene, 0);
    if (host) {
      send.SendHostSync(std::span<const uint8_t, kMembers * kSyncRecordSize>(
                            first.data(), kMembers * kSyncRecordSize),
                        scene);
    } else {
      send.SendGuestSync(std::span<const uint8_t, kSyncRecordSize>(first.data(), kSyncRecordSize),
                         scene);
    }
  }
  if (scene == scModeSelect && glb_.Records.RecordSent.load() == 0) {
    glb_.Records.RecordSent.store(kOn);
    const int32_t own = net_.OwnSlot();
    glb_.Records.MemberRecords[own] = glb_.Records.OwnRecord;
    const std::vector<uint8_t> packed = PackedRecord(glb_.Records.OwnRecord);
    if (!send.SendRecord(packed, static_cast<uint32_t>(own))) {
      glb_.AddLog("own record too large to send: " + std::to_string(packed.size()));
    }
  }
}

void TOnlineLockStepGlue::SendLastMatchRecords(TSceneNo scene) {
  if (scene == scMatch) {
    in_match_records_ = true;
    return;
  }
  if (!in_match_records_) {
    return;
  }
  // The match's last frame was stepped on the pass before, and its records may not have gone
  // (they go every second frame): they go now. A menu takes no received key record in, so the
  // host's four are still those it stepped that frame on. The send thread keeps them going with
  // the menu's records until every member shows it is past the match.
  in_match_records_ = false;
  SendKeyRecords();
  match_record_out_ = true;
  past_match_ = {};
}

void TOnlineLockStepGlue::SendKeyRecords() {
  // A record never claims a frame the counter did not keep: while the host waits for its
  // members at the start, its step is taken back each frame, and the input of that frame is
  // not final until the counter moves on.
  // The hash byte goes with the frame it belongs to: a record sent again while held carries
  // the hash of the frame last stepped, as its frame number says.
  if (CarryFrameHash() == kRcvHashResync) {
    // The snapshot test's mark is on its way: the request is answered.
    glb_.Sync.SnapshotTest.store(kOff);
  }
  const int32_t loop = glb_.LDt.Loop_c.load();
  const auto kept = [loop](TRcvDtRec rec) {
    SetFrame(rec, std::min(FrameOf(rec), loop));
    return rec;
  };
  TKeySendThread& send = net_.KeySend();
  const int32_t own = net_.OwnSlot();
  if (net_.IsHost()) {
    std::array<TRcvDtRec, kMembers> all = glb_.Keys.UseRcvDtAll;
    if (own >= 0 && own < kMembers) {
      all[own] = kept(all[own]);
    }
    send.SendHostKeys(all);
    return;
  }
  send.SendGuestKey(kept(host_.Pads().LockStepPad(own).OwnRecord()));
}

void TOnlineLockStepGlue::NoticeMatch() {
  const bool match =
      net_.IsActive() && glb_.Keys.LockStepOn.load() != 0 && host_.CurrentSceneNo() == scMatch;
  if (match && !in_match_) {
    StartMatchInputs();
  }
  in_match_ = match;
}

void TOnlineLockStepGlue::StartMatchInputs() {
  // Every peer enters its match on its own frame, from menus of their own lengths: the pads'
  // histories and records start empty, and a record of another match is no longer one to
  // replay. A member already further in sends its records again while it waits for ours.
  if (!net_.IsHost()) {
    // A guest learns of a guest started between two matches only from its member list, which
    // shows it the members the host started and no other: the host starts newcomers from the
    // mode select only, and the list of each start comes before the host's next match.
    glb_.Keys.InExchange.Start([this](int32_t m) { return net_.IsMember(m); });
  }
  TADIVEK& pads = host_.Pads();
  const int delay = glb_.Keys.KeyDelay.load();
  for (int k = 0; k < kMembers; ++k) {
    pads.LockStepPad(k).ClearHistory();
    pads.LockStepPad(k).SetInputDelay(delay);
    pads.LocalPad(k).ClearHistory();
  }
  // The last records of the match before, which the members keep sending until everyone is
  // past it, are none of this one's.
  match_record_out_ = false;
  in_match_records_ = false;
  std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
  glb_.Keys.UseRcvDtAll = {};
  for (TRcvDtRec& rec : glb_.Keys.RcvDtAll) {
    SetFrame(rec, kTakenFrame);
  }
  glb_.Keys.RcvInputs.Clear();
  glb_.Keys.UseInputs.Clear();
}

int32_t TOnlineLockStepGlue::MemberWaitedFor() {
  NoticeMatch();
  if (!in_match_) {
    return kNoMemberWaited;
  }
  // The frame about to be stepped plays each member's input entered a delay earlier, and may
  // not run further ahead of any member's inputs than the ahead limit.
  const int32_t frame = glb_.LDt.Loop_c.load() + 1;
  const int32_t delay = glb_.Keys.KeyDelay.load();
  return MemberHeldFor(glb_.Keys.UseInputs, glb_.Keys.InExchange, net_.OwnSlot(), frame, delay);
}

void TOnlineLockStepGlue::HeldPass() {
  // Records travel as datagrams: the one a member waits for may be lost, and nothing else
  // would send it again while every peer waits.
  if (++held_passes_ % kResendEveryHeld == 0) {
    SendKeyRecords();
  }
  GiveUpWhenHeldTooLong();
}

void TOnlineLockStepGlue::GiveUpWhenHeldTooLong() {
  // A member heard from all along whose input never comes holds the room as surely as a silent
  // one; the silence rule, which comes first for a silent member, cannot see it. The wait counts
  // from the first pass held on this frame of this exchange.
  const THoldPass hold = hold_.Pass(glb_.LDt.Loop_c.load());
  if (!hold.PastLimit || !net_.IsActive() || glb_.Keys.LockStepOn.load() == 0) {
    return;
  }
  GiveRoomUp(WaitGivenUpLine("入力が届きません ID:", MemberWaitedFor(), hold.HeldMs));
}

void TOnlineLockStepGlue::WatchMatchStart() {
  // The host's match start waits for every guest of the exchange to begin its match, stepping
  // its own frame 0 again and again: a guest that entered the match scene and stopped there, its
  // key-send thread keeping it heard, would hold the room for ever.
  const bool at_start = net_.IsHost() && host_.CurrentSceneNo() == scMatch &&
                        host_.AllObTx().BallRec.Phase == mpStartSync;
  const std::optional<int32_t> awaited =
      at_start ? GuestNotInMatchYet(glb_.Keys) : std::optional<int32_t>();
  if (!awaited) {
    hold_.Restart();
    return;
  }
  const THoldPass hold = hold_.Pass(glb_.LDt.Loop_c.load());
  if (hold.Passes == kStartWaitLoggedAfter) {
    Log(platform::Utf8ToCp932("試合開始待ち ID:") + std::to_string(*awaited));
  }
  if (hold.PastLimit) {
    GiveRoomUp(WaitGivenUpLine("試合を始められません ID:", *awaited, hold.HeldMs));
  }
}

void TOnlineLockStepGlue::GiveRoomUp(const std::string& sjis_line) {
  Log(sjis_line);
  EndNetSession();
  glb_.Net.NetEvents.CutFlag.store(kOn);
}

void TOnlineLockStepGlue::CheckSilence() {
  if (!net_.IsActive() || glb_.Keys.LockStepOn.load() == 0) {
    return;
  }
  const bool host = net_.IsHost();
  for (int32_t m = host ? kFirstGuest : kHostSlot; m < (host ? kMembers : kFirstGuest); ++m) {
    if ((m == kHostSlot || glb_.Keys.InExchange.Has(m)) &&
        net_.MsSinceHeard(static_cast<uint32_t>(m)) > limits_.SilenceMs) {
      // A member stopped without closing its connection: as a lost connection, the room ends.
      GiveRoomUp(platform::Utf8ToCp932("応答がありません ID:") + std::to_string(m));
      return;
    }
  }
}

void TOnlineLockStepGlue::RestartInputsAt(int32_t frame) {
  glb_.Keys.RcvInputs.Clear();
  glb_.Keys.UseInputs.Clear();
  for (int i = 0; i < kMembers; ++i) {
    glb_.Keys.UseInputs.Put(i, glb_.Keys.UseRcvDtAll[i], frame);
  }
}

uint8_t TOnlineLockStepGlue::CarryFrameHash() {
  // The match scene marks the frame's hash (or the snapshot test's 255) on the pad that plays
  // the own member; the record that goes out is the own lock-step pad's, so it takes the mark.
  const int32_t own = net_.OwnSlot();
  TADIVEK& pads = host_.Pads();
  const TDIVEK* marked = pads.PadOfMember(own);
  if (marked == nullptr || own < 0 || own >= kMembers) {
    return kRcvHashNone;
  }
  const uint8_t hash = marked->OwnRecord().Hash;
  pads.LockStepPad(own).SetHash(hash);
  glb_.Keys.UseRcvDtAll[own].Hash = hash;
  return hash;
}

void TOnlineLockStepGlue::SetHostLagWords(const std::array<int16_t, kMembers>& words) {
  if (!net_.IsHost()) {
    return;
  }
  TDIVEK& pad = host_.Pads().LockStepPad(kHostSlot);
  for (int m = 0; m < kMembers; ++m) {
    pad.SetLagWord(m, words[m]);
  }
}

void TOnlineLockStepGlue::StartNetSync(bool release) {
  if (release) {
    return;  // nothing is sent on a release; the exchange ends with the room visit
  }
  const uint8_t delay = glb_.Keys.KeyDelay.load();
  const uint32_t seed = RandSeed;
  glb_.Net.SessionSeed.store(seed);
  net_.KeySend().SendSyncStart(delay, seed);
  sync_delay_ = delay;
  sync_seed_ = seed;
  sync_start_out_ = true;
  sync_start_frames_ = 0;
  heard_ = {};
  std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
  for (TCtrlRecordBytes& rec : glb_.Keys.RcvCtrlAll) {
    rec.fill(0);
  }
  for (TRcvDtRec& rec : glb_.Keys.RcvDtAll) {
    SetFrame(rec, kTakenFrame);  // what arrives from now on is a record of the new exchange
  }
  TCtrlRecordBytes& own = glb_.Keys.RcvCtrlAll[kHostSlot];
  std::memcpy(own.data() + kCtrlKeptArgAt, &seed, sizeof(seed));
  own[kCtrlKeptOpAt] = ohSyncStart;
  own[kCtrlKeptArgByteAt] = delay;
}

void TOnlineLockStepGlue::ResendSyncStart() {
  if (!sync_start_out_ || !net_.IsHost() || glb_.Keys.LockStepOn.load() == 0) {
    return;
  }
  if (++sync_start_frames_ < kSyncStartResendFrames) {
    return;
  }
  sync_start_frames_ = 0;
  bool waiting = false;
  for (int32_t i = kFirstGuest; i < kMembers; ++i) {
    if (!glb_.Keys.InExchange.Has(i) || heard_[i]) {
      continue;
    }
    // Only to the guest not heard from: a start reaching a guest already in step would send
    // it back to the connection menu.
    waiting = true;
    net_.KeySend().SendSyncStartAgainTo(static_cast<uint32_t>(i), sync_delay_, sync_seed_);
    glb_.AddLog("sync start sent again, ID:" + std::to_string(i));
  }
  sync_start_out_ = waiting;
}

void TOnlineLockStepGlue::StartLateGuest(int32_t slot) {
  glb_.Keys.InExchange.Add(slot);
  // Every guest's member list shows the newcomer from now on, the newcomer's own before its start
  // (over the same connection): each plays the next match with the members the host started.
  net_.SendMemberLists();
  SendRecordsTo(slot);
  // The seed is the room's random state now, not the one the exchange began with: the members
  // drew numbers in every match since, and the newcomer must draw what they draw from here on.
  net_.KeySend().SendSyncStartTo(static_cast<uint32_t>(slot), glb_.Keys.KeyDelay.load(), RandSeed);
  // The newcomer said nothing while it waited for the match to end: its silence is judged from
  // its start on (the others', in the menus and heard from all along, restart with it).
  net_.RestartSilence();
}

void TOnlineLockStepGlue::SendRecordsTo(int32_t slot) {
  // The members' records went out when each came to the mode select, before this member was
  // there to hear them; its own goes to them from its own mode select, and back to it relayed.
  for (int32_t m = 0; m < kMembers; ++m) {
    const TQXGameRecord& record = glb_.Records.MemberRecords[static_cast<size_t>(m)];
    if (m == slot || !glb_.Keys.InExchange.Has(m) || record.Seed == kAbsentSeed) {
      continue;  // itself, a member the host has not started, or one whose record has not come
    }
    if (!net_.KeySend().SendRecordTo(PackedRecord(record), static_cast<uint32_t>(m),
                                     static_cast<uint32_t>(slot))) {
      glb_.AddLog("record too large to send, ID:" + std::to_string(m));
    }
  }
}

void TOnlineLockStepGlue::StartKeyExchange() {
  glb_.ClearFrameCounters();
  // Every start, a member's first or one after it came back to the connection menu, begins with
  // no member told the own record yet: the mode select sends it.
  glb_.Records.RecordSent.store(kOff);
  // The host's members took this start: the host sent it to everyone in its room, and a guest
  // started late is shown the members the host started, itself among them, before its start.
  glb_.Keys.InExchange.Start([this](int32_t m) { return net_.IsMember(m); });
  TakeOwnSlotPads();
  TADIVEK& pads = host_.Pads();
  const int delay = glb_.Keys.KeyDelay.load();
  for (int k = 0; k < kMembers; ++k) {
    pads.LockStepPad(k).ClearHistory();
    pads.LockStepPad(k).SetInputDelay(delay);
  }
  net_.KeySend().StartRecords();
  {
    std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
    glb_.Keys.UseRcvDtAll = {};
    // A snapshot that came before this member was in step is of a match it did not play.
    glb_.Sync.SnapshotStream.clear();
    glb_.Sync.SnapshotReady.store(kOff);
  }
  resends_ = 0;
  in_match_ = false;
  in_match_records_ = false;
  match_record_out_ = false;
  held_passes_ = 0;  // a hold of the exchange before is over
  hold_.Restart();
  net_.RestartSilence();
  SetResyncMode(kModeRestarted);
  host_.RestartSchedule();
  glb_.Keys.LockStepOn.store(kOn);
}

void TOnlineLockStepGlue::TakeOwnSlotPads() {
  // The own slot is known by now (the member list came before the sync start): the pads
  // map the local keys onto the own member's lock-step pad.
  host_.CfgBtn();
  glb_.Net.ConnectLogNumber.store(static_cast<uint32_t>(net_.OwnSlot()));
}

void TOnlineLockStepGlue::StopKeyExchange() {
  glb_.Keys.LockStepOn.store(kOff);
  net_.KeySend().SetRecordsEnabled(false);
}

void TOnlineLockStepGlue::SetResyncMode(uint8_t mode) {
  glb_.Sync.ResyncMode.store(mode);
  if (mode == kModeHeld || mode == kModeRestarted) {
    glb_.Sync.ResyncCountdown.store(kResyncWaitFrames);
  }
}

void TOnlineLockStepGlue::LogKeyBuffers() {
  for (int slot = 0; slot < kMembers; ++slot) {
    const TRcvDtRec& rec = glb_.Keys.UseRcvDtAll[slot];
    for (int k = 0; k < kRcvInputCount; ++k) {
      glb_.AddLog("M_KeyBuf:" + std::to_string(slot) + "  " + std::to_string(rec.Inputs[k]));
    }
  }
}

void TOnlineLockStepGlue::SendSnapshot() {
  for (auto& flag : glb_.Sync.MemberFlags) {
    flag.store(kOff);
  }
  const int32_t frame = glb_.LDt.Loop_c.load() + kSnapshotFrameJump;
  glb_.LDt.Loop_c.store(frame);
  const std::vector<uint8_t>& packed = host_.AllObTx().SnapshotSavePacked(frame);
  if (!net_.KeySend().SendSnapshot(packed, glb_.Keys.UseRcvDtAll)) {
    glb_.AddLog("snapshot too large to send: " + std::to_string(packed.size()));
  }
  glb_.AddLog(platform::Utf8ToCp932("ミラー送信 Loop_c:") + std::to_string(frame));
  LogKeyBuffers();
  net_.KeySend().SetRecordsEnabled(false);
  glb_.Sync.ResyncCount.fetch_add(1);
  glb_.Sync.HashMismatch.store(kOff);
  ++resends_;
  SetResyncMode(kModeHeld);
}

void TOnlineLockStepGlue::ReceiveSnapshot() {
  glb_.AddLog(platform::Utf8ToCp932("ミラー反映 Loop_c:") + std::to_string(glb_.LDt.Loop_c.load()));
  bool applied = false;
  std::string refusal;
  int32_t frame = 0;
  {
    std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
    glb_.Sync.SnapshotReady.store(kOff);
    if (!net_.IsHost()) {
      // The decoder checks every index before the match is touched; a refused snapshot
      // leaves the match as it was and the host sends again after its wait.
      const TSnapshotCheck load =
          host_.AllObTx().SnapshotLoadPacked(glb_.Sync.SnapshotStream, frame);
      applied = load.ok();
      refusal = load.reason;
    }
    glb_.Sync.SnapshotStream.clear();
    if (applied) {
      glb_.LDt.Loop_c.store(frame);
      for (int i = 0; i < kMembers; ++i) {
        glb_.Keys.UseRcvDtAll[i] = glb_.Keys.RcvDtAll[i];
        SetFrame(glb_.Keys.UseRcvDtAll[i], frame);
        glb_.Keys.UseRcvDtAll[i].Hash = kRcvHashNone;
        SetFrame(glb_.Keys.RcvDtAll[i], kTakenFrame);
      }
      RestartInputsAt(frame);
    }
  }
  if (!applied) {
    // The host never takes a snapshot, and a refused one changes nothing.
    glb_.AddLog("snapshot refused: " + refusal);
    return;
  }
  glb_.Sync.ResyncFlag.store(kOn);
  glb_.AddLog(platform::Utf8ToCp932("ミラー反映後 Loop_c:") + std::to_string(frame));
  // A release still lying here answered an earlier hold (a doubled or repeated one): only the
  // one that answers this report may end the hold.
  glb_.Sync.MemberFlags[kHostSlot].store(kOff);
  net_.KeySend().SendSnapshotReply(static_cast<uint32_t>(frame));
  SetResyncMode(kModeHeld);
}

void TOnlineLockStepGlue::ApplySnapshotHost() {
  const int32_t frame = glb_.LDt.Loop_c.load();
  {
    std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
    for (int i = kFirstGuest; i < kMembers; ++i) {
      SetFrame(glb_.Keys.UseRcvDtAll[i], frame);
      glb_.Keys.UseRcvDtAll[i].Hash = kRcvHashNone;
      SetFrame(glb_.Keys.RcvDtAll[i], kTakenFrame);
    }
    RestartInputsAt(frame);
  }
  glb_.AddLog(platform::Utf8ToCp932("ミラー反映後 Loop_c:") + std::to_string(frame));
  LogKeyBuffers();
  net_.KeySend().SendSnapshotReply(0);
  net_.KeySend().SetRecordsEnabled(true);
  glb_.Sync.ResyncFlag.store(kOn);
  resends_ = 0;
  net_.SleepMs(net_.AvgRttMs() / 2);
  SetResyncMode(kModeRestarted);
  host_.RestartSchedule();
}

void TOnlineLockStepGlue::ApplySnapshotGuest() {
  net_.KeySend().SetRecordsEnabled(true);
  SetResyncMode(kModeRestarted);
  host_.RestartSchedule();
}

void TOnlineLockStepGlue::PrepareNetSession() {
  if (!net_.IsActive()) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(net_.RecvKeyLock());
    glb_.Keys.RcvDtAll = {};
    glb_.Keys.RcvCtrlAll = {};
    glb_.Keys.RcvSyncAll = {};
    glb_.Keys.UseRcvDtAll = {};
    glb_.Keys.UseRcvCtrlAll = {};
    glb_.Sync.SnapshotStream.clear();
    glb_.Sync.SnapshotReady.store(kOff);
  }
  glb_.ClearSceneSync();
  glb_.Keys.InExchange.Clear();
  net_.KeySend().Reset(true);
  glb_.Net.NetEvents.InRoom.store(kOn);
  glb_.Net.NetEvents.CutFlag.store(kOff);
  glb_.Net.NetEvents.LeaveFlag.store(kOff);
  host_.ReloadConfiguration();
}

void TOnlineLockStepGlue::EndNetSession() {
  glb_.Keys.LockStepOn.store(kOff);
  glb_.Net.NetEvents.InRoom.store(kOff);
  net_.KeySend().SetRecordsEnabled(false);
  net_.Disconnect();
}

}  // namespace qx

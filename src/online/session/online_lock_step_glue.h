// The frame's side of lock-step play over the room's network object: the
// received key, control and menu-sync records moved into the buffers the
// scenes read, the exchange started by the host's sync start, the host's hash
// compare (frame_hash_compare.h), and the resynchronisation by which only the host sends a packed
// snapshot of its match and every guest applies it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/net/lock_step_glue_api.h"
#include "app/scene/scene_no.h"
#include "online/session/hold_guard.h"

namespace qx {

class TGlobalVEK;
class TSessionHost;
class TTurnqNet;

class TOnlineLockStepGlue final : public TLockStepGlue {
 public:
  // Frames a side waits in resync mode 1 before it acts again.
  static constexpr int32_t kResyncWaitFrames = 120;
  // Frames held for a member's input between two sends of the newest records.
  static constexpr int32_t kResendEveryHeld = 4;
  // Snapshots the host sends to one stuck guest before it gives the room up.
  static constexpr int32_t kMaxSnapshotResends = 5;
  // The frame counter's jump at every snapshot, so old records never pass as new.
  static constexpr int32_t kSnapshotFrameJump = 1000;
  // Frames the host waits for a guest's first record before it sends that guest the sync
  // start again (longer than the connection menu's wait after a start, so a guest that took
  // the first one is heard from before).
  static constexpr int32_t kSyncStartResendFrames = 240;
  // Passes of a wait at the match start before the room log names the member waited for: a
  // second, as for a wait for an input in the match.
  static constexpr int64_t kStartWaitLoggedAfter = 60;

  TOnlineLockStepGlue(TTurnqNet& net, TSessionHost& host, TLockStepLimits limits = {});

  // TLockStepGlue
  void CopyNetKeys() override;
  void HandleSyncState() override;
  bool CheckResync() override;
  int32_t MemberWaitedFor() override;
  void HeldPass() override;
  void SendSceneSync() override;
  void SetHostLagWords(const std::array<int16_t, kMembers>& words) override;

  // Host, session event 19 (release false) or 21 (release true, which changes nothing): the
  // sync start to every guest and into the own control record, so the next frame starts the
  // host's exchange exactly as a guest's.
  void StartNetSync(bool release);
  // Host, between two matches: the start of the running exchange (its input delay, and the
  // random state the members are at) to a guest that came while it ran; from now on the match
  // checks wait for and judge it too.
  void StartLateGuest(int32_t slot);
  // The start and the end of a room visit.
  void PrepareNetSession();
  void EndNetSession();
  // The room's limits, for every wait for a member.
  const TLockStepLimits& Limits() const { return limits_; }

 private:
  // The first frame of a match (and each frame after it) seen by any of the calls above: the
  // inputs and the pads start from nothing on every peer alike.
  void NoticeMatch();
  void StartMatchInputs();
  // After a snapshot: each member's inputs are those of the records it carried, as records of
  // the frame both sides go on from. Under the receive lock.
  void RestartInputsAt(int32_t frame);
  // The own key record, or the host's four, as they go out now.
  void SendKeyRecords();
  // On the first send out of a match: its last records, kept going by the send thread.
  void SendLastMatchRecords(TSceneNo scene);
  // While those records go: notes the members whose menu records came (under the receive
  // lock); whether every member waited for is past the match.
  bool NotePastMatch();
  // The exchange is on and a member has been silent too long: the connection is lost.
  void CheckSilence();
  // A frame held for a member's input for longer than the silence limit and the margin: the
  // room is given up as for a silent member.
  void GiveUpWhenHeldTooLong();
  // Host: a frame of the match start on which a guest has not begun its match yet is a pass of
  // a hold as one in the match, under the same limit; any other frame stepped ends the hold.
  void WatchMatchStart();
  // A member is lost: the room ends as for a lost connection, with this line in the room log.
  void GiveRoomUp(const std::string& sjis_line);
  // Host: the records of the members of the exchange to member `slot` alone.
  void SendRecordsTo(int32_t slot);
  void StartKeyExchange();
  void StopKeyExchange();
  void SetResyncMode(uint8_t mode);
  void SendSnapshot();
  void ReceiveSnapshot();
  void ApplySnapshotHost();
  void ApplySnapshotGuest();
  void AfterTimeout();
  void TakeOwnSlotPads();
  void ResendSyncStart();
  // The hash byte the own record carries out this frame.
  uint8_t CarryFrameHash();
  void KeepArrivedSyncRecords(TSceneNo scene);
  void ReleaseAgain();
  void LogKeyBuffers();
  void Log(std::string_view sjis_text);

  TTurnqNet& net_;
  TSessionHost& host_;
  TGlobalVEK& glb_;
  const TLockStepLimits limits_;
  // Host: the sync start waiting for each guest's first record, and the frames since it went.
  bool sync_start_out_ = false;
  std::array<bool, 4> heard_{};
  int32_t sync_start_frames_ = 0;
  uint8_t sync_delay_ = 0;
  uint32_t sync_seed_ = 0;
  int32_t frames_since_send_ = kSendInterval - 1;  // stepped frames since the last send
  int32_t held_passes_ = 0;                        // frames held for an input since the last step
  THoldGuard hold_;                                // the wait of the frame held, against the limit
  bool in_match_ = false;                          // the previous call saw a networked match
  int32_t resends_ = 0;                            // host: snapshots sent since the last release
  // The records sent last were of a match; the send thread keeps that match's last records
  // going; and the members heard from in a menu since (the guests at the host, else the host).
  bool in_match_records_ = false;
  bool match_record_out_ = false;
  std::array<bool, kMembers> past_match_{};
};

}  // namespace qx

// The one thread that puts lock-step traffic on the network. The frame code
// hands it the frame's key or menu-sync record, the session code control
// operations (the round-trip pings before a match, measured by TRoundTrip, the
// sync start, the ready report after a resync) and bulk data (snapshot,
// rosters, player records); the thread builds the messages and sends them, so
// the frame only copies a record under the lock and never waits for the
// network. No lock is held while it sends or sleeps between pings.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "data/lock_step_records.h"
#include "online/transport/net_msg.h"
#include "online/transport/net_send.h"
#include "online/transport/round_trip.h"
#include "online/transport/send_jobs.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"

namespace qx {

// What a received control message meant to the thread.
enum class TCtrlOutcome : uint8_t {
  kNothing,        // ignored, or an echo sent or sampled
  kMeasureEnded,   // member: the host's average arrived (op 3) and op 4 is on its way
  kReplyEndTaken,  // host: the measured member answered the end of the series (op 4)
};

class TKeySendThread {
 public:
  // While records are on and the frame hands in none, the last one goes again this often.
  static constexpr std::chrono::seconds kKeepAlive{1};
  // The bulk payloads, as large as one message may carry.
  static constexpr uint32_t kMaxBulkPayload = kMaxPayload;

  // Starts the thread. net and clock outlive it; the clock's Sleep paces the pings.
  TKeySendThread(TNetSend& net, platform::Clock& clock);
  // Stops and joins the thread.
  ~TKeySendThread();
  TKeySendThread(const TKeySendThread&) = delete;
  TKeySendThread& operator=(const TKeySendThread&) = delete;

  // Frame records (every second frame while the exchange runs): the newest one is sent fast.
  void SendGuestKey(const TRcvDtRec& record);
  void SendHostKeys(std::span<const TRcvDtRec, kMembers> records);
  // A sync record (a host: every member's) from the sender's scene `scene`, which the record
  // carries with a fresh check byte. The first one after key records keeps the last key record
  // going with every sync record, until ForgetMatchRecord: members still in the match step to
  // its last frame on it, and the peer that left sends nothing else of the match.
  void SendGuestSync(std::span<const uint8_t, kSyncRecordSize> record, uint8_t scene);
  void SendHostSync(std::span<const uint8_t, kMembers * kSyncRecordSize> area, uint8_t scene);

  // Every member is past the match the last key record was of: it goes no more.
  void ForgetMatchRecord();

  // Host: measures the round trip to one member (five pings, then op 3 with the average).
  void StartMeasure(uint32_t slot);
  // A received control message (every op but 5 and 6) from a checked sender.
  TCtrlOutcome HandleControl(uint8_t op, uint32_t sender, int64_t frequency, int64_t now,
                             uint64_t stamp);
  // Host, once a frame: a series' end whose answer has not come for a while goes again
  // (TRoundTrip::EndToResend).
  void ResendSeriesEndWhenUnanswered();
  // Host: the sync start to every member, fast, with the own key record.
  void SendSyncStart(uint8_t delay_frames, uint32_t seed);
  // Host: the same start to member `slot` alone, reliable, sent now from the calling thread.
  void SendSyncStartTo(uint32_t slot, uint8_t delay_frames, uint32_t seed);
  // Host: the start once more to member `slot` alone, not heard from since the first one went,
  // fast, without a key record, sent now from the calling thread.
  void SendSyncStartAgainTo(uint32_t slot, uint8_t delay_frames, uint32_t seed);
  // The ready report after a resync, fast, with the own key record at `frame`.
  void SendSnapshotReply(uint32_t frame);

  // Bulk, reliable. false (nothing queued) when the payload does not fit one message.
  bool SendSnapshot(std::span<const uint8_t> packed_snapshot,
                    std::span<const TRcvDtRec, kMembers> keys);
  bool SendTeamData(std::span<const uint8_t> packed_rosters);
  bool SendRecord(std::span<const uint8_t> packed_record, uint32_t slot);
  // Host: member `slot`'s record to member `to` alone, reliable, sent now from the calling
  // thread (a member that came after the records went out). false when it does not fit.
  bool SendRecordTo(std::span<const uint8_t> packed_record, uint32_t slot, uint32_t to);

  // The exchange starts (again): the records of the one before are forgotten, so that neither
  // the keep-alive nor a control message carries one of them, and frame records may go out.
  void StartRecords();
  // Frame records may go out.
  void SetRecordsEnabled(bool enabled);
  bool RecordsEnabled() const;
  // Clears the counters, pending jobs and records; `disable` also stops the records.
  void Reset(bool disable);
  // The round trips of the last series, ms.
  TRoundTrip::TStats RttStats() const;
  // Jobs waiting (for tests of the order).
  size_t PendingJobs() const;

  // The check byte over `bytes` (h := h * 137 + b, then h mod 251 + 1) and its h.
  static uint8_t CheckByte(std::span<const uint8_t> bytes, uint32_t& h);

 private:
  enum TRecordKind : uint8_t {
    rkNone = 0,
    rkGuestKey = 1,
    rkHostKeys = 2,
    rkGuestSync = 3,
    rkHostSync = 4
  };

  void Run(const std::atomic<bool>& stop);
  void ServeRecord();
  // The wire bytes of the current record (under lock_); empty when none is current.
  std::vector<uint8_t> CurrentRecordMessage();
  // Keeps the key record about to be replaced by a sync record (under lock_).
  void KeepMatchRecord();
  void ServeJob(TSendJob job, const std::atomic<bool>& stop);
  void RunPingSeries(const std::atomic<bool>& stop);
  void SetRecordKind(TRecordKind kind);  // under lock_
  // The own record, the host's four and which of them is current (under lock_).
  void ClearRecords();
  // The measurement and the control messages waiting are void; the data waiting is not.
  void ClearControl();  // under lock_
  // The player-record message of member `slot`, whose slot it carries as its sender.
  static std::vector<uint8_t> RecordMessage(std::span<const uint8_t> packed_record, uint32_t slot);
  // Whether a sync start carries the own key record.
  enum class TStartRecord : uint8_t { kOwn, kNone };
  // The one builder of the sync start (under lock_).
  std::vector<uint8_t> SyncStartMessage(uint8_t delay_frames, uint32_t seed,
                                        TStartRecord record) const;
  // Sends one guest the start, outside the send queue (reliable: over its TCP connection).
  void SendStartToOne(uint32_t slot, uint8_t delay_frames, uint32_t seed, TStartRecord record,
                      bool reliable);
  std::vector<uint8_t> CtrlMessage(uint8_t op, uint64_t stamp, uint32_t arg, uint8_t arg_byte,
                                   std::span<const uint8_t> data) const;
  void PushJob(TSendJob job);  // under lock_, wakes the thread
  TNetMsgHeader HeaderFor(uint32_t kind, uint32_t size) const;
  // The own key record's wire bytes (under lock_).
  std::array<uint8_t, kKeyRecordSize> OwnKeyBytes() const;

  TNetSend& net_;
  platform::Clock& clock_;
  mutable std::mutex lock_;  // guards everything below
  std::condition_variable wake_;
  TSendJobQueue jobs_;
  bool record_pending_ = false;  // a new frame record waits
  bool records_enabled_ = false;
  TRoundTrip round_trip_;
  TRecordKind record_kind_ = rkNone;
  // The own key record: a guest's frame record, and the one control messages carry.
  TRcvDtRec own_key_{};
  std::array<uint8_t, kKeyMsgBytes> key_msg_{};
  std::array<uint8_t, kKeysMsgBytes> keys_msg_{};
  std::array<uint8_t, kSyncMsgBytes> sync_msg_{};
  std::array<uint8_t, kSyncAreaMsgBytes> sync_area_msg_{};
  // The whole last key message of the match left; empty when none is kept.
  std::vector<uint8_t> match_record_;
  uint32_t last_check_ = 0;
  uint32_t wake_count_ = 0;
  platform::WorkerThread thread_;  // last: starts after the state above exists
};

}  // namespace qx

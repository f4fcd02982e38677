// The one thread that puts lock-step traffic on the network. The frame code
// hands it the frame's key or menu-sync record, the session code control
// operations (the round-trip pings before a match, the sync start, the ready
// report after a resync) and bulk data (snapshot, rosters, player records);
// the thread builds the messages and sends them, so the frame only copies a
// record under the lock and never waits for the network. No lock is held
// while it sends or sleeps between pings.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "online/transport/net_msg.h"
#include "online/transport/net_send.h"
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
  static constexpr int kPings = 5;
  static constexpr int kPingGapMs = 20;
  static constexpr int kLastPingWaitMs = 200;
  static constexpr int64_t kNoEchoRttMs = 999;  // the average when no echo came back
  static constexpr int64_t kMaxRttMs = 65535;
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
  void SendGuestKey(std::span<const uint8_t, kKeyRecordBytes> record);
  void SendHostKeys(std::span<const uint8_t, kNetMembers * kKeyRecordBytes> records);
  void SendGuestSync(std::span<const uint8_t, kSyncRecordBytes> record, uint8_t flag);
  void SendHostSync(std::span<const uint8_t, kNetMembers * kSyncRecordBytes> area, uint8_t flag);

  // Host: measures the round trip to one member (five pings, then op 3 with the average).
  void StartMeasure(uint32_t slot);
  // A received control message (every op but 5 and 6) from a checked sender.
  TCtrlOutcome HandleControl(uint8_t op, uint32_t sender, int64_t frequency, int64_t now,
                             uint64_t stamp);
  // Host, once a frame: a series' end whose answer has not come for kEndResendCalls calls goes
  // again (a member that never got it would otherwise keep the room from starting).
  void ResendSeriesEndWhenUnanswered();
  static constexpr int32_t kEndResendCalls = 120;
  // Host: the sync start to every member, fast, with the own key record.
  void SendSyncStart(uint8_t delay_frames, uint32_t seed);
  // The ready report after a resync, fast, with the own key record at `frame`.
  void SendSnapshotReply(uint32_t frame);

  // Bulk, reliable. false (nothing queued) when the payload does not fit one message.
  bool SendSnapshot(std::span<const uint8_t> packed_snapshot,
                    std::span<const uint8_t, kNetMembers * kKeyRecordBytes> keys);
  bool SendTeamData(std::span<const uint8_t> packed_rosters);
  bool SendRecord(std::span<const uint8_t> packed_record, uint32_t slot);

  // Frame records may go out.
  void SetRecordsEnabled(bool enabled);
  bool RecordsEnabled() const;
  // Clears the counters, pending jobs and records; `disable` also stops the records.
  void Reset(bool disable);
  // The round trips of the last series, ms.
  struct TRttStats {
    int64_t Avg = 0;  // the average (host), or as the host reported it (member)
    int64_t Max = 0;
    int64_t Min = 0;
    int64_t Count = 0;  // echoes taken
  };
  TRttStats RttStats() const;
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
  void ServeJob(TSendJob job, const std::atomic<bool>& stop);
  void RunPingSeries(const std::atomic<bool>& stop);
  void SetRecordKind(TRecordKind kind);  // under lock_
  void ClearRecords();                   // under lock_
  void ClearControl();                   // under lock_
  std::vector<uint8_t> CtrlMessage(uint8_t op, uint64_t stamp, uint32_t arg, uint8_t arg_byte,
                                   std::span<const uint8_t> data) const;
  void PushJob(TSendJob job);  // under lock_, wakes the thread
  TNetMsgHeader HeaderFor(uint32_t kind, uint32_t size) const;
  // The round trip of an echo stamped `stamp` and received at `now`, in ms (at most
  // kMaxRttMs); none for a stamp from the future or older than this series. Under lock_.
  std::optional<int64_t> EchoRttMs(uint64_t stamp, int64_t now, int64_t frequency) const;

  TNetSend& net_;
  platform::Clock& clock_;
  mutable std::mutex lock_;  // guards everything below
  std::condition_variable wake_;
  TSendJobQueue jobs_;
  bool record_pending_ = false;  // a new frame record waits
  bool records_enabled_ = false;
  bool echoing_ = false;         // member: between a ping and the end of its series
  bool series_running_ = false;  // host: pings out, samples taken
  uint32_t ping_target_ = 0;
  uint32_t awaiting_end_from_ = kNoSender;  // host: the member whose op 4 ends the series
  uint64_t series_first_stamp_ = 0;         // host: the clock when this series began
  int32_t end_unanswered_ = 0;              // host: calls since the end went or went again
  TRecordKind record_kind_ = rkNone;
  std::array<uint8_t, kKeyMsgBytes> key_msg_{};
  std::array<uint8_t, kKeysMsgBytes> keys_msg_{};
  std::array<uint8_t, kSyncMsgBytes> sync_msg_{};
  std::array<uint8_t, kSyncAreaMsgBytes> sync_area_msg_{};
  int64_t rtt_sum_ = 0;
  int64_t rtt_count_ = 0;
  int64_t min_rtt_ = kMaxRttMs;
  int64_t max_rtt_ = 0;
  int64_t avg_rtt_ = 0;
  uint32_t last_check_ = 0;
  uint32_t wake_count_ = 0;
  platform::WorkerThread thread_;  // last: starts after the state above exists
};

}  // namespace qx

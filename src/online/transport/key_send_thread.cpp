/*
 * Runs a send thread for the match traffic. Frame code hands in the current record (a guest's key,
 * the host's keys, or a guest's or host's sync) into buffers kept under lock_, and queues jobs:
 * pings, echoes, control messages, snapshots, rosters and records. Run wakes on a new record, a
 * job, stop, or the keep-alive time-out. It sends one queued job before any record, and on a
 * time-out it sends the last record again. The host times round trips to one slot with a ping
 * series, which the guest echoes, and the measurement ends with an exchange of averages. The
 * constructor starts the thread, and the destructor stops it and joins it.
 */
#include "online/transport/key_send_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "sound_input/rcv_dt_rec.h"

namespace qx {

namespace {

constexpr uint32_t kCtrlPayload = sizeof(TNetCtrlMsg) - kHeaderBytes;  // 52
constexpr uint32_t kCheckMultiplier = 137;
constexpr uint32_t kCheckModulus = 251;
// The guest's check covers every byte of its sync record that comes before the check byte.
constexpr size_t kGuestCheckedBytes = kSyncCheckByte;  // a guest's record up to its check byte
constexpr size_t kHostCheckedBytes = 3;                // bytes 0..2 of the host's area

void PutHeader(std::span<uint8_t> msg, const TNetMsgHeader& head) {
  std::memcpy(msg.data(), &head, sizeof(head));
}

// Record `i` of a message's key records, which start at `at`.
std::span<uint8_t, kKeyRecordSize> KeyRecordIn(std::span<uint8_t> msg, size_t at, size_t i) {
  // Record i starts i * kKeyRecordSize bytes past `at`.
  return msg.subspan(at + i * kKeyRecordSize).first<kKeyRecordSize>();
}

// A record whose lag words and hash a resynchronisation makes void.
void ClearLagAndHash(TRcvDtRec& rec) {
  // Every lag word becomes 0 and the hash becomes kRcvHashNone.
  std::fill(std::begin(rec.Lag), std::end(rec.Lag), int16_t{0});
  rec.Hash = kRcvHashNone;
}

}  // namespace

TKeySendThread::TKeySendThread(TNetSend& net, platform::Clock& clock) : net_(net), clock_(clock) {
  // The thread starts during construction, so every member it reads must already be initialised at
  // this point.
  thread_.Start("qx-keysend", [this](const std::atomic<bool>& stop) { Run(stop); });
}

TKeySendThread::~TKeySendThread() {
  {
    // The stop is requested while lock_ is held, so Run cannot check its wait predicate, miss the
    // stop and then sleep through the notify.
    std::lock_guard<std::mutex> guard(lock_);
    thread_.RequestStop();
  }
  wake_.notify_all();
  thread_.Join();
}

// h multiplies by 137 and adds each byte, wrapping at 32 bits, and keeps the raw value. For the
// bytes {1, 2}: h = 1, then 1 × 137 + 2 = 139, and the check byte is 139 % 251 + 1 = 140. The
// result always lies between 1 and 251, so it is never 0.
uint8_t TKeySendThread::CheckByte(std::span<const uint8_t> bytes, uint32_t& h) {
  h = 0;
  for (const uint8_t b : bytes)
    h = h * kCheckMultiplier + b;
  return static_cast<uint8_t>(h % kCheckModulus + 1);
}

TNetMsgHeader TKeySendThread::HeaderFor(uint32_t kind, uint32_t size) const {
  // The sender slot is read when the header is built; queued jobs have it rewritten at send time.
  return {kind, net_.OwnSlotNow(), size};
}

void TKeySendThread::SetRecordKind(TRecordKind kind) {
  // The buffers are cleared only when the kind switches between the key family and the sync
  // family, and never from rkNone.
  const bool key_family = kind == rkGuestKey || kind == rkHostKeys;
  const bool was_key_family = record_kind_ == rkGuestKey || record_kind_ == rkHostKeys;
  if (record_kind_ != rkNone && key_family != was_key_family) {
    if (key_family) {
      sync_msg_.fill(0);
      sync_area_msg_.fill(0);
      match_record_.clear();  // a new match: the one before is over for everyone
    } else {
      // KeepMatchRecord must run before own_key_ and keys_msg_ are cleared, because it encodes
      // them.
      KeepMatchRecord();
      own_key_ = {};
      keys_msg_.fill(0);
    }
  }
  record_kind_ = kind;
  // A pending record wakes Run even with no job queued.
  record_pending_ = true;
}

void TKeySendThread::KeepMatchRecord() {
  // The peer leaves the match on its last frame while the others may still lack its inputs of
  // the last frames: the newest key record may not have gone yet, or may be lost on the way,
  // and this peer sends nothing else of the match.
  match_record_ = CurrentRecordMessage();
}

void TKeySendThread::ForgetMatchRecord() {
  std::lock_guard<std::mutex> guard(lock_);
  match_record_.clear();
}

void TKeySendThread::SendGuestKey(const TRcvDtRec& record) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkGuestKey);
    // own_key_ is encoded only when a record message is built, in CurrentRecordMessage.
    own_key_ = record;
  }
  wake_.notify_all();
}

void TKeySendThread::SendHostKeys(std::span<const TRcvDtRec, kMembers> records) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkHostKeys);
    for (size_t i = 0; i < records.size(); ++i) {
      // The host's records are encoded into the keys buffer now, one after another behind the
      // header.
      EncodeRcvDtRec(records[i], KeyRecordIn(keys_msg_, kHeaderBytes, i));
    }
  }
  wake_.notify_all();
}

std::array<uint8_t, kKeyRecordSize> TKeySendThread::OwnKeyBytes() const {
  std::array<uint8_t, kKeyRecordSize> bytes{};
  EncodeRcvDtRec(own_key_, bytes);
  return bytes;
}

void TKeySendThread::SendGuestSync(std::span<const uint8_t, kSyncRecordSize> record,
                                   uint8_t scene) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkGuestSync);
    std::array<uint8_t, kSyncRecordSize> copy{};
    std::copy(record.begin(), record.end(), copy.begin());
    // The check byte is computed over a copy before the scene byte is written; the previous
    // check's raw value is kept in last_check_.
    copy[kSyncCheckByte] = CheckByte(std::span(copy).first(kGuestCheckedBytes), last_check_);
    copy[kSyncSceneByte] = scene;
    std::copy(copy.begin(), copy.end(), sync_msg_.begin() + kHeaderBytes);
  }
  wake_.notify_all();
}

void TKeySendThread::SendHostSync(std::span<const uint8_t, kMembers * kSyncRecordSize> area,
                                  uint8_t scene) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkHostSync);
    std::array<uint8_t, kMembers * kSyncRecordSize> copy{};
    std::copy(area.begin(), area.end(), copy.begin());
    // For the host's area, only bytes 0..2 enter the check.
    copy[kSyncCheckByte] = CheckByte(std::span(copy).first(kHostCheckedBytes), last_check_);
    copy[kSyncSceneByte] = scene;
    std::copy(copy.begin(), copy.end(), sync_area_msg_.begin() + kHeaderBytes);
  }
  wake_.notify_all();
}

std::vector<uint8_t> TKeySendThread::CtrlMessage(uint8_t op, uint64_t stamp, uint32_t arg,
                                                 uint8_t arg_byte,
                                                 std::span<const uint8_t> data) const {
  // The message is zero-initialised, so Data bytes not filled stay 0.
  TNetCtrlMsg msg{};
  msg.Head = HeaderFor(nmCtrl, kCtrlPayload);
  msg.Stamp = stamp;
  msg.Arg = arg;
  msg.Op = op;
  msg.ArgByte = arg_byte;
  if (!data.empty())
    std::memcpy(msg.Data, data.data(), std::min(data.size(), sizeof(msg.Data)));
  const std::span<const uint8_t> bytes = RecordBytes(msg);
  return {bytes.begin(), bytes.end()};
}

void TKeySendThread::PushJob(TSendJob job) {
  // Every caller holds lock_, which guards jobs_.
  jobs_.Push(std::move(job));
  wake_.notify_all();
}

void TKeySendThread::StartMeasure(uint32_t slot) {
  // A measurement starts from nothing: records stop and are cleared, queued pings, echoes and
  // control messages are dropped, the target slot is set and a ping series is queued.
  std::lock_guard<std::mutex> guard(lock_);
  wake_count_ = 0;
  records_enabled_ = false;
  ClearRecords();
  ClearControl();
  round_trip_.Aim(slot);
  PushJob({TSendJobKind::kPingSeries, 0, false, {}});
}

TCtrlOutcome TKeySendThread::HandleControl(uint8_t op, uint32_t sender, int64_t frequency,
                                           int64_t now, uint64_t stamp) {
  std::lock_guard<std::mutex> guard(lock_);
  if (net_.IsHostNow()) {
    // Pings and ends of series are the host's own; from a guest they mean nothing.
    if (op == ohTimeMeasureReply) {
      round_trip_.TakeEcho(sender, stamp, now, frequency);
    } else if (op == ohTimeMeasureReplyEnd && round_trip_.TakeEndAnswer(sender)) {
      return TCtrlOutcome::kReplyEndTaken;
    }
    return TCtrlOutcome::kNothing;
  }
  if (op == ohTimeMeasure) {
    round_trip_.PingCame();
    // The echo carries the ping's stamp back unchanged.
    PushJob({TSendJobKind::kEcho, 0, false, CtrlMessage(ohTimeMeasureReply, stamp, 0, 0, {})});
  } else if (op == ohTimeMeasureEnd) {
    // The guest reads the host's average from the end's stamp and replies reliably with its own
    // average.
    const int64_t avg = round_trip_.TakeHostAverage(stamp);
    PushJob({TSendJobKind::kControl, ohTimeMeasureReplyEnd, true,
             CtrlMessage(ohTimeMeasureReplyEnd, static_cast<uint64_t>(avg), 0, 0, {})});
    return TCtrlOutcome::kMeasureEnded;
  }
  return TCtrlOutcome::kNothing;
}

void TKeySendThread::ResendSeriesEndWhenUnanswered() {
  std::vector<uint8_t> end;
  std::optional<uint32_t> target;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A series end is built under the lock and sent outside it, and only when the round trip names
    // a slot that has not answered.
    target = round_trip_.EndToResend();
    if (!target) {
      return;
    }
    end = CtrlMessage(ohTimeMeasureEnd, static_cast<uint64_t>(round_trip_.Average()), 0, 0, {});
  }
  net_.SendTo(end, true, *target);
}

std::vector<uint8_t> TKeySendThread::SyncStartMessage(uint8_t delay_frames, uint32_t seed,
                                                      TStartRecord record) const {
  // The own record is always encoded, but it is attached only for kOwn.
  const std::array<uint8_t, kKeyRecordSize> own = OwnKeyBytes();
  return CtrlMessage(
      ohSyncStart, 0, seed, delay_frames,
      record == TStartRecord::kOwn ? std::span<const uint8_t>(own) : std::span<const uint8_t>());
}

void TKeySendThread::SendSyncStart(uint8_t delay_frames, uint32_t seed) {
  std::lock_guard<std::mutex> guard(lock_);
  // The broadcast start goes through the queue; the starts for one slot are sent at once from the
  // caller's thread.
  PushJob({TSendJobKind::kControl, ohSyncStart, false,
           SyncStartMessage(delay_frames, seed, TStartRecord::kOwn)});
}

void TKeySendThread::SendSyncStartTo(uint32_t slot, uint8_t delay_frames, uint32_t seed) {
  // The first start to one slot is reliable and carries the own record.
  SendStartToOne(slot, delay_frames, seed, TStartRecord::kOwn, true);
}

void TKeySendThread::SendSyncStartAgainTo(uint32_t slot, uint8_t delay_frames, uint32_t seed) {
  // A repeat start is unreliable and carries no record.
  SendStartToOne(slot, delay_frames, seed, TStartRecord::kNone, false);
}

void TKeySendThread::SendStartToOne(uint32_t slot, uint8_t delay_frames, uint32_t seed,
                                    TStartRecord record, bool reliable) {
  std::vector<uint8_t> start;
  {
    std::lock_guard<std::mutex> guard(lock_);
    start = SyncStartMessage(delay_frames, seed, record);
  }
  net_.SendTo(start, reliable, slot);
}

void TKeySendThread::SendSnapshotReply(uint32_t frame) {
  std::lock_guard<std::mutex> guard(lock_);
  // Setting the frame and clearing lag and hash on own_key_ also changes every later key record
  // made from it.
  own_key_.Frame = frame;
  ClearLagAndHash(own_key_);
  PushJob({TSendJobKind::kControl, ohSnapshotReply, false,
           CtrlMessage(ohSnapshotReply, 0, 0, 0, OwnKeyBytes())});
}

bool TKeySendThread::SendSnapshot(std::span<const uint8_t> packed_snapshot,
                                  std::span<const TRcvDtRec, kMembers> keys) {
  // An oversized snapshot is refused before the lock is taken, and nothing is queued.
  if (packed_snapshot.size() > kMaxPackedSnapshot)
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  ClearLagAndHash(own_key_);
  // The payload holds all members' key records and then the packed snapshot.
  const uint32_t size = kSnapshotKeyBytes + static_cast<uint32_t>(packed_snapshot.size());
  std::vector<uint8_t> msg(kHeaderBytes + size);
  PutHeader(msg, HeaderFor(nmSnapshot, size));
  for (size_t i = 0; i < keys.size(); ++i) {
    EncodeRcvDtRec(keys[i], KeyRecordIn(msg, kHeaderBytes, i));
  }
  std::copy(packed_snapshot.begin(), packed_snapshot.end(),
            msg.begin() + kHeaderBytes + kSnapshotKeyBytes);
  PushJob({TSendJobKind::kSnapshot, 0, true, std::move(msg)});
  return true;
}

bool TKeySendThread::SendTeamData(std::span<const uint8_t> packed_rosters) {
  // Empty rosters are refused as well as oversized ones.
  if (packed_rosters.empty() || packed_rosters.size() > kMaxBulkPayload)
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<uint8_t> msg(kHeaderBytes + packed_rosters.size());
  PutHeader(msg, HeaderFor(nmTeam, static_cast<uint32_t>(packed_rosters.size())));
  std::copy(packed_rosters.begin(), packed_rosters.end(), msg.begin() + kHeaderBytes);
  PushJob({TSendJobKind::kTeamData, 0, true, std::move(msg)});
  return true;
}

std::vector<uint8_t> TKeySendThread::RecordMessage(std::span<const uint8_t> packed_record,
                                                   uint32_t slot) {
  // An empty message signals a refusal: an empty or oversized record, or a slot outside the table.
  if (packed_record.empty() || packed_record.size() > kMaxBulkPayload || slot >= kMembers)
    return {};
  std::vector<uint8_t> msg(kHeaderBytes + packed_record.size());
  // The record's slot rides in Sender so that a relayed record keeps its owner.
  PutHeader(msg, {nmRecord, slot, static_cast<uint32_t>(packed_record.size())});
  std::copy(packed_record.begin(), packed_record.end(), msg.begin() + kHeaderBytes);
  return msg;
}

bool TKeySendThread::SendRecord(std::span<const uint8_t> packed_record, uint32_t slot) {
  std::vector<uint8_t> msg = RecordMessage(packed_record, slot);
  if (msg.empty())
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  // A record job keeps the Sender field set at 1106; ServeJob leaves it unchanged for this kind.
  PushJob({TSendJobKind::kRecord, slot, true, std::move(msg)});
  return true;
}

bool TKeySendThread::SendRecordTo(std::span<const uint8_t> packed_record, uint32_t slot,
                                  uint32_t to) {
  const std::vector<uint8_t> msg = RecordMessage(packed_record, slot);
  if (msg.empty())
    return false;
  // This path bypasses the queue and the lock and sends reliably to one slot at once.
  net_.SendTo(msg, true, to);
  return true;
}

void TKeySendThread::StartRecords() {
  std::lock_guard<std::mutex> guard(lock_);
  // The old records are cleared before sending starts, so nothing from before is repeated.
  ClearRecords();
  records_enabled_ = true;
}

void TKeySendThread::SetRecordsEnabled(bool enabled) {
  std::lock_guard<std::mutex> guard(lock_);
  records_enabled_ = enabled;
}

bool TKeySendThread::RecordsEnabled() const {
  std::lock_guard<std::mutex> guard(lock_);
  return records_enabled_;
}

void TKeySendThread::ClearRecords() {
  // Callers hold lock_.
  own_key_ = {};
  keys_msg_.fill(0);
  match_record_.clear();
  // Nothing is current until the frame hands a record in: the keep-alive has none to repeat.
  record_kind_ = rkNone;
  record_pending_ = false;
}

void TKeySendThread::ClearControl() {
  // A measurement of a newcomer starts while the rosters and the members' records may still
  // wait here: every member needs them, so only the pings, echoes and control messages go.
  jobs_.DropAllBut({TSendJobKind::kTeamData, TSendJobKind::kRecord});
  round_trip_.Reset();
}

void TKeySendThread::Reset(bool disable) {
  std::lock_guard<std::mutex> guard(lock_);
  // The wake count restarts with each reset.
  wake_count_ = 0;
  if (disable)
    records_enabled_ = false;
  ClearRecords();
  ClearControl();
  // This clears the whole queue, including the rosters and records that ClearControl kept.
  jobs_.Clear();  // a new room visit: nothing waiting is for its members
}

TRoundTrip::TStats TKeySendThread::RttStats() const {
  std::lock_guard<std::mutex> guard(lock_);
  return round_trip_.Stats();
}
size_t TKeySendThread::PendingJobs() const {
  std::lock_guard<std::mutex> guard(lock_);
  return jobs_.Size();
}

void TKeySendThread::Run(const std::atomic<bool>& stop) {
  while (true) {
    std::optional<TSendJob> job;
    bool record = false;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // wait_for returns the predicate's value, so false means the keep-alive passed with no
      // record, job or stop.
      const bool woken = wake_.wait_for(
          guard, kKeepAlive, [&] { return stop.load() || record_pending_ || !jobs_.Empty(); });
      if (stop.load())
        return;
      ++wake_count_;
      // A record made while a job waits goes after the job: it may be the last of a match.
      // When the frame has given nothing for a while (a long load, a modal page), the last
      // record goes again: the members hear this peer as long as it runs at all.
      const bool pending = woken ? record_pending_ : record_kind_ != rkNone;
      const bool job_first = !jobs_.Empty();
      // No record is sent while the round trip is echoing.
      record = pending && !job_first && !round_trip_.Echoing();
      // When a job goes first, the record stays pending and is sent on the next pass.
      record_pending_ = pending && job_first;
      // Pop gives nothing when the queue is empty.
      job = jobs_.Pop();
    }
    // While the network is inactive, a popped job is dropped, and a record that was due is not
    // sent.
    if (!net_.IsActive())
      continue;
    if (job) {
      ServeJob(std::move(*job), stop);
    } else if (record) {
      ServeRecord();
    }
    // The thread yields after each pass that reaches the network.
    clock_.Yield();
  }
}

void TKeySendThread::ServeRecord() {
  std::vector<uint8_t> msg;
  std::vector<uint8_t> match_record;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // While records are disabled, nothing is sent, not even the kept match record.
    if (!records_enabled_)
      return;
    msg = CurrentRecordMessage();
    match_record = match_record_;
  }
  if (msg.empty())
    return;
  // The current record goes first and the kept match record after it, both unreliable.
  net_.Send(msg, false);
  if (!match_record.empty())
    net_.Send(match_record, false);
}

std::vector<uint8_t> TKeySendThread::CurrentRecordMessage() {
  std::span<uint8_t> buf;
  uint32_t kind = 0;
  // Only the guest key is encoded here, into record 0. The other buffers were filled when their
  // records were handed in.
  switch (record_kind_) {
    case rkGuestKey:
      EncodeRcvDtRec(own_key_, KeyRecordIn(key_msg_, kHeaderBytes, 0));
      buf = key_msg_;
      kind = nmKeyToHost;
      break;
    case rkHostKeys:
      buf = keys_msg_;
      kind = nmKeysToGuests;
      break;
    case rkGuestSync:
      buf = sync_msg_;
      kind = nmSyncToHost;
      break;
    case rkHostSync:
      buf = sync_area_msg_;
      kind = nmSyncToGuests;
      break;
    case rkNone:
      return {};
  }
  // The header is rewritten on every send with the current own slot, and its size is the buffer
  // minus the header.
  PutHeader(buf, HeaderFor(kind, static_cast<uint32_t>(buf.size() - kHeaderBytes)));
  return {buf.begin(), buf.end()};
}

void TKeySendThread::ServeJob(TSendJob job, const std::atomic<bool>& stop) {
  switch (job.Kind) {
    case TSendJobKind::kPingSeries:
      RunPingSeries(stop);
      return;
    case TSendJobKind::kEcho:
      net_.Send(job.Message, false);
      return;
    case TSendJobKind::kControl:
    case TSendJobKind::kSnapshot:
    case TSendJobKind::kTeamData:
    case TSendJobKind::kRecord: {
      // Built when queued; the sender slot is the one that holds now.
      if (job.Kind != TSendJobKind::kRecord) {
        const uint32_t own = net_.OwnSlotNow();
        // The current own slot is written into the Sender field at its offset within the header.
        std::memcpy(job.Message.data() + offsetof(TNetMsgHeader, Sender), &own, sizeof(own));
      }
      net_.Send(job.Message, job.Reliable);
      return;
    }
  }
}

void TKeySendThread::RunPingSeries(const std::atomic<bool>& stop) {
  uint32_t target = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Every ping of the series is stamped at or after this.
    target = round_trip_.BeginSeries(static_cast<uint64_t>(std::max<int64_t>(0, clock_.Now())));
  }
  // The loop sends kPings pings and checks stop before each one; `left` counts down to 1 and sets
  // each pause.
  for (int left = TRoundTrip::kPings; left >= 1 && !stop.load(); --left) {
    const std::vector<uint8_t> ping = [&] {
      std::lock_guard<std::mutex> guard(lock_);
      // Each ping is stamped when it is built, so the echo measures from that moment.
      const auto stamp = static_cast<uint64_t>(std::max<int64_t>(0, clock_.Now()));
      return CtrlMessage(ohTimeMeasure, stamp, 0, 0, {});
    }();
    net_.SendTo(ping, false, target);
    // The pause is outside the lock: the frame's records and received echoes go on meanwhile.
    clock_.Sleep(TRoundTrip::PauseAfterPing(left));
  }
  std::vector<uint8_t> end;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const std::optional<int64_t> avg = round_trip_.EndSeries();
    // The round trip gives no average when it was reset during the series, and then no end is
    // sent.
    if (!avg)
      return;                 // reset meanwhile
    record_pending_ = false;  // a record made during the series is not sent; the next one is
    end = CtrlMessage(ohTimeMeasureEnd, static_cast<uint64_t>(*avg), 0, 0, {});
  }
  // The series end goes reliably to the pinged slot.
  net_.SendTo(end, true, target);
}

}  // namespace qx

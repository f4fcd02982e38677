#include "online/transport/key_send_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace qx {

namespace {

constexpr uint32_t kCtrlPayload = sizeof(TNetCtrlMsg) - kHeaderBytes;  // 52
constexpr uint32_t kCheckMultiplier = 137;
constexpr uint32_t kCheckModulus = 251;
constexpr size_t kGuestCheckedBytes = 23;  // bytes 0..22 of a guest's record
constexpr size_t kHostCheckedBytes = 3;    // bytes 0..2 of the host's area
constexpr size_t kFlagAt = 22;
constexpr size_t kCheckAt = 23;
constexpr size_t kLagAndHashFrom = 4;  // bytes 4..12 of a key record: lag words and hash
constexpr size_t kLagAndHashTo = 13;

void PutHeader(std::span<uint8_t> msg, const TNetMsgHeader& head) {
  std::memcpy(msg.data(), &head, sizeof(head));
}

}  // namespace

TKeySendThread::TKeySendThread(TNetSend& net, platform::Clock& clock) : net_(net), clock_(clock) {
  thread_.Start("qx-keysend", [this](const std::atomic<bool>& stop) { Run(stop); });
}

TKeySendThread::~TKeySendThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    thread_.RequestStop();
  }
  wake_.notify_all();
  thread_.Join();
}

uint8_t TKeySendThread::CheckByte(std::span<const uint8_t> bytes, uint32_t& h) {
  h = 0;
  for (const uint8_t b : bytes)
    h = h * kCheckMultiplier + b;
  return static_cast<uint8_t>(h % kCheckModulus + 1);
}

TNetMsgHeader TKeySendThread::HeaderFor(uint32_t kind, uint32_t size) const {
  return {kind, net_.OwnSlotNow(), size};
}

void TKeySendThread::SetRecordKind(TRecordKind kind) {
  const bool key_family = kind == rkGuestKey || kind == rkHostKeys;
  const bool was_key_family = record_kind_ == rkGuestKey || record_kind_ == rkHostKeys;
  if (record_kind_ != rkNone && key_family != was_key_family) {
    if (key_family) {
      sync_msg_.fill(0);
      sync_area_msg_.fill(0);
    } else {
      key_msg_.fill(0);
      keys_msg_.fill(0);
    }
  }
  record_kind_ = kind;
  record_pending_ = true;
}

void TKeySendThread::SendGuestKey(std::span<const uint8_t, kKeyRecordBytes> record) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkGuestKey);
    std::memcpy(key_msg_.data() + kHeaderBytes, record.data(), record.size());
  }
  wake_.notify_all();
}

void TKeySendThread::SendHostKeys(std::span<const uint8_t, kNetMembers * kKeyRecordBytes> records) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkHostKeys);
    std::memcpy(keys_msg_.data() + kHeaderBytes, records.data(), records.size());
  }
  wake_.notify_all();
}

void TKeySendThread::SendGuestSync(std::span<const uint8_t, kSyncRecordBytes> record,
                                   uint8_t flag) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkGuestSync);
    std::array<uint8_t, kSyncRecordBytes> copy{};
    std::copy(record.begin(), record.end(), copy.begin());
    copy[kCheckAt] = CheckByte(std::span(copy).first(kGuestCheckedBytes), last_check_);
    copy[kFlagAt] = flag;
    std::copy(copy.begin(), copy.end(), sync_msg_.begin() + kHeaderBytes);
  }
  wake_.notify_all();
}

void TKeySendThread::SendHostSync(std::span<const uint8_t, kNetMembers * kSyncRecordBytes> area,
                                  uint8_t flag) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    SetRecordKind(rkHostSync);
    std::array<uint8_t, kNetMembers * kSyncRecordBytes> copy{};
    std::copy(area.begin(), area.end(), copy.begin());
    copy[kCheckAt] = CheckByte(std::span(copy).first(kHostCheckedBytes), last_check_);
    copy[kFlagAt] = flag;
    std::copy(copy.begin(), copy.end(), sync_area_msg_.begin() + kHeaderBytes);
  }
  wake_.notify_all();
}

std::vector<uint8_t> TKeySendThread::CtrlMessage(uint8_t op, uint64_t stamp, uint32_t arg,
                                                 uint8_t arg_byte,
                                                 std::span<const uint8_t> data) const {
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
  jobs_.Push(std::move(job));
  wake_.notify_all();
}

void TKeySendThread::StartMeasure(uint32_t slot) {
  std::lock_guard<std::mutex> guard(lock_);
  wake_count_ = 0;
  records_enabled_ = false;
  ClearRecords();
  ClearControl();
  ping_target_ = slot;
  PushJob({TSendJobKind::kPingSeries, 0, false, {}});
}

TCtrlOutcome TKeySendThread::HandleControl(uint8_t op, uint32_t sender, int64_t frequency,
                                           int64_t now, uint64_t stamp) {
  std::lock_guard<std::mutex> guard(lock_);
  if (net_.IsHostNow()) {
    // Pings and ends of series are the host's own; from a guest they mean nothing.
    if (op == ohTimeMeasureReply && series_running_ && sender == ping_target_ && frequency > 0) {
      const std::optional<int64_t> rtt = EchoRttMs(stamp, now, frequency);
      if (!rtt)
        return TCtrlOutcome::kNothing;  // an echo of no ping of this series: lost
      rtt_sum_ += *rtt;
      max_rtt_ = std::max(max_rtt_, *rtt);
      min_rtt_ = std::min(min_rtt_, *rtt);
      ++rtt_count_;
    } else if (op == ohTimeMeasureReplyEnd && sender == awaiting_end_from_) {
      awaiting_end_from_ = kNoSender;
      return TCtrlOutcome::kReplyEndTaken;
    }
    return TCtrlOutcome::kNothing;
  }
  if (op == ohTimeMeasure) {
    echoing_ = true;
    PushJob({TSendJobKind::kEcho, 0, false, CtrlMessage(ohTimeMeasureReply, stamp, 0, 0, {})});
  } else if (op == ohTimeMeasureEnd) {
    // Answered whatever came before: a member whose pings were all lost still ends the series.
    avg_rtt_ = static_cast<int64_t>(std::min<uint64_t>(stamp, kMaxRttMs));
    echoing_ = false;
    PushJob({TSendJobKind::kControl, ohTimeMeasureReplyEnd, true,
             CtrlMessage(ohTimeMeasureReplyEnd, static_cast<uint64_t>(avg_rtt_), 0, 0, {})});
    return TCtrlOutcome::kMeasureEnded;
  }
  return TCtrlOutcome::kNothing;
}

std::optional<int64_t> TKeySendThread::EchoRttMs(uint64_t stamp, int64_t now,
                                                  int64_t frequency) const {
  // The stamp is the member's word: only one between this series' first ping and now is an
  // echo of ours, and then the difference is small and positive, so nothing can overflow.
  if (now < 0 || stamp < series_first_stamp_ || stamp > static_cast<uint64_t>(now))
    return std::nullopt;
  constexpr uint64_t kMsPerSecond = 1000;
  const uint64_t ticks = static_cast<uint64_t>(now) - stamp;
  const auto freq = static_cast<uint64_t>(frequency);
  const uint64_t whole_seconds = ticks / freq;
  if (whole_seconds > static_cast<uint64_t>(kMaxRttMs) / kMsPerSecond)
    return kMaxRttMs;
  const uint64_t ms = whole_seconds * kMsPerSecond + ticks % freq * kMsPerSecond / freq;
  return static_cast<int64_t>(std::min<uint64_t>(ms, kMaxRttMs));
}

void TKeySendThread::ResendSeriesEndWhenUnanswered() {
  std::vector<uint8_t> end;
  uint32_t target = kNoSender;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (awaiting_end_from_ == kNoSender) {
      end_unanswered_ = 0;
      return;
    }
    if (++end_unanswered_ < kEndResendCalls) {
      return;
    }
    end_unanswered_ = 0;
    target = awaiting_end_from_;
    end = CtrlMessage(ohTimeMeasureEnd, static_cast<uint64_t>(avg_rtt_), 0, 0, {});
  }
  net_.SendTo(end, true, target);
}

void TKeySendThread::SendSyncStart(uint8_t delay_frames, uint32_t seed) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::span<const uint8_t> own(key_msg_.data() + kHeaderBytes, kKeyRecordBytes);
  PushJob({TSendJobKind::kControl, ohSyncStart, false,
           CtrlMessage(ohSyncStart, 0, seed, delay_frames, own)});
}

void TKeySendThread::SendSnapshotReply(uint32_t frame) {
  std::lock_guard<std::mutex> guard(lock_);
  uint8_t* own = key_msg_.data() + kHeaderBytes;
  std::memcpy(own, &frame, sizeof(frame));
  std::fill(own + kLagAndHashFrom, own + kLagAndHashTo, 0);
  PushJob({TSendJobKind::kControl, ohSnapshotReply, false,
           CtrlMessage(ohSnapshotReply, 0, 0, 0, std::span<const uint8_t>(own, kKeyRecordBytes))});
}

bool TKeySendThread::SendSnapshot(std::span<const uint8_t> packed_snapshot,
                                  std::span<const uint8_t, kNetMembers * kKeyRecordBytes> keys) {
  if (packed_snapshot.size() > kMaxPackedSnapshot)
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  std::fill(key_msg_.begin() + kHeaderBytes + kLagAndHashFrom,
            key_msg_.begin() + kHeaderBytes + kLagAndHashTo, 0);
  const uint32_t size = kSnapshotKeyBytes + static_cast<uint32_t>(packed_snapshot.size());
  std::vector<uint8_t> msg(kHeaderBytes + size);
  PutHeader(msg, HeaderFor(nmSnapshot, size));
  std::copy(keys.begin(), keys.end(), msg.begin() + kHeaderBytes);
  std::copy(packed_snapshot.begin(), packed_snapshot.end(),
            msg.begin() + kHeaderBytes + kSnapshotKeyBytes);
  PushJob({TSendJobKind::kSnapshot, 0, true, std::move(msg)});
  return true;
}

bool TKeySendThread::SendTeamData(std::span<const uint8_t> packed_rosters) {
  if (packed_rosters.empty() || packed_rosters.size() > kMaxBulkPayload)
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<uint8_t> msg(kHeaderBytes + packed_rosters.size());
  PutHeader(msg, HeaderFor(nmTeam, static_cast<uint32_t>(packed_rosters.size())));
  std::copy(packed_rosters.begin(), packed_rosters.end(), msg.begin() + kHeaderBytes);
  PushJob({TSendJobKind::kTeamData, 0, true, std::move(msg)});
  return true;
}

bool TKeySendThread::SendRecord(std::span<const uint8_t> packed_record, uint32_t slot) {
  if (packed_record.empty() || packed_record.size() > kMaxBulkPayload || slot >= kNetMembers)
    return false;
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<uint8_t> msg(kHeaderBytes + packed_record.size());
  // The record's slot rides in Sender so that a relayed record keeps its owner.
  PutHeader(msg, {nmRecord, slot, static_cast<uint32_t>(packed_record.size())});
  std::copy(packed_record.begin(), packed_record.end(), msg.begin() + kHeaderBytes);
  PushJob({TSendJobKind::kRecord, slot, true, std::move(msg)});
  return true;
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
  key_msg_.fill(0);
  keys_msg_.fill(0);
}

void TKeySendThread::ClearControl() {
  // The last average stays: a resync after a reset still waits half a round trip.
  jobs_.Clear();
  echoing_ = false;
  series_running_ = false;
  awaiting_end_from_ = kNoSender;
  rtt_sum_ = 0;
  rtt_count_ = 0;
  min_rtt_ = kMaxRttMs;
  max_rtt_ = 0;
  ping_target_ = 0;
}

void TKeySendThread::Reset(bool disable) {
  std::lock_guard<std::mutex> guard(lock_);
  wake_count_ = 0;
  if (disable)
    records_enabled_ = false;
  record_pending_ = false;
  ClearRecords();
  ClearControl();
}

TKeySendThread::TRttStats TKeySendThread::RttStats() const {
  std::lock_guard<std::mutex> guard(lock_);
  return {avg_rtt_, max_rtt_, min_rtt_, rtt_count_};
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
      const bool woken = wake_.wait_for(guard, kKeepAlive, [&] {
        return stop.load() || record_pending_ || !jobs_.Empty();
      });
      if (stop.load())
        return;
      ++wake_count_;
      // A record made while a job waits is not sent; the next frame's record goes after it.
      // When the frame has given nothing for a while (a long load, a modal page), the last
      // record goes again: the members hear this peer as long as it runs at all.
      const bool pending = woken ? record_pending_ : record_kind_ != rkNone;
      record = pending && jobs_.Empty() && !echoing_;
      record_pending_ = false;
      job = jobs_.Pop();
    }
    if (!net_.IsActive())
      continue;
    if (job) {
      ServeJob(std::move(*job), stop);
    } else if (record) {
      ServeRecord();
    }
    clock_.Yield();
  }
}

void TKeySendThread::ServeRecord() {
  std::vector<uint8_t> msg;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!records_enabled_)
      return;
    std::span<uint8_t> buf;
    uint32_t kind = 0;
    switch (record_kind_) {
      case rkGuestKey:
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
        return;
    }
    PutHeader(buf, HeaderFor(kind, static_cast<uint32_t>(buf.size() - kHeaderBytes)));
    msg.assign(buf.begin(), buf.end());
  }
  net_.Send(msg, false);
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
    series_running_ = true;
    // Every ping of the series is stamped at or after this.
    series_first_stamp_ = static_cast<uint64_t>(std::max<int64_t>(0, clock_.Now()));
    target = ping_target_;
  }
  for (int left = kPings; left >= 1 && !stop.load(); --left) {
    const std::vector<uint8_t> ping = [&] {
      std::lock_guard<std::mutex> guard(lock_);
      const auto stamp = static_cast<uint64_t>(std::max<int64_t>(0, clock_.Now()));
      return CtrlMessage(ohTimeMeasure, stamp, 0, 0, {});
    }();
    net_.SendTo(ping, false, target);
    // The pause is outside the lock: the frame's records and received echoes go on meanwhile.
    clock_.Sleep(std::chrono::milliseconds(left == 1 ? kLastPingWaitMs : kPingGapMs));
  }
  std::vector<uint8_t> end;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!series_running_)
      return;  // reset meanwhile
    series_running_ = false;
    record_pending_ = false;  // a record made during the series is not sent; the next one is
    avg_rtt_ = rtt_count_ > 0 ? rtt_sum_ / rtt_count_ : kNoEchoRttMs;
    awaiting_end_from_ = target;
    ping_target_ = 0;
    end = CtrlMessage(ohTimeMeasureEnd, static_cast<uint64_t>(avg_rtt_), 0, 0, {});
  }
  net_.SendTo(end, true, target);
}

}  // namespace qx

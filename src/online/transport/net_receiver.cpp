/*
 * Turns each peer message that CheckPeerMessage has accepted into changes to the shared session
 * state. Handle stamps the sender's last-heard time, logs the kinds that do not come every frame,
 * and dispatches by kind to one handler. The handlers check content (key records, expanded
 * snapshots, rosters, player records) before storing anything, and they write the receive buffers
 * only under RecvKeyLock. A key record must pass FrameInReach before KeepNewer takes it. At the
 * host, player records from the network thread wait in queued_ until the frame-loop thread calls
 * DrainRecords, which applies and relays them.
 */
#include "online/transport/net_receiver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/net/lock_step_glue_api.h"
#include "data/bpe.h"
#include "data/glb_record.h"
#include "data/record_ranges.h"
#include "match/all_ob_tx.h"
#include "match/snapshot.h"
#include "platform/text_codec.h"
#include "sound_input/rcv_dt_rec.h"

namespace qx {

namespace {

constexpr uint8_t kOn = 1;
constexpr uint8_t kUsedFlag = 1;  // a member table slot in use
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kDelayBase = 4;  // the delay the room log shows: avg div 16 + 4, at most 12
constexpr int64_t kDelayDivisor = 16;
constexpr int64_t kDelayMax = 12;

const char* const kOpNames[] = {
    "OhSt:ohNone",       "OhSt:時間測定",         "OhSt:時間測定返信",
    "OhSt:時間測定終了", "OhSt:時間測定返信終了", "OhSt:同期開始",
    "OhSt:同期解除",     "OhSt:ミラーリング要求", "OhSt:ミラーリング返信"};
// OnControl indexes this table with msg.Op, and CheckPeerMessage refuses any op above kLastOhSt,
// so the table needs exactly one name for every op from 0 through kLastOhSt.
static_assert(std::size(kOpNames) == kLastOhSt + 1);

// Room log lines are built from UTF-8 literals and converted to code page 932 before they are
// added.
std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

TReceiveOutcome Refuse(TReceiveRefusal why, std::string reason) {
  return {why, std::move(reason)};
}

// Every key record in `bytes` (a whole number of records) is in range.
TReceiveOutcome CheckKeyRecords(std::span<const uint8_t> bytes) {
  // The loop bound skips any tail shorter than one record, and an empty span passes.
  for (size_t at = 0; at + kKeyRecordSize <= bytes.size(); at += kKeyRecordSize) {
    // The first record that fails stops the scan, and its decoder's reason becomes the refusal.
    const TRcvDtDecode d = DecodeRcvDtRec(bytes.subspan(at, kKeyRecordSize));
    if (!d.ok())
      return Refuse(TReceiveRefusal::kBadKeyRecord, d.reason);
  }
  return {};
}

// Key record i of `bytes`, which CheckKeyRecords has taken.
TRcvDtRec KeyRecordAt(std::span<const uint8_t> bytes, size_t i) {
  // The record is decoded again without a new check, so i must name a record that CheckKeyRecords
  // has already passed.
  return DecodeRcvDtRec(bytes.subspan(i * kKeyRecordSize, kKeyRecordSize)).Rec;
}

std::span<const uint8_t> Payload(std::span<const uint8_t> bytes) {
  // Every handler reads past the header this way; CheckPeerMessage has already refused anything
  // shorter than kHeaderBytes.
  return bytes.subspan(kHeaderBytes);
}

// A sync start with the seed and input delay of the exchange that runs: the same start again.
bool RepeatsRunningStart(const TGlobalVEK& glb, const TNetCtrlMsg& msg) {
  // Both the seed and the delay must match, so a start with a new seed or a new delay counts as a
  // new start.
  return msg.Arg == glb.Net.SessionSeed.load() && msg.ArgByte == glb.Keys.KeyDelay.load();
}

}  // namespace

// Copies the kMembers records out of the message and refuses the whole list at the first bad slot:
// a Used value above 1, or a used record whose Slot differs from its index (slot 2 marked used
// with Slot 3 is refused).
TMemberListDecode DecodeMemberList(std::span<const uint8_t> bytes) {
  TMemberListDecode out;
  const TNetMembersMsg msg = ReadRecord<TNetMembersMsg>(bytes);
  for (uint32_t slot = 0; slot < kMembers; ++slot) {
    TNetMemberRecord m = msg.Members[slot];
    if (m.Used > kUsedFlag || (m.Used == kUsedFlag && m.Slot != slot)) {
      out.error = TReceiveRefusal::kNotExpected;
      out.reason = "member list: slot " + std::to_string(slot) + " out of range";
      return out;
    }
    // Forcing the last byte to zero keeps later string reads of IP and Name inside their fixed
    // arrays.
    m.IP[sizeof(m.IP) - 1] = 0;
    m.Name[sizeof(m.Name) - 1] = 0;
    out.Members[slot] = m;
  }
  // The members stay filled in when this refusal is set, so callers must test the outcome before
  // they use them.
  if (out.Members[0].Used != kUsedFlag) {
    out.error = TReceiveRefusal::kNotExpected;
    out.reason = "member list without its host";
  }
  return out;
}

void TNetReceiver::LogReceived(uint32_t kind, uint32_t sender, size_t bytes, uint32_t size) {
  l_.Log.Add(Sjis("なんかきた:") + std::to_string(kind) + " ID:" + std::to_string(sender) +
             " DataLen:" + std::to_string(bytes) + " Len:" + std::to_string(size));
}

TReceiveOutcome TNetReceiver::Handle(const TPeerCheck& check, std::span<const uint8_t> bytes,
                                     bool local) {
  const TNetMsgHeader head = ReadHeader(bytes);
  const uint32_t kind = check.Kind;
  // A guest hears only the host, whoever's message the host passes on.
  const uint32_t from = l_.Net.IsHostNow() ? check.Sender : 0;
  // A local copy does not count as hearing anyone. The bound also keeps kNoSender, which joins
  // carry, out of heard_.
  if (!local && from < kMembers)
    heard_[from].store(l_.Clock.Now());
  // The per-frame kinds are kept out of the room log; every other kind gets one line.
  const bool frame_record = kind == nmKeyToHost || kind == nmSyncToHost || kind == nmSyncToGuests ||
                            kind == nmKeysToGuests;
  if (!frame_record)
    LogReceived(kind, check.Sender, bytes.size(), head.Size);
  switch (kind) {
    case nmMembers:
      // The list is not decoded here; only the event is posted for the session to act on.
      l_.Glb.Net.RsvEv.store(kEvMemberList);
      return {};
    case nmCtrl:
      return OnControl(check.Sender, bytes);
    case nmSnapshot:
      return OnSnapshot(bytes);
    case nmTeam:
      return OnTeamData(bytes);
    case nmKeyToHost:
      return OnKeyRecord(check.Sender, bytes);
    case nmSyncToHost:
      return OnSync(check.Sender, bytes, false);
    case nmSyncToGuests:
      // A sync record from the host fills the sync area from its start, whatever sender the header
      // names.
      return OnSync(0, bytes, true);
    case nmKeysToGuests:
      return OnHostKeys(bytes);
    case nmRecord:
      return OnRecord(check.Sender, bytes);
    case nmChatToHost:
      return OnText(check.Sender, bytes, true, local);
    case nmText:
      return OnText(check.Sender, bytes, false, local);
    // Kinds with no handler here, such as joins and probes, are accepted without effect.
    default:
      return {};
  }
}

TReceiveOutcome TNetReceiver::OnControl(uint32_t sender, std::span<const uint8_t> bytes) {
  const TNetCtrlMsg msg = ReadRecord<TNetCtrlMsg>(bytes);
  const bool carries_record = msg.Op == ohSnapshotReply || msg.Op == ohSyncStart;
  // The key records inside Data are checked before any state changes, so a bad record leaves
  // nothing stored.
  if (carries_record) {
    const TReceiveOutcome keys =
        CheckKeyRecords(std::span<const uint8_t>(msg.Data, sizeof(msg.Data)));
    if (!keys.ok())
      return keys;
  }
  const bool host = l_.Net.IsHostNow();
  // A sync start only ever goes from the host to a guest, so the host refuses one.
  if (msg.Op == ohSyncStart && host)
    return Refuse(TReceiveRefusal::kNotExpected, "sync start from a guest");
  if (msg.Op == ohSyncStart && msg.ArgByte < kMinInputDelay)
    return Refuse(TReceiveRefusal::kNotExpected,
                  "sync start with input delay " + std::to_string(msg.ArgByte));
  // This is read before anything is stored, so the sync-start branch at the end sees lock step as
  // it was when the message arrived.
  const bool lock_step_was_on = l_.Glb.Keys.LockStepOn.load() != 0;
  if (msg.Op == ohSyncStart && lock_step_was_on && RepeatsRunningStart(l_.Glb, msg)) {
    // The host sends a guest it has not heard from yet the start again: taken a second time,
    // it would restart the exchange and send the player back to the connection menu.
    l_.Glb.AddLog("the running exchange's sync start again: already in step");
    return {};
  }
  {
    std::lock_guard<std::mutex> guard(l_.RecvKeyLock);
    // Every op that gets this far, including sync start and release, overwrites the sender's
    // control slot with kCtrlRecordSize bytes taken from offset kCtrlKeptFrom.
    std::memcpy(l_.Glb.Keys.RcvCtrlAll[sender].data(), bytes.data() + kCtrlKeptFrom,
                kCtrlRecordSize);
    if (msg.Op == ohSnapshotReply) {
      // The report carries the sender's record under the frame a snapshot gave it; a key record
      // newer than that, come first (the host's release is sent again, and late), stays.
      const TRcvDtRec report = KeyRecordAt(msg.Data, 0);
      TRcvDtRec& stored = l_.Glb.Keys.RcvDtAll[sender];
      // For example, if a key record has already stored frame 120 and the report says frame 100,
      // frame 120 stays.
      if (IsNewerRecord(report.Frame, stored.Frame)) {
        stored = report;
      }
      // Marks that this member's snapshot reply has arrived.
      l_.Glb.Sync.MemberFlags[sender].store(kOn);
    }
  }
  // Only a time measure adds its Arg to the log line.
  l_.Log.Add(Sjis(kOpNames[msg.Op]) +
             (msg.Op == ohTimeMeasure ? std::to_string(msg.Arg) : std::string()));
  TCtrlOutcome outcome = TCtrlOutcome::kNothing;
  // Sync start and release are handled here alone; every other op goes to the key-send thread with
  // the current clock and the sender's stamp.
  if (msg.Op != ohSyncStart && msg.Op != ohSyncRelease) {
    outcome =
        l_.KeySend.HandleControl(msg.Op, sender, l_.Clock.Frequency(), l_.Clock.Now(), msg.Stamp);
  }
  if (outcome != TCtrlOutcome::kNothing) {
    const int64_t avg = l_.KeySend.RttStats().Avg;
    // The delay is only logged. For example, avg 80 gives 80/16 + 4 = 9, while avg 200 gives 12 +
    // 4 = 16, which the cap turns into 12.
    const int64_t delay = std::min(avg / kDelayDivisor + kDelayBase, kDelayMax);
    l_.Log.Add(Sjis("往復時間測定終了"));
    l_.Log.Add(Sjis("往復時間平均 ： ") + std::to_string(avg) + Sjis(" ミリ秒"));
    if (outcome == TCtrlOutcome::kReplyEndTaken) {
      l_.Log.Add(Sjis("往復時間最遅 ： ") + std::to_string(l_.KeySend.RttStats().Max) +
                 Sjis(" ミリ秒"));
    }
    l_.Log.Add(Sjis("ディレイ ： ") + std::to_string(delay) + Sjis("フレーム"));
    if (outcome == TCtrlOutcome::kReplyEndTaken) {
      // The delay stored is kUsedDelay, not the value logged above.
      l_.Glb.Keys.KeyDelay.store(kUsedDelay);
      l_.Glb.Net.RsvEv.store(kEvSyncStart);
    }
  }
  if (msg.Op == ohSyncStart) {
    l_.Log.Add(Sjis("同期完了を受信しました"));
    // A start that arrives while lock step is on, and is not the repeat caught earlier, asks for a
    // rejoin. A first start sets both the started and load-end flags.
    if (lock_step_was_on) {
      l_.Glb.Net.RsvEv.store(kEvRejoinSync);
    } else {
      l_.Glb.Net.NetEvents.SyncStarted.store(kOn);
      l_.Glb.Net.NetEvents.LoadEndSeen.store(kOn);
    }
  }
  return {};
}

// The payload holds kSnapshotKeyBytes of key records followed by the packed snapshot.
TReceiveOutcome TNetReceiver::OnSnapshot(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> payload = Payload(bytes);
  const std::span<const uint8_t> keys = payload.first(kSnapshotKeyBytes);
  const std::span<const uint8_t> packed = payload.subspan(kSnapshotKeyBytes);
  const TReceiveOutcome key_check = CheckKeyRecords(keys);
  if (!key_check.ok())
    return key_check;
  constexpr size_t kSnapshotBytes = sizeof(TQXSnapshot);
  // The expansion must give exactly sizeof(TQXSnapshot) bytes; any other size, or a decoder
  // failure, refuses the whole message.
  const BpeResult expanded = BpeExpand(packed, 0, kSnapshotBytes);
  if (!expanded.ok() || expanded.bytes.size() != kSnapshotBytes) {
    return Refuse(TReceiveRefusal::kBadSnapshot,
                  expanded.ok() ? "snapshot of " + std::to_string(expanded.bytes.size()) + " bytes"
                                : std::string(expanded.reason));
  }
  TQXSnapshot snapshot{};
  std::memcpy(&snapshot, expanded.bytes.data(), kSnapshotBytes);
  constexpr bool kWithoutRosters = true;
  const TSnapshotCheck check = TAllObTx::CheckSnapshot(snapshot, kWithoutRosters);
  if (!check.ok())
    return Refuse(TReceiveRefusal::kBadSnapshot, check.reason);
  // The lock is taken only after every check has passed, so a refused snapshot changes no buffer.
  std::lock_guard<std::mutex> guard(l_.RecvKeyLock);
  for (int m = 0; m < kMembers; ++m) {
    l_.Glb.Keys.RcvDtAll[m] = KeyRecordAt(keys, static_cast<size_t>(m));
  }
  // The packed stream is kept rather than the expanded copy, and the ready flag is set only after
  // the stream is in place.
  l_.Glb.Sync.SnapshotStream.assign(packed.begin(), packed.end());
  l_.Glb.Sync.SnapshotReady.store(kOn);
  return {};
}

TReceiveOutcome TNetReceiver::OnTeamData(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> packed = Payload(bytes);
  // With a match block the rosters are unpacked into it. Without one they are only expanded,
  // checked for the exact roster size, and then dropped.
  if (l_.Block != nullptr) {
    if (const TSnapshotCheck unpacked = l_.Block->UnpackRosters(packed); !unpacked.ok())
      return Refuse(TReceiveRefusal::kBadRosters, unpacked.reason);
  } else {
    const BpeResult expanded = BpeExpand(packed, 0, kPackedRosterBytes);
    if (!expanded.ok() || expanded.bytes.size() != kPackedRosterBytes) {
      return Refuse(TReceiveRefusal::kBadRosters, "rosters refused");
    }
  }
  l_.Log.Add(Sjis("チームデータを受信しました"));
  return {};
}

TReceiveOutcome TNetReceiver::OnKeyRecord(uint32_t sender, std::span<const uint8_t> bytes) {
  // Outside lock step, key records are dropped without a refusal.
  if (l_.Glb.Keys.LockStepOn.load() == 0)
    return {};
  const TRcvDtDecode d = DecodeRcvDtRec(Payload(bytes));
  if (!d.ok())
    return Refuse(TReceiveRefusal::kBadKeyRecord, d.reason);
  // A record that is out of reach is dropped quietly; FrameInReach has already logged it.
  if (!FrameInReach(sender, d.Rec.Frame))
    return {};
  std::lock_guard<std::mutex> guard(l_.RecvKeyLock);
  // An older record still gives up its inputs inside KeepNewer; only the log line marks it.
  if (!KeepNewer(static_cast<int32_t>(sender), d.Rec)) {
    l_.Glb.AddLog(Sjis("古いKeydata:") + std::to_string(d.Rec.Frame));
  }
  return {};
}

bool TNetReceiver::KeepNewer(int32_t member, const TRcvDtRec& rec) {
  // An older record still carries inputs a reordered newer one may not; but the record kept is
  // the newest, or the frame step would take an older one into use and the lag read from it
  // would lie.
  l_.Glb.Keys.RcvInputs.Put(member, rec);
  TRcvDtRec& stored = l_.Glb.Keys.RcvDtAll[static_cast<size_t>(member)];
  if (!IsNewerRecord(rec.Frame, stored.Frame)) {
    return false;
  }
  stored = rec;
  return true;
}

bool TNetReceiver::FrameInReach(uint32_t member, uint32_t frame) {
  // In 64 bits: the frame number comes from a peer.
  const int64_t ahead = int64_t{static_cast<int32_t>(frame)} - l_.Glb.LDt.Loop_c.load();
  if (ahead <= MostFramesAhead(l_.Glb.Keys.KeyDelay.load()))
    return true;
  l_.Glb.AddLog("key record too far ahead, ID:" + std::to_string(member) +
                " frame:" + std::to_string(static_cast<int32_t>(frame)) +
                " Loop_c:" + std::to_string(l_.Glb.LDt.Loop_c.load()));
  return false;
}

TReceiveOutcome TNetReceiver::OnHostKeys(std::span<const uint8_t> bytes) {
  if (l_.Glb.Keys.LockStepOn.load() == 0)
    return {};
  const TReceiveOutcome keys = CheckKeyRecords(Payload(bytes));
  if (!keys.ok())
    return keys;
  // Each of the four records on its own: one out of reach leaves the others in.
  std::array<TRcvDtRec, kMembers> records{};
  std::array<bool, kMembers> taken{};
  // Every slot is decoded and reach-checked before RecvKeyLock is taken; only KeepNewer runs under
  // the lock, as its contract asks.
  for (uint32_t m = 0; m < kMembers; ++m) {
    records[m] = KeyRecordAt(Payload(bytes), m);
    taken[m] = FrameInReach(m, records[m].Frame);
  }
  std::lock_guard<std::mutex> guard(l_.RecvKeyLock);
  for (int m = 0; m < kMembers; ++m) {
    if (taken[m]) {
      KeepNewer(m, records[m]);
    }
  }
  return {};
}

TReceiveOutcome TNetReceiver::OnSync(uint32_t sender, std::span<const uint8_t> bytes, bool area) {
  if (l_.Glb.Keys.LockStepOn.load() == 0)
    return {};
  const std::span<const uint8_t> payload = Payload(bytes);
  std::lock_guard<std::mutex> guard(l_.RecvKeyLock);
  // With area set, the host's record is copied to offset 0. Otherwise the sender's record goes to
  // offset sender * kSyncRecordSize, and payload.size() bytes are copied in either case.
  uint8_t* const into = l_.Glb.Keys.RcvSyncAll.data() + (area ? 0 : sender * kSyncRecordSize);
  std::memcpy(into, payload.data(), payload.size());
  return {};
}

TReceiveOutcome TNetReceiver::OnRecord(uint32_t sender, std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> packed = Payload(bytes);
  // The record must expand to exactly kGameRecordSize bytes and then pass its totals check before
  // anything is stored.
  const BpeResult expanded = BpeExpand(packed, 0, kGameRecordSize);
  if (!expanded.ok() || expanded.bytes.size() != kGameRecordSize) {
    return Refuse(TReceiveRefusal::kBadRecord,
                  expanded.ok() ? "record of " + std::to_string(expanded.bytes.size()) + " bytes"
                                : std::string(expanded.reason));
  }
  TQueuedRecord rec;
  rec.Slot = sender;
  std::memcpy(&rec.Record, expanded.bytes.data(), kGameRecordSize);
  const TRangeCheck totals = CheckRecordTotals(rec.Record);
  if (!totals.ok())
    return Refuse(TReceiveRefusal::kBadRecord, totals.reason);
  l_.Log.Add(Sjis("戦績データを受信しました"));
  // A record naming this peer's own slot is the host sending it back; it is logged and not applied
  // again.
  if (sender == l_.Net.OwnSlotNow()) {
    l_.Log.Add(Sjis("返信でした"));
    return {};
  }
  // The packed bytes are kept so that ApplyRecord at the host can relay them unchanged.
  rec.Packed.assign(packed.begin(), packed.end());
  if (!l_.Net.IsHostNow()) {
    // A guest applies the record at once, on the thread that received it.
    ApplyRecord(rec);
    return {};
  }
  // The host's connection thread never touches what the frame reads: the frame takes it.
  std::lock_guard<std::mutex> guard(queue_lock_);
  const auto same = std::find_if(queued_.begin(), queued_.end(),
                                 [&](const TQueuedRecord& q) { return q.Slot == sender; });
  // Only one record per slot waits at a time: a newer one replaces an older one not yet drained,
  // so DrainRecords applies only the latest.
  if (same != queued_.end()) {
    *same = std::move(rec);
  } else {
    queued_.push_back(std::move(rec));
  }
  return {};
}

void TNetReceiver::ApplyRecord(const TQueuedRecord& rec) {
  l_.Glb.Records.MemberRecords[rec.Slot] = rec.Record;
  // The host stores the record and then passes the packed form on through the key-send thread.
  if (l_.Net.IsHostNow())
    l_.KeySend.SendRecord(rec.Packed, rec.Slot);
}

void TNetReceiver::DrainRecords() {
  std::deque<TQueuedRecord> taken;
  {
    std::lock_guard<std::mutex> guard(queue_lock_);
    // The swap empties the queue under the lock; ApplyRecord and its send then run without
    // queue_lock_, and records that arrive meanwhile wait for the next drain.
    taken.swap(queued_);
  }
  for (const TQueuedRecord& rec : taken)
    ApplyRecord(rec);
}

size_t TNetReceiver::QueuedRecords() const {
  std::lock_guard<std::mutex> guard(queue_lock_);
  return queued_.size();
}

void TNetReceiver::Clear() {
  // Every member counts as heard now, the sync-wait bits are cleared, and pending records are
  // dropped.
  RestartSilence();
  waits_in_exchange_.store(0);
  std::lock_guard<std::mutex> guard(queue_lock_);
  queued_.clear();
}

void TNetReceiver::RestartSilence() {
  const int64_t now = l_.Clock.Now();
  for (std::atomic<int64_t>& stamp : heard_)
    stamp.store(now);
}

uint8_t TNetReceiver::TakeSyncWaitsInExchange() {
  // Reading and clearing in one atomic step keeps a bit that is set at the same moment for the
  // next take.
  return waits_in_exchange_.exchange(0);
}

int64_t TNetReceiver::MsSinceHeard(uint32_t slot) const {
  const int64_t frequency = l_.Clock.Frequency();
  // A slot out of range, or a clock with no positive frequency, gives 0 rather than a division.
  if (slot >= kMembers || frequency <= 0)
    return 0;
  // The result is clamped at 0 if the stamp is later than now.
  const int64_t ticks = std::max<int64_t>(0, l_.Clock.Now() - heard_[slot].load());
  // Whole seconds and the remainder are converted apart, so ticks is never multiplied by 1000 at
  // once. For example, frequency 10,000,000 and ticks 25,000,000 give 2*1000 +
  // 5,000,000*1000/10,000,000 = 2500 ms.
  return ticks / frequency * kMsPerSecond + ticks % frequency * kMsPerSecond / frequency;
}

TReceiveOutcome TNetReceiver::OnText(uint32_t sender, std::span<const uint8_t> bytes, bool chat,
                                     bool local) {
  const std::string_view text(reinterpret_cast<const char*>(Payload(bytes).data()),
                              Payload(bytes).size());
  // Chat text is shown but never parsed for a bt line.
  if (chat) {
    l_.Glb.AddLog(local ? std::string("UQN_MSG2H_CHAT_self")
                        : "UQN_MSG2H_CHAT ID:" + std::to_string(sender));
    // The host's relay of one's own line: it was shown when it was written.
    if (!local && sender == l_.Net.OwnSlotNow())
      return {};
    l_.Log.Chat(sender, text);
    return {};
  }
  // Any other text is shown first and then read for a control value.
  l_.Log.Chat(sender, text);
  ParseControlText(sender, text);
  return {};
}

namespace {

// The value of the first line of Text that reads "bt=value"; empty when none does.
std::string_view ControlValue(std::string_view text) {
  constexpr std::string_view kKey = "bt=";
  constexpr std::string_view kLineEnds = "\r\n";
  while (!text.empty()) {
    // Lines end at either CR or LF, so "\r\n" leaves an empty line between them, which simply
    // fails the key test. For example, "a=1\r\nbt=loadend" yields "loadend".
    const size_t end = text.find_first_of(kLineEnds);
    const std::string_view line = text.substr(0, end);
    // The key must start the line, with no leading spaces and in the same case; the value runs to
    // the line's end.
    if (line.starts_with(kKey))
      return line.substr(kKey.size());
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

void TNetReceiver::ParseControlText(uint32_t sender, std::string_view text) {
  // Name=value lines; the first "bt" line says what the text asks for.
  const std::string_view value = ControlValue(text);
  // Text with no bt line, or an unknown value, does nothing.
  if (value == "syncwait") {
    // Only the host measures, and never while a match runs.
    if (!l_.Net.IsHostNow() || sender == 0)
      return;
    if (l_.Glb.Keys.LockStepOn.load() != 0) {
      // A guest that entered after the exchange began: no new measure or start for everyone,
      // but the session gives this guest the start of the exchange that runs.
      l_.Glb.AddLog("syncwait during the exchange, ID:" + std::to_string(sender));
      // Each guest sets its own bit (1 << slot), which TakeSyncWaitsInExchange later hands over
      // and clears.
      waits_in_exchange_.fetch_or(static_cast<uint8_t>(1u << sender));
      return;
    }
    // The target is stored before the event is posted, so whoever takes the event finds the target
    // already set.
    l_.Glb.Net.NetEvents.MeasureTarget.store(static_cast<int32_t>(sender));
    l_.Glb.Net.RsvEv.store(kEvMeasure);
    l_.Log.Add(Sjis("同期開始待ちを受信しました ID:") + std::to_string(sender));
  } else if (value == "loadend") {
    // Load end is taken whatever this peer's role and whoever sent it.
    l_.Glb.Net.NetEvents.LoadEndSeen.store(kOn);
    l_.Log.Add(Sjis("ロード完了を受信しました"));
  }
}

}  // namespace qx

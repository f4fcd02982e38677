// The message handlers: what a checked message does to the global state, and
// that a message whose content is refused changes nothing.
#include "online/transport/net_receiver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/net/lock_step_glue_api.h"
#include "data/bpe.h"
#include "data/glb_record.h"
#include "match/ball_rec.h"
#include "match/snapshot.h"
#include "online/support/packed_snapshot.h"
#include "online/support/stub_net.h"
#include "sound_input/rcv_dt_rec.h"

namespace qx {
namespace {

constexpr uint32_t kGuestSlot = 1;
constexpr uint8_t kOn = 1;
constexpr uint8_t kBadHash = kRcvHashMax + 1;
constexpr uint32_t kOldFrame = 10;
constexpr uint32_t kNewFrame = 11;

using test::TStubNet;

std::vector<uint8_t> Msg(uint32_t kind, uint32_t sender, std::span<const uint8_t> payload) {
  std::vector<uint8_t> m(kHeaderBytes + payload.size());
  const TNetMsgHeader head{kind, sender, static_cast<uint32_t>(payload.size())};
  std::memcpy(m.data(), &head, sizeof(head));
  if (!payload.empty())
    std::memcpy(m.data() + kHeaderBytes, payload.data(), payload.size());
  return m;
}

using test::PackedSnapshotOf;

struct TRig {
  TRig() { Net.Own = kGuestSlot; }
  TGlobalVEK Glb{TGlobalVEK::NoFile{}};
  std::mutex RecvKeyLock;
  platform::ManualClock Clock;
  TStubNet Net;
  TKeySendThread KeySend{Net, Clock};
  TRoomLog Log{Glb};
  TNetReceiver Receiver{{Glb, RecvKeyLock, KeySend, Net, Log, Clock, nullptr}};

  TReceiveOutcome Take(uint32_t kind, uint32_t sender, std::span<const uint8_t> payload,
                       bool local = false) {
    TPeerCheck check;
    check.Kind = kind;
    check.Sender = sender;
    return Receiver.Handle(check, Msg(kind, sender, payload), local);
  }

  // This peer the host or a guest, in a running exchange with the room's delay, at frame `loop`.
  void InStep(bool at_host, int32_t loop) {
    Net.Host = at_host;
    Net.Own = at_host ? 0 : kGuestSlot;
    Glb.Keys.LockStepOn.store(kOn);
    Glb.Keys.KeyDelay.store(kUsedDelay);
    Glb.LDt.Loop_c.store(loop);
  }

  // A key record of `member` as it comes: at the host from the member itself, at a guest among
  // the host's four (the others as in `four`).
  TReceiveOutcome TakeKeyRecord(uint32_t member, const TRcvDtRec& rec,
                                std::array<TRcvDtRec, kMembers> four = {}) {
    if (Net.Host) {
      return Take(nmKeyToHost, member,
                  std::span(reinterpret_cast<const uint8_t*>(&rec), sizeof(rec)));
    }
    four[member] = rec;
    return Take(nmKeysToGuests, 0,
                std::span(reinterpret_cast<const uint8_t*>(four.data()), sizeof(four)));
  }
};

// Everything a handler may write, to compare before and after.
struct TState {
  std::array<TRcvDtRec, kMembers> RcvDtAll;
  std::array<TCtrlRecordBytes, kMembers> RcvCtrlAll;
  std::array<uint8_t, kRcvSyncSize> RcvSyncAll;
  std::vector<uint8_t> SnapshotStream;
  uint8_t SnapshotReady, RsvEv, Flags, SyncStarted;
  std::vector<uint8_t> Records;
  bool operator==(const TState&) const = default;
};

TState StateOf(TGlobalVEK& g) {
  TState s{g.Keys.RcvDtAll,
           g.Keys.RcvCtrlAll,
           g.Keys.RcvSyncAll,
           g.Sync.SnapshotStream,
           g.Sync.SnapshotReady.load(),
           g.Net.RsvEv.load(),
           0,
           g.Net.NetEvents.SyncStarted.load(),
           {}};
  for (auto& f : g.Sync.MemberFlags)
    s.Flags = static_cast<uint8_t>(s.Flags * 2 + f.load());
  const auto* r = reinterpret_cast<const uint8_t*>(g.Records.MemberRecords.data());
  s.Records.assign(r, r + sizeof(g.Records.MemberRecords));
  return s;
}

TEST(NetReceiver, RefusedContentChangesNothing) {
  TRig rig;
  rig.Glb.Keys.LockStepOn.store(kOn);
  const std::vector<uint8_t> garbage(100, 0xEE);
  std::vector<uint8_t> bad_keys(kMembers * kKeyRecordSize, 0);
  bad_keys[offsetof(TRcvDtRec, Hash)] = kBadHash;
  std::vector<uint8_t> snapshot_bad_keys = bad_keys;
  const std::vector<uint8_t> good_snapshot = PackedSnapshotOf(2000);
  snapshot_bad_keys.insert(snapshot_bad_keys.end(), good_snapshot.begin(), good_snapshot.end());
  std::vector<uint8_t> snapshot_bad_pack(kMembers * kKeyRecordSize, 0);
  snapshot_bad_pack.insert(snapshot_bad_pack.end(), garbage.begin(), garbage.end());
  std::vector<uint8_t> snapshot_short(kMembers * kKeyRecordSize, 0);
  const std::vector<uint8_t> short_snapshot =
      BpeCompress(std::vector<uint8_t>(sizeof(TQXSnapshot) - 1, 0));
  snapshot_short.insert(snapshot_short.end(), short_snapshot.begin(), short_snapshot.end());
  TQXGameRecord impossible{};
  impossible.Totals[kTotalWins] = 1;  // a win without a match
  const std::vector<uint8_t> bad_record =
      BpeCompress(std::span(reinterpret_cast<const uint8_t*>(&impossible), sizeof(impossible)));
  TNetCtrlMsg sync_start{};
  sync_start.Op = ohSyncStart;
  sync_start.Data[offsetof(TRcvDtRec, Hash)] = kBadHash;
  const auto ctrl = RecordBytes(sync_start).subspan(kHeaderBytes);

  struct Case {
    const char* What;
    uint32_t Kind;
    std::span<const uint8_t> Payload;
    TReceiveRefusal Expect;
  };
  const Case cases[] = {
      {"snapshot whose key records are out of range", nmSnapshot, snapshot_bad_keys,
       TReceiveRefusal::kBadKeyRecord},
      {"snapshot that is no packed stream", nmSnapshot, snapshot_bad_pack,
       TReceiveRefusal::kBadSnapshot},
      {"snapshot one byte short", nmSnapshot, snapshot_short, TReceiveRefusal::kBadSnapshot},
      {"rosters that are no packed stream", nmTeam, garbage, TReceiveRefusal::kBadRosters},
      {"player record that is no packed stream", nmRecord, garbage, TReceiveRefusal::kBadRecord},
      {"player record with impossible totals", nmRecord, bad_record, TReceiveRefusal::kBadRecord},
      {"host keys with a hash out of range", nmKeysToGuests, bad_keys,
       TReceiveRefusal::kBadKeyRecord},
      {"sync start carrying a bad key record", nmCtrl, ctrl, TReceiveRefusal::kBadKeyRecord},
  };
  for (const Case& c : cases) {
    const TState before = StateOf(rig.Glb);
    const TReceiveOutcome got = rig.Take(c.Kind, 0, c.Payload);
    EXPECT_EQ(got.error, c.Expect) << c.What << ": " << got.reason;
    EXPECT_TRUE(StateOf(rig.Glb) == before) << c.What;
  }
}

TEST(NetReceiver, APackedSnapshotFillingOneMessageIsTaken) {
  TRig rig;
  const std::vector<uint8_t> packed = PackedSnapshotOf(kMaxPackedSnapshot);
  ASSERT_EQ(packed.size(), kMaxPackedSnapshot);
  std::vector<uint8_t> payload(kMembers * kKeyRecordSize, 0);
  payload.insert(payload.end(), packed.begin(), packed.end());
  const TReceiveOutcome got = rig.Take(nmSnapshot, 0, payload);
  EXPECT_TRUE(got.ok()) << got.reason;
  EXPECT_EQ(rig.Glb.Sync.SnapshotReady.load(), kOn);
  EXPECT_EQ(rig.Glb.Sync.SnapshotStream, packed);
}

TEST(NetReceiver, KeyRecordsReplaceOnlyOlderOnesAndOnlyWhileTheExchangeRuns) {
  TRig rig;
  rig.Net.Host = true;
  rig.Net.Own = 0;
  TRcvDtRec rec{};
  rec.Frame = kNewFrame;
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(&rec), sizeof(rec));
  EXPECT_TRUE(rig.Take(nmKeyToHost, kGuestSlot, bytes).ok());
  EXPECT_EQ(rig.Glb.Keys.RcvDtAll[kGuestSlot].Frame, 0u) << "exchange off: ignored";
  rig.Glb.Keys.LockStepOn.store(kOn);
  rig.Glb.Keys.KeyDelay.store(kUsedDelay);
  rig.Glb.LDt.Loop_c.store(kNewFrame);
  EXPECT_TRUE(rig.Take(nmKeyToHost, kGuestSlot, bytes).ok());
  EXPECT_EQ(rig.Glb.Keys.RcvDtAll[kGuestSlot].Frame, kNewFrame);
  rec.Frame = kOldFrame;
  EXPECT_TRUE(rig.Take(nmKeyToHost, kGuestSlot, bytes).ok());
  EXPECT_EQ(rig.Glb.Keys.RcvDtAll[kGuestSlot].Frame, kNewFrame) << "an older record is dropped";
}

constexpr int32_t kLoopAt = 100;  // the receiver's frame counter
constexpr uint32_t kFarFuture = kLoopAt + 100'000;

// Two records of one member come between two frame steps, at the host (a guest's own) and at a
// guest (in the host's four): the newer is kept whatever order they came in, counted across the
// counter's wrap; once the frame step took a record (the last of a match, however high its
// frame), a new match's records from frame 0 on are taken.
TEST(NetReceiver, TheNewerOfTwoKeyRecordsWaitsForTheFrameStepAtHostAndGuestAlike) {
  constexpr uint32_t kMember = 2;
  constexpr int32_t kBeforeTheWrap = INT32_MAX - 1;
  const auto kWrapped = static_cast<uint32_t>(INT32_MIN);
  struct Case {
    const char* What;
    int32_t Loop;    // the receiver's frame counter
    int32_t Stored;  // the record waiting for the frame step (kTakenFrame: none)
    uint32_t First;  // the frames of the two records, in the order they come
    uint32_t Second;
    uint32_t Kept;
  };
  const Case cases[] = {
      {"an older one after a newer one", kLoopAt, kTakenFrame, kLoopAt + 2, kLoopAt, kLoopAt + 2},
      {"a newer one after an older one", kLoopAt, kTakenFrame, kLoopAt, kLoopAt + 2, kLoopAt + 2},
      {"the wrapped one first", kBeforeTheWrap, kTakenFrame, kWrapped, kBeforeTheWrap, kWrapped},
      {"the wrapped one last", kBeforeTheWrap, kTakenFrame, kBeforeTheWrap, kWrapped, kWrapped},
      {"a new match's first two, the last match's record taken", 0, kTakenFrame, 0, 1, 1},
      {"a new match's, overtaken", 1, kTakenFrame, 2, 1, 2},
      {"one the frame step has not taken yet", kLoopAt, kLoopAt + 2, kLoopAt + 1, kLoopAt,
       kLoopAt + 2},
  };
  for (const bool at_host : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = std::string(at_host ? "host: " : "guest: ") + c.What;
      TRig rig;
      rig.InStep(at_host, c.Loop);
      rig.Glb.Keys.RcvDtAll[kMember].Frame = static_cast<uint32_t>(c.Stored);
      for (const uint32_t frame : {c.First, c.Second}) {
        TRcvDtRec rec{};
        rec.Frame = frame;
        EXPECT_TRUE(rig.TakeKeyRecord(kMember, rec).ok()) << what;
      }
      EXPECT_EQ(rig.Glb.Keys.RcvDtAll[kMember].Frame, c.Kept) << what;
    }
  }
}

// The ready report after a snapshot (at the host a guest's, at a guest the host's release) marks
// its sender ready and carries its record under the frame the snapshot gave; it takes the
// record's place unless a newer key record came first and waits for the frame step.
TEST(NetReceiver, AReadyReportLeavesANewerKeyRecordInPlace) {
  constexpr int32_t kSnapshotFrame = 1602;
  constexpr int32_t kBeforeTheSnapshot = 602;
  constexpr int32_t kHostAhead = 7;  // the host's newest record, released before the guest
  constexpr uint32_t kRelease = 0;   // the frame the host's release carries
  struct Case {
    const char* What;
    bool AtHost;
    uint32_t Sender;
    int32_t Stored;   // the key record waiting for the frame step (kTakenFrame: none)
    uint32_t Report;  // the report's frame
    uint32_t Kept;
  };
  const Case cases[] = {
      {"a release sent again after the host's newer key record", false, 0,
       kSnapshotFrame + kHostAhead, kRelease, kSnapshotFrame + kHostAhead},
      {"a release with no key record waiting", false, 0, kTakenFrame, kRelease, kRelease},
      {"a guest's report after its key record of before the snapshot", true, kGuestSlot,
       kBeforeTheSnapshot, kSnapshotFrame, kSnapshotFrame},
  };
  for (const Case& c : cases) {
    TRig rig;
    rig.InStep(c.AtHost, kSnapshotFrame);
    rig.Glb.Keys.RcvDtAll[c.Sender].Frame = static_cast<uint32_t>(c.Stored);
    TNetCtrlMsg report{};
    report.Op = ohSnapshotReply;
    TRcvDtRec rec{};
    rec.Frame = c.Report;
    std::memcpy(report.Data, &rec, sizeof(rec));
    const TReceiveOutcome got =
        rig.Take(nmCtrl, c.Sender, RecordBytes(report).subspan(kHeaderBytes));
    EXPECT_TRUE(got.ok()) << c.What << ": " << got.reason;
    EXPECT_EQ(rig.Glb.Sync.MemberFlags[c.Sender].load(), kOn) << c.What;
    EXPECT_EQ(rig.Glb.Keys.RcvDtAll[c.Sender].Frame, c.Kept) << c.What;
  }
}

uint32_t StoredFrame(const TRcvDtRec& rec) {
  return rec.Frame;
}

// A record no genuine peer can send (further ahead than the input delay and one send interval)
// is dropped, at the host (a guest's record) and at a guest (each of the host's four), and the
// genuine records after it are taken as before.
TEST(NetReceiver, ARecordFromTooFarAheadIsDroppedAndTheExchangeGoesOn) {
  const uint32_t reach = kLoopAt + MostFramesAhead(kUsedDelay);
  struct Case {
    const char* What;
    uint32_t Frame;
    bool Taken;
  };
  const Case cases[] = {
      {"a hundred thousand frames ahead", kFarFuture, false},
      {"one frame past the reach", reach + 1, false},
      {"the wrapped counter's far side", UINT32_MAX / 2, false},
      {"just within reach", reach, true},
      {"this very frame", kLoopAt, true},
  };
  for (const bool at_host : {true, false}) {
    for (const Case& c : cases) {
      const std::string what = std::string(at_host ? "host: " : "guest: ") + c.What;
      TRig rig;
      rig.InStep(at_host, kLoopAt);
      TRcvDtRec rec{};
      rec.Frame = c.Frame;
      rec.Inputs[0] = 1;
      // The record in question, then a genuine one just after the counter.
      TRcvDtRec genuine{};
      genuine.Frame = kLoopAt + 1;
      constexpr uint32_t kMember = 2;  // a guest's record the host relays
      std::array<TRcvDtRec, kMembers> four{};
      four[0].Frame = kLoopAt;
      EXPECT_TRUE(rig.TakeKeyRecord(kMember, rec, four).ok()) << what;
      if (!at_host) {
        EXPECT_EQ(StoredFrame(rig.Glb.Keys.RcvDtAll[0]), static_cast<uint32_t>(kLoopAt))
            << what << ": the host's own record is taken all the same";
      }
      EXPECT_EQ(StoredFrame(rig.Glb.Keys.RcvDtAll[kMember]), c.Taken ? c.Frame : 0u) << what;
      EXPECT_EQ(rig.Glb.Keys.RcvInputs.Has(kMember, static_cast<int32_t>(c.Frame)), c.Taken)
          << what;
      if (c.Taken) {
        continue;
      }
      EXPECT_TRUE(rig.TakeKeyRecord(kMember, genuine).ok()) << what;
      EXPECT_EQ(StoredFrame(rig.Glb.Keys.RcvDtAll[kMember]), genuine.Frame) << what;
      EXPECT_TRUE(rig.Glb.Keys.RcvInputs.Has(kMember, static_cast<int32_t>(genuine.Frame))) << what;
    }
  }
}

TEST(NetReceiver, ASyncStartWithoutAnInputDelayIsRefused) {
  TRig rig;
  TNetCtrlMsg start{};
  start.Op = ohSyncStart;
  start.ArgByte = kMinInputDelay - 1;
  const TState before = StateOf(rig.Glb);
  const TReceiveOutcome got = rig.Take(nmCtrl, 0, RecordBytes(start).subspan(kHeaderBytes));
  EXPECT_EQ(got.error, TReceiveRefusal::kNotExpected) << got.reason;
  EXPECT_TRUE(StateOf(rig.Glb) == before);
  start.ArgByte = kMinInputDelay;
  EXPECT_TRUE(rig.Take(nmCtrl, 0, RecordBytes(start).subspan(kHeaderBytes)).ok());
  EXPECT_EQ(rig.Glb.Net.NetEvents.SyncStarted.load(), kOn);
}

// A guest whose exchange runs takes the same start again (the host had not heard it yet) as
// nothing; the start of another exchange brings it back through the connection menu.
TEST(NetReceiver, AGuestInStepTakesItsOwnStartAgainAsNothing) {
  constexpr uint32_t kSeed = 77;
  TRig rig;
  rig.Glb.Keys.LockStepOn.store(kOn);
  rig.Glb.Keys.KeyDelay.store(kMinInputDelay);
  rig.Glb.Net.SessionSeed.store(kSeed);
  TNetCtrlMsg start{};
  start.Op = ohSyncStart;
  start.ArgByte = kMinInputDelay;
  start.Arg = kSeed;
  const TState before = StateOf(rig.Glb);
  EXPECT_TRUE(rig.Take(nmCtrl, 0, RecordBytes(start).subspan(kHeaderBytes)).ok());
  EXPECT_TRUE(StateOf(rig.Glb) == before);
  start.Arg = kSeed + 1;
  EXPECT_TRUE(rig.Take(nmCtrl, 0, RecordBytes(start).subspan(kHeaderBytes)).ok());
  EXPECT_EQ(rig.Glb.Net.RsvEv.load(), kEvRejoinSync);
}

TEST(NetReceiver, HostQueuesPlayerRecordsForTheFrameLoop) {
  TRig rig;
  rig.Net.Host = true;
  rig.Net.Own = 0;
  TQXGameRecord rec{};
  std::memcpy(rec.Name, "guest", 5);
  const std::vector<uint8_t> packed =
      BpeCompress(std::span(reinterpret_cast<const uint8_t*>(&rec), sizeof(rec)));
  EXPECT_TRUE(rig.Take(nmRecord, kGuestSlot, packed).ok());
  EXPECT_EQ(rig.Glb.Records.MemberRecords[kGuestSlot].Name[0], 0)
      << "not applied on the network thread";
  EXPECT_EQ(rig.Receiver.QueuedRecords(), 1u);
  rig.Receiver.DrainRecords();
  EXPECT_EQ(std::string(rig.Glb.Records.MemberRecords[kGuestSlot].Name), "guest");
}

TEST(NetReceiver, ControlTextsPostTheirEvents) {
  TRig rig;
  rig.Net.Host = true;
  rig.Net.Own = 0;
  const std::string syncwait = "bt=syncwait";
  EXPECT_TRUE(
      rig.Take(nmText, kGuestSlot,
               std::span(reinterpret_cast<const uint8_t*>(syncwait.data()), syncwait.size()))
          .ok());
  EXPECT_EQ(rig.Glb.Net.RsvEv.load(), kEvMeasure);
  EXPECT_EQ(rig.Glb.Net.NetEvents.MeasureTarget.load(), static_cast<int32_t>(kGuestSlot));
  EXPECT_EQ(rig.Receiver.TakeSyncWaitsInExchange(), 0) << "before the exchange: the measure";
  // While the exchange runs, a syncwait (a guest that came later) posts nothing: it is kept
  // for the session to give that guest the running start, once.
  rig.Glb.Net.RsvEv.store(0);
  rig.Glb.Keys.LockStepOn.store(kOn);
  EXPECT_TRUE(
      rig.Take(nmText, kGuestSlot,
               std::span(reinterpret_cast<const uint8_t*>(syncwait.data()), syncwait.size()))
          .ok());
  EXPECT_EQ(rig.Glb.Net.RsvEv.load(), 0);
  EXPECT_EQ(rig.Receiver.TakeSyncWaitsInExchange(), 1u << kGuestSlot);
  EXPECT_EQ(rig.Receiver.TakeSyncWaitsInExchange(), 0);
  const std::string loadend = "bt=loadend";
  EXPECT_TRUE(rig.Take(nmText, kGuestSlot,
                       std::span(reinterpret_cast<const uint8_t*>(loadend.data()), loadend.size()))
                  .ok());
  EXPECT_EQ(rig.Glb.Net.NetEvents.LoadEndSeen.load(), kOn);
}

// The snapshot message's snapshot is checked index by index before it is kept: a well-packed
// snapshot with one index out of range is refused whole, and nothing is waiting to be applied.
TEST(NetReceiver, ASnapshotWithAnIndexOutOfRangeIsRefused) {
  struct Case {
    const char* What;
    void (*Spoil)(TQXSnapshot&);
  };
  const Case cases[] = {
      {"ball state past the last state",
       [](TQXSnapshot& s) { s.BallRec.State = static_cast<uint8_t>(TQXBallState::kLoose) + 1; }},
      {"ball holder on a third side", [](TQXSnapshot& s) { s.BallRec.HolderSide = 2; }},
      {"player motion type past the table",
       [](TQXSnapshot& s) { s.PlayerRecs[1][6].MType = kMTypeCount; }},
      {"team formation place past the infield",
       [](TQXSnapshot& s) { s.TeamRecs[0].Grid[0][0] = kLastInfielder + 1; }},
  };
  for (const Case& c : cases) {
    TRig rig;
    TQXSnapshot spoiled{};
    c.Spoil(spoiled);
    const std::vector<uint8_t> packed =
        BpeCompress(std::span(reinterpret_cast<const uint8_t*>(&spoiled), sizeof(spoiled)));
    std::vector<uint8_t> payload(kMembers * kKeyRecordSize, 0);
    payload.insert(payload.end(), packed.begin(), packed.end());
    const TState before = StateOf(rig.Glb);
    const TReceiveOutcome got = rig.Take(nmSnapshot, 0, payload);
    EXPECT_EQ(got.error, TReceiveRefusal::kBadSnapshot) << c.What << ": " << got.reason;
    EXPECT_TRUE(StateOf(rig.Glb) == before) << c.What;
  }
}

// A member list is taken only when each of its records is in range: a slot's Used byte says
// in use or free, a slot in use names itself, and the host's slot is in use.
TEST(NetReceiver, AMemberListIsTakenOnlyWhenEveryRecordIsInRange) {
  constexpr uint8_t kFree = 0;
  constexpr uint8_t kInUse = 1;
  constexpr uint32_t kHost = 0;
  constexpr uint32_t kFreeSlot = 2;
  constexpr uint32_t kNoSuchSlot = kMembers;
  struct Case {
    const char* What;
    void (*Change)(TNetMembersMsg&);
    bool Taken;
  };
  const Case cases[] = {
      {"the host and a guest", [](TNetMembersMsg&) {}, true},
      {"a free slot whose other bytes are not cleared",
       [](TNetMembersMsg& m) { m.Members[kFreeSlot].Slot = kNoSuchSlot; }, true},
      {"a Used byte that is neither in use nor free",
       [](TNetMembersMsg& m) { m.Members[kFreeSlot].Used = kInUse + 1; }, false},
      {"a slot in use naming another slot",
       [](TNetMembersMsg& m) { m.Members[kGuestSlot].Slot = kFreeSlot; }, false},
      {"no host", [](TNetMembersMsg& m) { m.Members[kHost].Used = kFree; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TNetMembersMsg msg{};
    msg.Head = {nmMembers, kHost, sizeof(TNetMemberTable)};
    msg.Members[kHost].Used = kInUse;
    msg.Members[kHost].Slot = kHost;
    msg.Members[kGuestSlot].Used = kInUse;
    msg.Members[kGuestSlot].Slot = kGuestSlot;
    PutFieldText(msg.Members[kGuestSlot].Name, "guest");
    c.Change(msg);
    const TMemberListDecode list = DecodeMemberList(RecordBytes(msg));
    EXPECT_EQ(list.ok(), c.Taken) << list.reason;
    if (c.Taken) {
      EXPECT_EQ(list.Members[kGuestSlot].Used, kInUse);
      EXPECT_EQ(std::string(list.Members[kGuestSlot].Name), "guest");
    }
  }
}

// Every member sees each chat line once: the writer when it writes it, the others as the host
// passes it on; the host's relay of a guest's own line back to it is not shown again.
TEST(NetReceiver, EachChatLineIsShownOnceAtEveryMember) {
  constexpr uint32_t kHost = 0;
  constexpr uint32_t kOtherGuest = 2;
  constexpr bool kAsWritten = true;  // the writer's own copy
  constexpr bool kPassedOn = false;  // a copy that came over the network
  struct Case {
    const char* What;
    bool AtHost;
    uint32_t Writer;
    bool Local;
    bool Shown;
  };
  const Case cases[] = {
      {"a guest's own line as it writes it", false, kGuestSlot, kAsWritten, true},
      {"a guest's own line relayed back by the host", false, kGuestSlot, kPassedOn, false},
      {"another guest's line relayed by the host", false, kOtherGuest, kPassedOn, true},
      {"the host's line at a guest", false, kHost, kPassedOn, true},
      {"the host's own line as it writes it", true, kHost, kAsWritten, true},
      {"a guest's line at the host", true, kGuestSlot, kPassedOn, true},
  };
  const std::string line = "hello";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TRig rig;
    rig.Net.Host = c.AtHost;
    rig.Net.Own = c.AtHost ? kHost : kGuestSlot;
    EXPECT_TRUE(rig.Take(nmChatToHost, c.Writer,
                         std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()),
                         c.Local)
                    .ok());
    int shown = 0;
    for (const TRoomLine& l : rig.Log.Take()) {
      shown += l.ChatSlot == c.Writer && l.Text == line ? 1 : 0;
    }
    EXPECT_EQ(shown, c.Shown ? 1 : 0);
  }
}

}  // namespace
}  // namespace qx

// The key-send thread over a recording stand-in for the room's send paths: the
// job queue's order, the ping series with lost echoes, the sleeps outside the
// lock, the frame records, a late guest's sync start and the check byte. The
// round trip's own arithmetic is in round_trip_test.cpp; the real sockets are
// in the room tests.
#include "online/transport/key_send_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "data/input_ring.h"
#include "online/transport/send_jobs.h"

namespace qx {
namespace {

constexpr auto kHangGuard = std::chrono::seconds(20);
constexpr uint32_t kMeasuredSlot = 2;
constexpr uint32_t kOtherSlot = 1;
constexpr int64_t kTicksPerSecond = 1'000'000;
constexpr int64_t kEchoDelayTicks = 10'000;  // 10 ms
constexpr int64_t kEchoDelayMs = 10;

struct TSent {
  std::vector<uint8_t> Bytes;
  bool Reliable = false;
  uint32_t Slot = 0;
  uint32_t Kind() const { return ReadHeader(Bytes).Kind; }
  TNetCtrlMsg Ctrl() const { return ReadRecord<TNetCtrlMsg>(Bytes); }
};

// Records what the thread sends; may echo pings back like a member would.
class TRecordingNet final : public TNetSend {
 public:
  bool Host = true;
  uint32_t Own = 0;
  int LosePings = 0;  // the first n pings find no echo
  TKeySendThread* Thread = nullptr;
  platform::ManualClock* Clock = nullptr;

  bool IsActive() const override { return true; }
  bool IsHostNow() const override { return Host; }
  uint32_t OwnSlotNow() const override { return Own; }
  void Send(std::span<const uint8_t> m, bool reliable) override { Record(m, reliable, 0); }
  void SendTo(std::span<const uint8_t> m, bool reliable, uint32_t slot) override {
    Record(m, reliable, slot);
    const TSent s{{m.begin(), m.end()}, reliable, slot};
    if (Thread != nullptr && s.Kind() == nmCtrl && s.Ctrl().Op == ohTimeMeasure) {
      if (pings_++ < LosePings)
        return;
      Clock->Advance(kEchoDelayTicks);
      Thread->HandleControl(ohTimeMeasureReply, slot, Clock->Frequency(), Clock->Now(),
                            s.Ctrl().Stamp);
    }
  }
  // Waits (bounded) until `count` messages were sent.
  std::vector<TSent> WaitFor(size_t count) {
    return WaitUntil([count](const std::vector<TSent>& sent) { return sent.size() >= count; });
  }
  // Waits (bounded) until what was sent satisfies `done`.
  std::vector<TSent> WaitUntil(const std::function<bool(const std::vector<TSent>&)>& done) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, kHangGuard, [&] { return done(sent_); });
    return sent_;
  }
  // Waits (bounded) until a message for which `match` holds was sent.
  std::vector<TSent> WaitForOne(const std::function<bool(const TSent&)>& match) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, kHangGuard,
                      [&] { return std::any_of(sent_.begin(), sent_.end(), match); });
    return sent_;
  }

 private:
  void Record(std::span<const uint8_t> m, bool reliable, uint32_t slot) {
    std::lock_guard<std::mutex> guard(lock_);
    sent_.push_back({{m.begin(), m.end()}, reliable, slot});
    changed_.notify_all();
  }
  int pings_ = 0;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<TSent> sent_;
};

// A guest's key-send thread over a recording stand-in.
struct TGuestSender {
  explicit TGuestSender(uint32_t own) {
    net.Host = false;  // read by the thread only once something is handed in
    net.Own = own;
  }
  platform::ManualClock clock{kTicksPerSecond};
  TRecordingNet net;
  TKeySendThread thread{net, clock};
};

TEST(SendJobQueue, JobsGoInOrderAndOnlyTheSameJobReplacesAPendingOne) {
  TSendJobQueue q;
  q.Push({TSendJobKind::kSnapshot, 0, true, {1}});
  q.Push({TSendJobKind::kRecord, kOtherSlot, true, {2}});
  q.Push({TSendJobKind::kRecord, kMeasuredSlot, true, {3}});
  q.Push({TSendJobKind::kSnapshot, 0, true, {4}});  // a newer snapshot supersedes the older
  q.Push({TSendJobKind::kControl, ohSyncStart, false, {5}});
  q.Push({TSendJobKind::kControl, ohSnapshotReply, false, {6}});  // another op: both stay
  const std::vector<std::vector<uint8_t>> expected = {{4}, {2}, {3}, {5}, {6}};
  std::vector<std::vector<uint8_t>> got;
  while (auto job = q.Pop())
    got.push_back(job->Message);
  EXPECT_EQ(got, expected);
}

TEST(KeySendThread, CheckBytesFollowTheRule) {
  uint32_t h = 0;
  const uint8_t zeros[] = {0, 0, 0};
  EXPECT_EQ(TKeySendThread::CheckByte(zeros, h), 1);
  const uint8_t one[] = {1, 0, 0};
  EXPECT_EQ(TKeySendThread::CheckByte(one, h), 196);
  EXPECT_EQ(h, 18769u);
}

// Five pings, then the end of the series with the average; none echoed gives 999.
TEST(KeySendThread, PingSeriesWithLostEchoesAlwaysEnds) {
  for (int lost = 0; lost <= TRoundTrip::kPings; ++lost) {
    platform::ManualClock clock(kTicksPerSecond);
    TRecordingNet net;
    net.LosePings = lost;
    net.Clock = &clock;
    TKeySendThread thread(net, clock);
    net.Thread = &thread;
    thread.StartMeasure(kMeasuredSlot);
    const std::vector<TSent> sent = net.WaitFor(TRoundTrip::kPings + 1);
    ASSERT_EQ(sent.size(), static_cast<size_t>(TRoundTrip::kPings + 1)) << lost << " lost";
    for (int i = 0; i < TRoundTrip::kPings; ++i) {
      EXPECT_EQ(sent[i].Ctrl().Op, ohTimeMeasure);
      EXPECT_FALSE(sent[i].Reliable);
      EXPECT_EQ(sent[i].Slot, kMeasuredSlot);
    }
    const TSent& end = sent.back();
    EXPECT_EQ(end.Ctrl().Op, ohTimeMeasureEnd);
    EXPECT_TRUE(end.Reliable);
    const int64_t expected = lost == TRoundTrip::kPings ? TRoundTrip::kNoEchoRttMs : kEchoDelayMs;
    EXPECT_EQ(static_cast<int64_t>(end.Ctrl().Stamp), expected) << lost << " lost";
    EXPECT_EQ(thread.RttStats().Count, TRoundTrip::kPings - lost);
    // Only the measured member's op 4 ends the measurement.
    EXPECT_EQ(thread.HandleControl(ohTimeMeasureReplyEnd, kOtherSlot, 1, 0, 0),
              TCtrlOutcome::kNothing);
    EXPECT_EQ(thread.HandleControl(ohTimeMeasureReplyEnd, kMeasuredSlot, 1, 0, 0),
              TCtrlOutcome::kReplyEndTaken);
    EXPECT_EQ(thread.HandleControl(ohTimeMeasureReplyEnd, kMeasuredSlot, 1, 0, 0),
              TCtrlOutcome::kNothing);
  }
}

TEST(KeySendThread, HostIgnoresPingsAndEndsOfSeriesFromGuests) {
  platform::ManualClock clock(kTicksPerSecond);
  TRecordingNet net;
  TKeySendThread thread(net, clock);
  EXPECT_EQ(thread.HandleControl(ohTimeMeasure, kOtherSlot, 1, 0, 0), TCtrlOutcome::kNothing);
  EXPECT_EQ(thread.HandleControl(ohTimeMeasureEnd, kOtherSlot, 1, 0, 0), TCtrlOutcome::kNothing);
  EXPECT_EQ(thread.PendingJobs(), 0u);
}

// A member whose every ping was lost still answers the end of the series.
TEST(KeySendThread, MemberAnswersTheEndOfASeriesWithoutAnyPing) {
  TGuestSender guest(kMeasuredSlot);
  TRecordingNet& net = guest.net;
  TKeySendThread& thread = guest.thread;
  constexpr uint64_t kHostAverage = 42;
  EXPECT_EQ(thread.HandleControl(ohTimeMeasureEnd, 0, 1, 0, kHostAverage),
            TCtrlOutcome::kMeasureEnded);
  const std::vector<TSent> sent = net.WaitFor(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Ctrl().Op, ohTimeMeasureReplyEnd);
  EXPECT_EQ(sent[0].Ctrl().Stamp, kHostAverage);
  EXPECT_EQ(ReadHeader(sent[0].Bytes).Sender, kMeasuredSlot);
  EXPECT_TRUE(sent[0].Reliable);
  EXPECT_EQ(thread.RttStats().Avg, static_cast<int64_t>(kHostAverage));
}

// A clock whose sleeps last until the test lets them end.
class TGateClock final : public platform::Clock {
 public:
  int64_t Now() const override { return 0; }
  int64_t Frequency() const override { return kTicksPerSecond; }
  void Sleep(std::chrono::microseconds) override {
    std::unique_lock<std::mutex> guard(lock_);
    ++sleeping_;
    changed_.notify_all();
    changed_.wait_for(guard, kHangGuard, [&] { return released_ > 0; });
    --released_;
    --sleeping_;
  }
  void WaitPast(int64_t) override {}
  void Yield() override {}
  bool WaitUntilSleeping() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, kHangGuard, [&] { return sleeping_ > 0; });
  }
  void ReleaseAll(int n) {
    std::lock_guard<std::mutex> guard(lock_);
    released_ += n;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int sleeping_ = 0;
  int released_ = 0;
};

TEST(KeySendThread, NoLockIsHeldWhileTheThreadSleepsBetweenPings) {
  TGateClock clock;
  TRecordingNet net;
  TKeySendThread thread(net, clock);
  thread.StartMeasure(kMeasuredSlot);
  ASSERT_TRUE(clock.WaitUntilSleeping());
  // The thread waits after its first ping; everything that takes the lock still returns.
  const std::array<TRcvDtRec, kMembers> keys{};
  thread.SendHostKeys(keys);
  thread.SetRecordsEnabled(true);
  EXPECT_TRUE(thread.RecordsEnabled());
  EXPECT_EQ(thread.HandleControl(ohTimeMeasureReply, kMeasuredSlot, kTicksPerSecond, 0, 0),
            TCtrlOutcome::kNothing);
  EXPECT_EQ(thread.RttStats().Count, 1);
  EXPECT_EQ(net.WaitFor(1).size(), 1u);  // only the first ping so far
  clock.ReleaseAll(TRoundTrip::kPings);
  const std::vector<TSent> sent = net.WaitFor(TRoundTrip::kPings + 1);
  ASSERT_GE(sent.size(), static_cast<size_t>(TRoundTrip::kPings + 1));
  EXPECT_EQ(sent[TRoundTrip::kPings].Ctrl().Op, ohTimeMeasureEnd);
  // The record made during the series was held back; the next frame's record goes out.
  thread.SendHostKeys(keys);
  const std::vector<TSent> after = net.WaitFor(TRoundTrip::kPings + 2);
  ASSERT_EQ(after.size(), static_cast<size_t>(TRoundTrip::kPings + 2));
  EXPECT_EQ(after.back().Kind(), nmKeysToGuests);
}

// A second newcomer's measurement starts while a member's record and the rosters wait behind the
// first one's pings: the old series is given up, but both still go out, before the new series.
TEST(KeySendThread, AMeasurementDropsNoRecordOrRostersWaitingToGo) {
  TGateClock clock;
  TRecordingNet net;
  TKeySendThread thread(net, clock);
  thread.StartMeasure(kOtherSlot);
  ASSERT_TRUE(clock.WaitUntilSleeping());
  const std::vector<uint8_t> packed = {1, 2, 3};
  ASSERT_TRUE(thread.SendRecord(packed, kOtherSlot));
  ASSERT_TRUE(thread.SendTeamData(packed));
  thread.StartMeasure(kMeasuredSlot);
  clock.ReleaseAll(2 * TRoundTrip::kPings);
  const std::vector<TSent> sent = net.WaitForOne([](const TSent& s) {
    return s.Kind() == nmCtrl && s.Ctrl().Op == ohTimeMeasureEnd && s.Slot == kMeasuredSlot;
  });
  const auto first_of = [&](uint32_t kind) {
    return std::find_if(sent.begin(), sent.end(), [&](const TSent& s) { return s.Kind() == kind; });
  };
  const auto record = first_of(nmRecord);
  const auto rosters = first_of(nmTeam);
  ASSERT_NE(record, sent.end()) << "the record waiting was dropped";
  ASSERT_NE(rosters, sent.end()) << "the rosters waiting were dropped";
  EXPECT_EQ(ReadHeader(record->Bytes).Sender, kOtherSlot);
  EXPECT_TRUE(record->Reliable);
  const auto new_series = std::find_if(sent.begin(), sent.end(), [](const TSent& s) {
    return s.Kind() == nmCtrl && s.Slot == kMeasuredSlot;
  });
  EXPECT_LT(record, new_series);
  EXPECT_LT(rosters, new_series);
}

TEST(KeySendThread, FrameRecordsGoOutFastWithTheOwnSlotWhenEnabled) {
  TGuestSender guest(kOtherSlot);
  TRecordingNet& net = guest.net;
  TKeySendThread& thread = guest.thread;
  TRcvDtRec rec{};
  constexpr uint8_t kFrameByte = 7;
  rec.Frame = kFrameByte;
  thread.SendGuestKey(rec);  // records off: not sent
  thread.SetRecordsEnabled(true);
  thread.SendGuestKey(rec);
  const std::vector<TSent> sent = net.WaitFor(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Kind(), nmKeyToHost);
  EXPECT_EQ(sent[0].Bytes.size(), kKeyMsgBytes);
  EXPECT_EQ(ReadHeader(sent[0].Bytes).Sender, kOtherSlot);
  EXPECT_EQ(sent[0].Bytes[kHeaderBytes], kFrameByte);
  EXPECT_FALSE(sent[0].Reliable);
}

// An exchange stopped and started again forgets the records of the one before: the ready report
// after a resync carries the own record of the new exchange, never inputs of the old one.
TEST(KeySendThread, ARestartedExchangeCarriesNoRecordOfTheOneBefore) {
  TGuestSender guest(kOtherSlot);
  TRecordingNet& net = guest.net;
  TKeySendThread& thread = guest.thread;
  constexpr uint32_t kOldFrame = 7;
  constexpr uint8_t kOldInput = 0x5a;
  TRcvDtRec old{};
  old.Frame = kOldFrame;
  std::fill(std::begin(old.Inputs), std::end(old.Inputs), kOldInput);
  thread.StartRecords();
  thread.SendGuestKey(old);
  ASSERT_EQ(net.WaitFor(1).size(), 1u);
  thread.SetRecordsEnabled(false);  // the exchange stops
  thread.StartRecords();            // and starts again
  constexpr uint32_t kReadyFrame = 3;
  thread.SendSnapshotReply(kReadyFrame);
  const std::vector<TSent> sent = net.WaitFor(2);
  ASSERT_EQ(sent.size(), 2u);
  const TNetCtrlMsg ready = sent[1].Ctrl();
  ASSERT_EQ(ready.Op, ohSnapshotReply);
  TRcvDtRec carried{};
  std::memcpy(&carried, ready.Data, sizeof(carried));
  EXPECT_EQ(carried.Frame, kReadyFrame);
  for (const uint8_t input : carried.Inputs) {
    EXPECT_EQ(input, TInputRing::kNeutral) << "an input of the stopped exchange";
  }
  EXPECT_TRUE(thread.RecordsEnabled());
}

// The start of a running exchange for a guest that came later reaches that guest alone, over
// its connection (its ask came once, over TCP), with the exchange's input delay and seed.
TEST(KeySendThread, ALateGuestsStartGoesToItAloneReliablyWithTheDelayAndSeed) {
  platform::ManualClock clock(kTicksPerSecond);
  TRecordingNet net;
  TKeySendThread thread(net, clock);
  constexpr uint8_t kDelay = 8;
  constexpr uint32_t kSeed = 0x5eed1234;
  thread.SendSyncStartTo(kMeasuredSlot, kDelay, kSeed);
  const std::vector<TSent> sent = net.WaitFor(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Kind(), nmCtrl);
  EXPECT_EQ(sent[0].Ctrl().Op, ohSyncStart);
  EXPECT_EQ(sent[0].Ctrl().ArgByte, kDelay);
  EXPECT_EQ(sent[0].Ctrl().Arg, kSeed);
  EXPECT_EQ(sent[0].Slot, kMeasuredSlot);
  EXPECT_TRUE(sent[0].Reliable);
  EXPECT_EQ(ReadHeader(sent[0].Bytes).Sender, 0u);
}

// The three ways the host sends the start of the exchange carry one start record: to every
// member fast and to a late guest alone reliably, each with the own key record; once more to a
// guest not heard from, fast and with no key record.
TEST(KeySendThread, EveryWayOfTheSyncStartCarriesTheSameStart) {
  constexpr uint8_t kDelay = 8;
  constexpr uint32_t kSeed = 0x5eed1234;
  constexpr uint32_t kOwnFrame = 7;  // the own key record's frame, as its first byte carries it
  constexpr uint32_t kEveryMember = 0;
  struct TWay {
    const char* Name;
    void (TKeySendThread::*Send)(uint32_t, uint8_t, uint32_t);
    uint32_t Slot;
    bool Reliable;
    bool OwnRecord;
  };
  const TWay ways[] = {
      {"every member", nullptr, kEveryMember, false, true},
      {"a late guest", &TKeySendThread::SendSyncStartTo, kMeasuredSlot, true, true},
      {"again", &TKeySendThread::SendSyncStartAgainTo, kOtherSlot, false, false},
  };
  std::vector<uint8_t> first;
  for (const TWay& way : ways) {
    platform::ManualClock clock(kTicksPerSecond);
    TRecordingNet net;
    TKeySendThread thread(net, clock);
    TRcvDtRec own{};
    own.Frame = kOwnFrame;
    thread.SendGuestKey(own);  // records off: kept as the own record, not sent
    if (way.Send == nullptr) {
      thread.SendSyncStart(kDelay, kSeed);
    } else {
      (thread.*way.Send)(way.Slot, kDelay, kSeed);
    }
    const std::vector<TSent> sent = net.WaitFor(1);
    ASSERT_EQ(sent.size(), 1u) << way.Name;
    const TNetCtrlMsg msg = sent[0].Ctrl();
    EXPECT_EQ(sent[0].Slot, way.Slot) << way.Name;
    EXPECT_EQ(sent[0].Reliable, way.Reliable) << way.Name;
    EXPECT_EQ(msg.Data[0], way.OwnRecord ? kOwnFrame : 0u) << way.Name;
    // All before the key record is the same start.
    const std::vector<uint8_t> start(sent[0].Bytes.begin(),
                                     sent[0].Bytes.begin() + offsetof(TNetCtrlMsg, Data));
    if (first.empty()) {
      first = start;
      EXPECT_EQ(msg.Op, ohSyncStart);
      EXPECT_EQ(msg.ArgByte, kDelay);
      EXPECT_EQ(msg.Arg, kSeed);
      EXPECT_EQ(msg.Stamp, 0u);
      EXPECT_EQ(ReadHeader(sent[0].Bytes).Sender, 0u);
    }
    EXPECT_EQ(start, first) << way.Name;
  }
}

// One side of the frame records: a guest's own, or the host's four.
struct TRecordSide {
  const char* Name;
  bool Host;
  uint32_t KeyKind;
  uint32_t SyncKind;
};

// The scene byte of a sent sync message; 0 for any other message.
uint8_t SceneOf(const TSent& sent, uint32_t sync_kind) {
  return sent.Kind() == sync_kind ? sent.Bytes[kHeaderBytes + kSyncSceneByte] : 0;
}

// The last key record of a match goes with every menu record after it, although the first menu
// record took its place before it went out: a member still in the match may lack its inputs, and
// nothing else of the match is sent again. Once every member is past the match it goes no more.
TEST(KeySendThread, TheLastKeyRecordOfAMatchGoesWithEveryMenuRecordUntilForgotten) {
  constexpr uint32_t kLastFrame = 4271;
  constexpr uint8_t kFirstMenu = 12;
  constexpr uint8_t kNextMenu = 13;
  const TRecordSide sides[] = {
      {"guest", false, nmKeyToHost, nmSyncToHost},
      {"host", true, nmKeysToGuests, nmSyncToGuests},
  };
  for (const TRecordSide& side : sides) {
    platform::ManualClock clock(kTicksPerSecond);
    TRecordingNet net;
    net.Host = side.Host;
    net.Own = side.Host ? 0 : kOtherSlot;
    TKeySendThread thread(net, clock);
    TRcvDtRec last{};
    last.Frame = kLastFrame;
    const std::array<TRcvDtRec, kMembers> all = {last, last, last, last};
    const std::array<uint8_t, kMembers * kSyncRecordSize> area{};
    const auto menu = [&](uint8_t scene) {
      if (side.Host) {
        thread.SendHostSync(area, scene);
      } else {
        thread.SendGuestSync(std::span(area).first<kSyncRecordSize>(), scene);
      }
    };
    // Records off: the match's last record, then the first menu record, take the slot unsent.
    if (side.Host) {
      thread.SendHostKeys(all);
    } else {
      thread.SendGuestKey(last);
    }
    menu(kFirstMenu);
    thread.SetRecordsEnabled(true);
    menu(kFirstMenu);
    const std::vector<TSent> before = net.WaitFor(2);
    ASSERT_EQ(before.size(), 2u) << side.Name << ": the menu record went alone";
    EXPECT_EQ(SceneOf(before[0], side.SyncKind), kFirstMenu) << side.Name;
    ASSERT_EQ(before[1].Kind(), side.KeyKind) << side.Name;
    TRcvDtRec carried{};
    std::memcpy(&carried, before[1].Bytes.data() + kHeaderBytes, sizeof(carried));
    EXPECT_EQ(carried.Frame, kLastFrame) << side.Name;
    EXPECT_EQ(ReadHeader(before[1].Bytes).Sender, net.Own) << side.Name;

    thread.ForgetMatchRecord();
    menu(kNextMenu);
    const auto next_menus = [&](const std::vector<TSent>& sent) {
      return std::count_if(sent.begin(), sent.end(),
                           [&](const TSent& s) { return SceneOf(s, side.SyncKind) == kNextMenu; });
    };
    net.WaitUntil([&](const std::vector<TSent>& s) { return next_menus(s) >= 1; });
    menu(kNextMenu);
    const std::vector<TSent> after =
        net.WaitUntil([&](const std::vector<TSent>& s) { return next_menus(s) >= 2; });
    const auto first_next = std::find_if(after.begin(), after.end(), [&](const TSent& s) {
      return SceneOf(s, side.SyncKind) == kNextMenu;
    });
    ASSERT_NE(first_next, after.end()) << side.Name;
    for (auto it = first_next; it != after.end(); ++it) {
      EXPECT_NE(it->Kind(), side.KeyKind) << side.Name << ": a key record once it was forgotten";
    }
  }
}

TEST(KeySendThread, BulkPayloadsLargerThanOneMessageAreRefused) {
  platform::ManualClock clock(kTicksPerSecond);
  TRecordingNet net;
  TKeySendThread thread(net, clock);
  const std::array<TRcvDtRec, kMembers> keys{};
  const std::vector<uint8_t> largest(kMaxPackedSnapshot, 1);
  const std::vector<uint8_t> larger(kMaxPackedSnapshot + 1, 1);
  EXPECT_FALSE(thread.SendSnapshot(larger, keys));
  EXPECT_FALSE(thread.SendTeamData(std::vector<uint8_t>(kMaxPayload + 1, 1)));
  EXPECT_TRUE(thread.SendSnapshot(largest, keys));
  const std::vector<TSent> sent = net.WaitFor(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Bytes.size(), kMaxNetMessage);
  EXPECT_TRUE(sent[0].Reliable);
}

}  // namespace
}  // namespace qx

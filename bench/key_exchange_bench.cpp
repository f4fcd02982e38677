// The lock-step key exchange of one guest over real loopback sockets: a host
// and a guest room in this process, both sending their frame records every
// second frame of a 60 Hz schedule.
//   - KeyExchangeBytesPerGuest: bytes per second each way for one guest,
//     counted from the messages the sockets sent plus 28 bytes of UDP and
//     IPv4 headers each, beside what the message sizes promise: a 44-byte
//     record up and a 140-byte record down 30 times a second, about 2.2 and
//     5.0 KB/s.
//   - KeyRecordSendLatency: from the guest handing its key record to the
//     key-send thread until the host's receive buffer holds it.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "data/glb_record.h"
#include "online/transport/turnq_net.h"
#include "platform/clock.h"
#include "platform/net_faults.h"

namespace {

using namespace qx;

constexpr int kFramesPerSecond = 60;
constexpr int kRecordEvery = 2;  // records go out every second frame
constexpr int kUdpIpHeaderBytes = 28;
constexpr int kPacedFrames = 300;
constexpr uint32_t kGuestSlot = 1;
constexpr int kHangGuardSpins = 50'000'000;

// A host and one guest in a room on 127.0.0.1, each counting what its sockets send.
struct TRoomPair {
  TGlobalVEK HostGlb{TGlobalVEK::NoFile{}};
  TGlobalVEK GuestGlb{TGlobalVEK::NoFile{}};
  std::shared_ptr<platform::NetFaults> HostCounts =
      std::make_shared<platform::NetFaults>(platform::NetFaultConfig{});
  std::shared_ptr<platform::NetFaults> GuestCounts =
      std::make_shared<platform::NetFaults>(platform::NetFaultConfig{});
  TTurnqNet Host{HostGlb, platform::SystemClock(), {HostCounts, nullptr}};
  TTurnqNet Guest{GuestGlb, platform::SystemClock(), {GuestCounts, nullptr}};
  bool Ready = false;

  TRoomPair() {
    if (Host.MakeRoom(0, kMembers, "host") != mrMade)
      return;
    if (Guest.JoinRoom("127.0.0.1:" + std::to_string(Host.RoomPort()), 0, "guest") != jrJoined)
      return;
    for (int i = 0; i < kHangGuardSpins && Guest.OwnSlot() != static_cast<int32_t>(kGuestSlot);
         ++i) {
      Guest.PollClient();
      platform::SleepMs(1);
    }
    HostGlb.Keys.LockStepOn.store(1);
    GuestGlb.Keys.LockStepOn.store(1);
    Host.KeySend().SetRecordsEnabled(true);
    Guest.KeySend().SetRecordsEnabled(true);
    Ready = Guest.OwnSlot() == static_cast<int32_t>(kGuestSlot);
  }
  uint32_t HostFrameOfGuest() {
    std::lock_guard<std::mutex> guard(Host.RecvKeyLock());
    return HostGlb.Keys.RcvDtAll[kGuestSlot].Frame;
  }
};

TRcvDtRec KeyRecord(uint32_t frame) {
  TRcvDtRec rec{};
  rec.Frame = frame;
  return rec;
}

void KeyExchangeBytesPerGuest(benchmark::State& state) {
  TRoomPair room;
  if (!room.Ready) {
    state.SkipWithError("the room did not form");
    return;
  }
  platform::Clock& clock = platform::SystemClock();
  const int64_t frame_ticks = clock.Frequency() / kFramesPerSecond;
  int64_t next = clock.Now();
  uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    if (frame % kRecordEvery == 0) {
      room.Guest.KeySend().SendGuestKey(KeyRecord(frame));
      std::array<TRcvDtRec, kMembers> keys{};
      keys[0] = KeyRecord(frame);
      room.Host.KeySend().SendHostKeys(keys);
    }
    next += frame_ticks;
    clock.WaitPast(next);
  }
  const double seconds = static_cast<double>(frame) / kFramesPerSecond;
  const double up =
      room.GuestCounts->CountsFor(nmKeyToHost).sent * (kKeyMsgBytes + kUdpIpHeaderBytes) / seconds;
  const double down = room.HostCounts->CountsFor(nmKeysToGuests).sent *
                      (kKeysMsgBytes + kUdpIpHeaderBytes) / seconds;
  constexpr double kRecordsPerSecond = static_cast<double>(kFramesPerSecond) / kRecordEvery;
  state.counters["up_Bps"] = up;
  state.counters["down_Bps"] = down;
  state.counters["expected_up_Bps"] = kRecordsPerSecond * (kKeyMsgBytes + kUdpIpHeaderBytes);
  state.counters["expected_down_Bps"] = kRecordsPerSecond * (kKeysMsgBytes + kUdpIpHeaderBytes);
}
BENCHMARK(KeyExchangeBytesPerGuest)->Iterations(kPacedFrames)->Unit(benchmark::kMillisecond);

void KeyRecordSendLatency(benchmark::State& state) {
  TRoomPair room;
  if (!room.Ready) {
    state.SkipWithError("the room did not form");
    return;
  }
  uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    room.Guest.KeySend().SendGuestKey(KeyRecord(frame));
    int spins = 0;
    // Yields between looks, so the look does not keep the network thread from the receive lock.
    while (room.HostFrameOfGuest() != frame && ++spins < kHangGuardSpins)
      std::this_thread::yield();
    if (spins >= kHangGuardSpins) {
      state.SkipWithError("a key record never arrived");
      return;
    }
  }
}
BENCHMARK(KeyRecordSendLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

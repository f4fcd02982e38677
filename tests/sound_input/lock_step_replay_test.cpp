// Lock-step replay: a member's own pad records its device input and shows it
// input-delay frames late; a remote replica replays the record; both yield the
// same key words, and the local pads fed from them agree on every peer.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <vector>

#include "sound_input/di_vek.h"
#include "sound_input/headless_input_device.h"

namespace qx {
namespace {

constexpr TKeyWord R = kKeyRight, U = kKeyUp;
constexpr TKeyWord B1 = 0x0001, B2 = 0x0002, B4 = 0x0008, B5 = 0x0010;

// The words member 0 plays, one per frame from frame 1 (right taps, jumps, button 5).
std::vector<TKeyWord> Script() {
  std::vector<TKeyWord> words;
  const TKeyWord pattern[] = {0, R, R, 0, R, R, R | B1, R | B1 | B2, B5, 0, B4, 0, U, U | R, R, 0};
  for (int rep = 0; rep < 6; ++rep) {
    for (const TKeyWord w : pattern) {
      words.push_back(w);
    }
  }
  return words;
}

// The lock-step pad of the member who plays on this machine: reads its own device into the
// record (the hub's configuration for the own slot).
TDIVEK MakeOwnLockStepPad(TInputDevice& device, int delay) {
  TDIVEK pad(device, 0, true);
  pad.SetRemote(false);
  pad.SetDeviceIndex(kDeviceKeyboard);
  pad.ClearHistory();
  pad.SetInputDelay(delay);
  return pad;
}

TDIVEK MakeReplicaPad(TInputDevice& device, int delay) {
  TDIVEK pad(device, 0, true);
  pad.ClearHistory();
  pad.SetInputDelay(delay);
  return pad;
}

TEST(LockStepReplay, OwnPadAndRemoteReplicaYieldTheSameWords) {
  constexpr int kDelay = 8;
  THeadlessInputDevice peer_a;  // plays member 0 on the keyboard
  THeadlessInputDevice peer_b;  // has one joystick, which its local pad 0 would use
  peer_b.SetJoystickCount(1);

  TDIVEK own = MakeOwnLockStepPad(peer_a, kDelay);
  TDIVEK replica = MakeReplicaPad(peer_b, kDelay);
  // Each peer's local pad for member 0, fed from the lock-step pad as the hub does.
  TDIVEK local_a(peer_a, 0, false);
  TDIVEK local_b(peer_b, 0, false);
  ASSERT_EQ(local_a.DeviceIndex(), kDeviceKeyboard);
  ASSERT_EQ(local_b.DeviceIndex(), kDeviceFirstJoystick);

  const std::vector<TKeyWord> script = Script();
  std::vector<TKeyWord> shown;
  TRcvDtRec in_flight{};
  bool have_record = false;
  for (uint32_t f = 1; f <= script.size(); ++f) {
    peer_a.SetWord(kDeviceKeyboard, script[f - 1]);
    // The record travels every second frame and arrives one frame later.
    if (have_record) {
      ASSERT_TRUE(replica.SetRecvKeys(in_flight));
      have_record = false;
    }
    own.Update(f);
    replica.Update(f);
    if (f % 2 == 0) {
      in_flight = own.OwnRecord();
      have_record = true;
    }
    local_a.TakeLockStepWords(own);
    local_b.TakeLockStepWords(replica);

    SCOPED_TRACE(testing::Message() << "frame " << f);
    EXPECT_EQ(replica.NewWord(), own.NewWord());
    EXPECT_EQ(replica.PreviousWord(), own.PreviousWord());
    EXPECT_EQ(local_b.CurrentWord(), local_a.CurrentWord());
    EXPECT_EQ(local_b.PressedWord(), local_a.PressedWord());
    EXPECT_EQ(local_b.CommandCode(), local_a.CommandCode());
    EXPECT_EQ(local_b.ComboPressed(), local_a.ComboPressed());
    shown.push_back(local_a.CurrentWord());
  }

  // Frame f shows the input of frame f - delay, without buttons 5 to 8.
  int jumps = 0, dashes = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const TKeyWord expected = i >= kDelay ? (script[i - kDelay] & 0xF00F) : 0;
    EXPECT_EQ(shown[i], expected) << "frame " << i + 1;
  }
  // Replay the whole script once more to count what the peers saw.
  TDIVEK check(peer_a, 0, false);
  for (const TKeyWord w : shown) {
    check.HandIn(w);
    jumps += check.ComboPressed();
    dashes += check.CommandCode() == 4;
  }
  EXPECT_GT(jumps, 0);   // the button-4 and button-1+2 jumps came through
  EXPECT_GT(dashes, 0);  // and the right double taps
}

// After a snapshot, the host and a guest go on from the host's copy of the guest's record,
// renumbered to the snapshot's frame. Before it the guest had played ahead of that copy and its
// peer had replayed other words (the divergence the snapshot repairs): from the first frame
// after it, both peers' pads show the same words, edges, double taps and jumps.
TEST(LockStepReplay, AfterASnapshotBothPeersRebuildThePadFromTheRecordAlone) {
  constexpr int kDelay = 8;
  constexpr uint32_t kCopyAt = 40;   // the host's newest record of the guest
  constexpr uint32_t kGuestAt = 43;  // where the guest had played to
  constexpr uint32_t kSnapshotFrame = 1040;
  THeadlessInputDevice guest_device;
  THeadlessInputDevice host_device;
  TDIVEK own = MakeOwnLockStepPad(guest_device, kDelay);
  TDIVEK replica = MakeReplicaPad(host_device, kDelay);
  TDIVEK local_guest(guest_device, 0, false);
  TDIVEK local_host(host_device, 0, false);
  const std::vector<TKeyWord> script = Script();
  TRcvDtRec copy{};
  for (uint32_t f = 1; f <= kGuestAt; ++f) {
    guest_device.SetWord(kDeviceKeyboard, script[f - 1]);
    own.Update(f);
    local_guest.TakeLockStepWords(own);
    if (f == kCopyAt) {
      copy = own.OwnRecord();
    }
    local_host.HandIn(f % 3 == 0 ? R : 0);  // the host's diverged view of the guest
  }
  copy.Frame = kSnapshotFrame;
  ASSERT_TRUE(own.SetRecvKeys(copy));
  ASSERT_TRUE(replica.SetRecvKeys(copy));
  for (uint32_t f = kSnapshotFrame + 1; f <= kSnapshotFrame + 40; ++f) {
    guest_device.SetWord(kDeviceKeyboard, script[f - kSnapshotFrame + kCopyAt - 1]);
    own.Update(f);
    replica.Update(f);
    if (f == kSnapshotFrame + 1) {
      local_guest.RebuildLockStepHistory(own);
      local_host.RebuildLockStepHistory(replica);
    }
    local_guest.TakeLockStepWords(own);
    local_host.TakeLockStepWords(replica);
    replica.SetRecvKeys(own.OwnRecord());  // from here on every record arrives in time

    SCOPED_TRACE(testing::Message() << "frame " << f);
    EXPECT_EQ(local_host.CurrentWord(), local_guest.CurrentWord());
    EXPECT_EQ(local_host.PressedWord(), local_guest.PressedWord());
    EXPECT_EQ(local_host.CommandCode(), local_guest.CommandCode());
    EXPECT_EQ(local_host.ComboPressed(), local_guest.ComboPressed());
    for (int ago = 1; ago < 20; ++ago) {
      EXPECT_EQ(local_host.History().Ago(ago), local_guest.History().Ago(ago)) << ago;
    }
  }
}

TEST(LockStepReplay, PressShowsInputDelayFramesLate) {
  THeadlessInputDevice device;
  TDIVEK own = MakeOwnLockStepPad(device, 8);
  TDIVEK local(device, 0, false);
  for (uint32_t f = 100; f < 120; ++f) {
    device.SetWord(kDeviceKeyboard, f >= 105 ? (B1 | B5) : 0);
    own.Update(f);
    local.TakeLockStepWords(own);
    EXPECT_EQ(local.ButtonPressed(0), f == 113) << "frame " << f;
    EXPECT_FALSE(local.ButtonDown(4)) << "button 5 never travels";
  }
  EXPECT_EQ(uint32_t{own.OwnRecord().Frame}, 119u);
  EXPECT_EQ(own.OwnRecord().Inputs[0], PackKey(B1));
  EXPECT_EQ(own.OwnRecord().Inputs[14], PackKey(B1));
}

// A host waiting for its members at the start of a match steps its first frame again and
// again: the record keeps one input for that frame, the newest, and nothing older moves.
TEST(LockStepReplay, AFrameSteppedAgainTakesItsInputAnewInPlace) {
  THeadlessInputDevice device;
  TDIVEK own = MakeOwnLockStepPad(device, 8);
  for (const TKeyWord w : {R, U, B1}) {
    device.SetWord(kDeviceKeyboard, w);
    own.Update(1);
  }
  EXPECT_EQ(own.OwnRecord().Inputs[0], PackKey(B1));
  for (int k = 1; k < kRcvInputCount; ++k) {
    EXPECT_EQ(own.OwnRecord().Inputs[k], 0) << "input " << k;
  }
  device.SetWord(kDeviceKeyboard, R);
  own.Update(2);
  EXPECT_EQ(own.OwnRecord().Inputs[0], PackKey(R));
  EXPECT_EQ(own.OwnRecord().Inputs[1], PackKey(B1));
  EXPECT_EQ(own.OwnRecord().Inputs[2], 0);
}

// A record carrying input k+1 (buttons only) at byte 13+k, newest frame R.
TRcvDtRec Numbered(uint32_t frame) {
  TRcvDtRec rec{};
  rec.Frame = frame;
  for (int k = 0; k < kRcvInputCount; ++k) {
    rec.Inputs[k] = static_cast<uint8_t>(k + 1);
  }
  return rec;
}

struct ReplayCase {
  const char* name;
  uint32_t recordFrame;
  uint32_t frame;
  bool replays;       // false: the last word repeats
  TKeyWord now;       // new word when replayed
  TKeyWord previous;  // previous word when replayed
};
void PrintTo(const ReplayCase& c, std::ostream* os) {
  *os << c.name;
}

class RemoteReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(RemoteReplay, PicksTheInputOfFrameMinusDelay) {
  const ReplayCase& c = GetParam();
  THeadlessInputDevice device;
  TDIVEK pad = MakeReplicaPad(device, 8);
  // A first frame in step, so the pad holds a known word (input 8 of frame 1000 - 8).
  ASSERT_TRUE(pad.SetRecvKeys(Numbered(1000)));
  pad.Update(1000);
  ASSERT_EQ(pad.NewWord(), 9);

  ASSERT_TRUE(pad.SetRecvKeys(Numbered(c.recordFrame)));
  pad.Update(c.frame);
  if (c.replays) {
    EXPECT_EQ(pad.NewWord(), c.now);
    EXPECT_EQ(pad.PreviousWord(), c.previous);
  } else {
    EXPECT_EQ(pad.NewWord(), 9);
    EXPECT_EQ(pad.PreviousWord(), 9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pad, RemoteReplay,
    ::testing::Values(ReplayCase{"in_step", 2000, 2000, true, 9, 10},
                      ReplayCase{"record_just_in_time", 2000, 2008, true, 1, 2},
                      ReplayCase{"record_too_old", 2000, 2009, false, 0, 0},
                      ReplayCase{"record_ahead", 2003, 2000, true, 12, 13},
                      ReplayCase{"oldest_carried_input", 2006, 2000, true, 15, 0},
                      ReplayCase{"record_too_far_ahead", 2007, 2000, false, 0, 0},
                      ReplayCase{"frame_counter_wrapped_behind", 0xFFFFFFF0u, 5, false, 0, 0},
                      ReplayCase{"record_wrapped_far_ahead", 3, 0xFFFFFFFFu, false, 0, 0},
                      ReplayCase{"record_far_ahead_in_u32", 0xFFFFFFFFu, 3, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockStepReplay, RefusedRecordLeavesReplayUnchanged) {
  THeadlessInputDevice device;
  TDIVEK clean = MakeReplicaPad(device, 2);
  TDIVEK offered = MakeReplicaPad(device, 2);
  TRcvDtRec bad = Numbered(60);
  bad.Inputs[3] = 0xC1;  // left and right at once
  for (uint32_t f = 50; f < 70; ++f) {
    const TRcvDtRec good = Numbered(f);
    if (f < 60) {
      ASSERT_TRUE(clean.SetRecvKeys(good));
      ASSERT_TRUE(offered.SetRecvKeys(good));
    } else {
      EXPECT_FALSE(offered.SetRecvKeys(bad));
    }
    clean.Update(f);
    offered.Update(f);
    EXPECT_EQ(offered.NewWord(), clean.NewWord());
    EXPECT_EQ(offered.PreviousWord(), clean.PreviousWord());
  }
  EXPECT_EQ(uint32_t{offered.OwnRecord().Frame}, 59u);
}

TEST(LockStepReplay, OwnRecordSettersKeepTheRecordValid) {
  THeadlessInputDevice device;
  TDIVEK pad = MakeReplicaPad(device, 14);
  EXPECT_EQ(pad.InputDelay(), 14);
  for (const int delay : {15, -1, 255}) {
    EXPECT_FALSE(pad.SetInputDelay(delay)) << delay;
  }
  EXPECT_EQ(pad.InputDelay(), 14);

  EXPECT_TRUE(pad.SetHash(251));
  EXPECT_FALSE(pad.SetHash(253));
  EXPECT_EQ(pad.OwnRecord().Hash, 251);
  EXPECT_TRUE(pad.SetHash(kRcvHashResync));
  pad.SetLagWord(3, -7);
  pad.SetLagWord(4, 99);  // no such member: ignored
  EXPECT_EQ(int16_t{pad.OwnRecord().Lag[3]}, -7);

  // What the own pad publishes is always a record its peers take.
  TDIVEK peer = MakeReplicaPad(device, 14);
  EXPECT_TRUE(CheckRcvDtRec(pad.OwnRecord()).ok());
  EXPECT_TRUE(peer.SetRecvKeys(pad.OwnRecord()));
}

}  // namespace
}  // namespace qx

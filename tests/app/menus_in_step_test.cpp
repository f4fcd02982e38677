// Two members of a room walk the team select and the position select side by side, the
// host in slot 0 and a guest in slot 1, each with its own random state, the same key words
// every frame (as the lock-step exchange hands them) and the sync records crossing after each
// frame. Whatever each member shows meanwhile, both must reach the kick-off with the same
// random state, teams, court and orders: a difference there would have the match
// resynchronised at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/net/session_event.h"
#include "app/scene/menu_sync.h"
#include "app/scenes/pos_select/pos_select_scene.h"
#include "app/scenes/team_select/team_select_scene.h"
#include "data/random.h"
#include "support/menu_peer_rig.h"

namespace qx {
namespace {

using test::TMenuRig;

constexpr uint32_t kSessionSeed = 90210;  // the seed the sync start gave every member
constexpr int32_t kMaxFrames = 2000;
constexpr std::array<bool, 4> kTwoMembers = {true, true, false, false};
constexpr TKeyWord kConfirm = ButtonBit(0);
constexpr TKeyWord kPlaceAll = ButtonBit(2);

// One member: its rig, its random state while the other member runs, its current scene.
struct TMember {
  explicit TMember(int32_t own) : Rig(1, mcBothHuman) { test::SeatInRoom(Rig, own, kTwoMembers); }
  template <class Scene>
  void Make() {
    RandSeed = Seed;
    scene = std::make_unique<Scene>(Rig.Links(), Rig.Services());
    Seed = RandSeed;
  }
  void Frame(TKeyWord member0, TKeyWord member1) {
    RandSeed = Seed;
    Rig.Frame(*scene, member0, member1);
    Seed = RandSeed;
  }
  bool Leaving() const { return scene->GetNextSceneNo() != scene->GetSceneNo(); }

  TMenuRig Rig;
  uint32_t Seed = kSessionSeed;
  std::unique_ptr<TGenScene> scene;
};

// After a frame on both: the host's whole block to the guest, the guest's first record to the
// host. A host that left sends the records of the scene it went to.
void CrossRecords(TMember& host, TMember& guest, TSceneNo scene) {
  for (int32_t i = 0; i < kMembers; ++i) {
    const TSyncRecord from = OwnSyncRecord(host.Rig.Glb, scene, i);
    const TSyncRecord to = ReceivedSyncRecord(guest.Rig.Glb, scene, i);
    std::copy(from.begin(), from.end(), to.begin());
    if (host.Leaving()) {
      to[kSyncSceneByte] = host.scene->GetNextSceneNo();
    }
  }
  const TSyncRecord from = OwnSyncRecord(guest.Rig.Glb, scene, 0);
  const TSyncRecord to = ReceivedSyncRecord(host.Rig.Glb, scene, 1);
  std::copy(from.begin(), from.end(), to.begin());
}

// The key words of both members, one frame each, with a free frame after each press.
struct TScript {
  std::vector<std::pair<TKeyWord, TKeyWord>> Frames;
  void Press(TKeyWord member0, TKeyWord member1) {
    Frames.emplace_back(member0, member1);
    Frames.emplace_back(0, 0);
  }
  std::pair<TKeyWord, TKeyWord> At(size_t frame) const {
    return frame < Frames.size() ? Frames[frame] : std::pair<TKeyWord, TKeyWord>{0, 0};
  }
};

// Runs both members until each asks for the next scene; a load-end request of either is
// served on both (its notice reaches the other member at once).
bool RunScene(TMember& host, TMember& guest, TSceneNo scene, const TScript& script) {
  for (size_t frame = 0; frame < static_cast<size_t>(kMaxFrames); ++frame) {
    if (host.Leaving() && guest.Leaving()) {
      return true;
    }
    const auto [k0, k1] = script.At(frame);
    for (TMember* m : {&host, &guest}) {
      if (!m->Leaving()) {
        m->Frame(k0, k1);
      }
    }
    CrossRecords(host, guest, scene);
    for (TMember* m : {&host, &guest}) {
      if (TakeSessionEvent(m->Rig.Glb.Net.RsvEv) == TReservedEvent::kLoadEnd) {
        host.Rig.Glb.Net.NetEvents.SyncStarted = 1;
        guest.Rig.Glb.Net.NetEvents.SyncStarted = 1;
      }
    }
  }
  return false;
}

TEST(MenusInStep, HostAndGuestReachTheKickOffWithTheSameState) {
  TMember host(0);
  TMember guest(1);
  for (TMember* m : {&host, &guest}) {
    m->Make<TQXTSLScene>();
  }
  TScript teams;
  teams.Press(kKeyRight, kKeyLeft);
  teams.Press(kKeyRight, kKeyLeft);
  teams.Press(kConfirm, 0);
  teams.Press(0, kConfirm);
  ASSERT_TRUE(RunScene(host, guest, scTeamSelect, teams));
  ASSERT_EQ(host.scene->GetNextSceneNo(), scVersus);
  ASSERT_EQ(guest.scene->GetNextSceneNo(), scVersus);

  for (TMember* m : {&host, &guest}) {
    m->Make<TQXPSLScene>();
  }
  TScript positions;
  positions.Press(kPlaceAll, kPlaceAll);
  positions.Press(kPlaceAll, kPlaceAll);
  ASSERT_TRUE(RunScene(host, guest, scPosSelect, positions));
  ASSERT_EQ(host.scene->GetNextSceneNo(), scMatch);
  ASSERT_EQ(guest.scene->GetNextSceneNo(), scMatch);

  EXPECT_EQ(host.Seed, guest.Seed) << "the random state at kick-off";
  const TQXSceneSettings& h = host.Rig.F.Scene.Settings;
  const TQXSceneSettings& g = guest.Rig.F.Scene.Settings;
  EXPECT_EQ(h.Court, g.Court);
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(h.Team[side], g.Team[side]) << side;
    EXPECT_EQ(h.Formation[side], g.Formation[side]) << side;
    for (int32_t i = 0; i < kRosterMembers; ++i) {
      EXPECT_EQ(h.MemberOfSlot[side][i], g.MemberOfSlot[side][i]) << side << " " << i;
    }
  }
}

}  // namespace
}  // namespace qx

// The menu scenes in a room, fed whatever a peer sends: the seat of the own
// member, and the ranges every value the scenes keep must stay in, named by
// the first one broken. Shared by the random-record tests and the fuzz target.
#pragma once

#include <array>
#include <cstdint>

#include "app/scene/menu_sync.h"
#include "app/scenes/mode_select/mode_select_scene.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/scene_data.h"
#include "menu_rig.h"

namespace qx::test {

inline constexpr int32_t kRigTeams = kRosterTeams;
inline constexpr int32_t kRigLastFormation = 3;
inline constexpr int32_t kRigMembers = kRosterMembers;
inline constexpr int32_t kRigLastMember = kRigMembers - 1;
inline constexpr int32_t kRigLastModeItem = 2;
inline constexpr uint8_t kRigLastSideByte = 3;
inline constexpr uint8_t kRigLastMode = 3;  // the one-team mode

// Opens a room with the lock-step exchange running, the rig's member sitting in slot Own
// (slot 0 hosts); members 0 and 1 play sides 0 and 1, member 2 watches.
inline void SeatInRoom(TMenuRig& Rig, int32_t Own, const std::array<bool, 4>& Members) {
  Rig.Net.Active = true;
  Rig.Net.Own = Own;
  Rig.Net.Host = Own == 0;
  Rig.Net.Members = Members;
  Rig.Glb.Keys.LockStepOn = 1;
  Rig.Glb.Keys.InExchange.Start([&](int32_t m) { return Members[static_cast<size_t>(m)]; });
  Rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 0] = 1;
  Rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 1] = 2;
  Rig.Glb.Room.SceneSync[TGlobalVEK::kSideBytesAt + 2] = 0;
  Rig.Glb.BuildSlotMaps();
}

// The position select's state of one side: "" when in range, else what is out of it.
inline const char* BrokenPslSide(const TPslSideState& P) {
  if (P.Formation > kRigLastFormation) {
    return "position formation";
  }
  if (P.CursorRow < 0 || P.CursorRow > kRigLastMember) {
    return "position cursor";
  }
  if (P.PlacedCount < 0 || P.PlacedCount > kRigMembers) {
    return "position placed count";
  }
  for (int32_t i = 0; i < kRigMembers; ++i) {
    const int32_t m = P.MemberOfSlot[i];
    if (m < -1 || m > kRigLastMember) {
      return "position slot member";
    }
    if (m >= 0 && P.SlotOfMember[m] != i) {
      return "position slot maps disagree";
    }
  }
  return "";
}

// Every value the scene Scene keeps through the menu-sync area and the match settings (teams,
// formations, the order of each side, the mode and control, the options):
// "" when all are in range, else the first one out of it.
inline const char* BrokenMenuRange(TMenuRig& Rig, TSceneNo Scene) {
  if (Rig.F.Scene.Settings.Mode > kRigLastMode || Rig.F.Scene.Settings.Control > mcBothCpu) {
    return "settings mode";
  }
  for (int32_t side = 0; side < 2; ++side) {
    if (Rig.F.Scene.Settings.Team[side] >= kRigTeams) {
      return "settings team";
    }
    if (Rig.F.Scene.Settings.Formation[side] > kRigLastFormation) {
      return "settings formation";
    }
    for (int32_t i = 0; i < kRigMembers; ++i) {
      const int32_t slot = Rig.F.Scene.Settings.SlotOfMember[side][i];
      const int32_t member = Rig.F.Scene.Settings.MemberOfSlot[side][i];
      if (slot < -1 || slot > kRigLastMember || member < -1 || member > kRigLastMember) {
        return "settings order";
      }
    }
    if (Scene == scTeamSelect && LoadTslSide(Rig.Glb, side).Team >= kRigTeams) {
      return "team cursor";
    }
    if (Scene == scPosSelect) {
      if (const char* broken = BrokenPslSide(LoadPslSide(Rig.Glb, side)); *broken != '\0') {
        return broken;
      }
    }
  }
  TQXOptionRec opt = Rig.F.Scene.Opt();
  return ClampOptionRec(opt) == 0 ? "" : "option value";
}

// The mode select's cursor, side bytes and own ready byte.
inline const char* BrokenModeRange(const TQXMSLScene& Scene, TGlobalVEK& Glb) {
  if (Scene.ModeCursor() < 0 || Scene.ModeCursor() > kRigLastModeItem) {
    return "mode cursor";
  }
  for (int32_t m = 0; m < kMembers; ++m) {
    if (Scene.SideByte(m) > kRigLastSideByte) {
      return "mode side byte";
    }
  }
  return OwnSyncRecord(Glb, scModeSelect, 0)[kSyncReady] <= 1 ? "" : "mode ready byte";
}

}  // namespace qx::test

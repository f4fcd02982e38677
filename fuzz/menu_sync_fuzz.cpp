// Any bytes as the menu-sync records the other members of a room send. The
// first three bytes choose the menu scene, the own member's slot (0 hosts, the
// others are guests), who else is in the room and which of them the host has
// not started yet; then each frame takes one
// packed key word for both pads and the four records received since the last
// frame. After every frame each value the scene keeps must be in its range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/scenes/mode_select/mode_select_scene.h"
#include "app/scenes/options/option_scene.h"
#include "app/scenes/pos_select/pos_select_scene.h"
#include "app/scenes/team_select/team_select_scene.h"
#include "app/scenes/title/title_scene.h"
#include "app/scenes/versus/versus_scene.h"
#include "fuzz_support.h"
#include "support/menu_peer_rig.h"

namespace {

using qx::test::TMenuRig;

constexpr std::size_t kHeadBytes = 3;
constexpr std::size_t kFrameBytes = 1 + qx::kMembers * qx::kSyncRecordSize;

struct TChoice {
  qx::TSceneNo Scene;
  bool Mode;  // the mode select, whose own ranges are checked too
};
constexpr std::array<TChoice, 6> kScenes{{{qx::scTitle, false},
                                          {qx::scModeSelect, true},
                                          {qx::scTeamSelect, false},
                                          {qx::scVersus, false},
                                          {qx::scPosSelect, false},
                                          {qx::scOption, false}}};

std::unique_ptr<qx::TGenScene> MakeScene(qx::TSceneNo No, TMenuRig& Rig) {
  switch (No) {
    case qx::scTitle:
      return std::make_unique<qx::TQXOPScene>(Rig.Links(), Rig.Services(), nullptr);
    case qx::scModeSelect:
      return std::make_unique<qx::TQXMSLScene>(Rig.Links(), Rig.Services(), nullptr, &Rig.Net);
    case qx::scTeamSelect:
      return std::make_unique<qx::TQXTSLScene>(Rig.Links(), Rig.Services());
    case qx::scVersus:
      return std::make_unique<qx::TQXVSScene>(Rig.Links(), Rig.Services());
    case qx::scPosSelect:
      return std::make_unique<qx::TQXPSLScene>(Rig.Links(), Rig.Services());
    default:
      return std::make_unique<qx::TQXOptionScene>(Rig.Links(), Rig.Services());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeadBytes) {
    return 0;
  }
  const TChoice choice = kScenes[data[0] % kScenes.size()];
  const int32_t own = data[1] % qx::kMembers;
  std::array<bool, 4> members{};
  for (int32_t m = 0; m < qx::kMembers; ++m) {
    members[m] = m == own || m == 0 || (data[2] >> m & 1) != 0;
  }
  TMenuRig rig(1, qx::mcBothHuman);
  qx::test::SeatInRoom(rig, own, members);
  // The high bits: the guests that came into the room while the exchange ran and are not
  // started yet (the host and the own member always are).
  rig.Glb.Keys.InExchange.Start([&](int32_t m) {
    return members[m] && (m == own || m == 0 || (data[2] >> (qx::kMembers + m) & 1) == 0);
  });
  rig.Glb.Net.ConnectionChoice = qx::ckLobby;
  std::unique_ptr<qx::TGenScene> scene = MakeScene(choice.Scene, rig);
  scene->Enter();
  for (std::size_t at = kHeadBytes; at + kFrameBytes <= size; at += kFrameBytes) {
    if (scene->GetNextSceneNo() != choice.Scene) {
      scene->Enter();  // back again, so every frame runs the scene
    }
    for (int32_t m = 0; m < qx::kMembers; ++m) {
      const qx::TSyncRecord rec = qx::ReceivedSyncRecord(rig.Glb, choice.Scene, m);
      std::memcpy(rec.data(), data + at + 1 + m * qx::kSyncRecordSize, rec.size());
    }
    const qx::TKeyWord key = qx::UnpackKey(data[at]);
    rig.Frame(*scene, key, key);
    const char* broken = qx::test::BrokenMenuRange(rig, choice.Scene);
    qx::fuzz::Require(*broken == '\0', broken);
    if (choice.Mode) {
      broken = qx::test::BrokenModeRange(static_cast<qx::TQXMSLScene&>(*scene), rig.Glb);
      qx::fuzz::Require(*broken == '\0', broken);
    }
  }
  return 0;
}

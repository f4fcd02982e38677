#include "app/scene/menu_sync.h"

#include <cstring>

#include "app/net/room_net.h"
#include "data/glb_record.h"

namespace qx {

namespace {

constexpr int32_t kPslStatesAt = 2 * sizeof(TTslSideState);  // after the team select's states
static_assert(kPslStatesAt + 2 * sizeof(TPslSideState) <= TGlobalVEK::kSideBytesAt - 2);

// Where each scene's block of records starts (a block: 4 records sent, 4 received).
int32_t BlockStart(TSceneNo scene) {
  switch (scene) {
    case scModeSelect:
      return 284;
    case scVersus:
      return 476;
    case scOption:
      return 668;
    case scTeamSelect:
      return 860;
    case scPosSelect:
      return 1052;
    default:
      return -1;
  }
}

size_t RecordAt(TSceneNo scene, int32_t index, bool received) {
  const int32_t start = BlockStart(scene);
  const int32_t i = (index >= 0 && index < kMembers) ? index : 0;
  // A scene without a block uses the mode select's; callers only pass menu scenes.
  const int32_t base = start >= 0 ? start : BlockStart(scModeSelect);
  return static_cast<size_t>(base) + (received ? kMembers * kSyncRecordSize : 0) +
         static_cast<size_t>(i) * kSyncRecordSize;
}

template <typename T>
T LoadAt(const TGlobalVEK& glb, size_t at) {
  T t;
  std::memcpy(&t, glb.Room.SceneSync.data() + at, sizeof(T));
  return t;
}

template <typename T>
void StoreAt(TGlobalVEK& glb, size_t at, const T& t) {
  std::memcpy(glb.Room.SceneSync.data() + at, &t, sizeof(T));
}

size_t SideIndex(int32_t side) {
  return side == 1 ? 1 : 0;
}

}  // namespace

TTslSideState LoadTslSide(const TGlobalVEK& glb, int32_t side) {
  return LoadAt<TTslSideState>(glb, SideIndex(side) * sizeof(TTslSideState));
}

void StoreTslSide(TGlobalVEK& glb, int32_t side, const TTslSideState& state) {
  StoreAt(glb, SideIndex(side) * sizeof(TTslSideState), state);
}

TPslSideState LoadPslSide(const TGlobalVEK& glb, int32_t side) {
  return LoadAt<TPslSideState>(glb, kPslStatesAt + SideIndex(side) * sizeof(TPslSideState));
}

void StorePslSide(TGlobalVEK& glb, int32_t side, const TPslSideState& state) {
  StoreAt(glb, kPslStatesAt + SideIndex(side) * sizeof(TPslSideState), state);
}

uint8_t PslFormation(const TGlobalVEK& glb, int32_t side) {
  constexpr uint8_t kLastFormation = 3;
  const uint8_t f = LoadPslSide(glb, side).Formation;
  return f <= kLastFormation ? f : 1;
}

bool TMenuRoom::InRoom() const {
  return net_ != nullptr && net_->IsActive();
}

bool TMenuRoom::Online() const {
  return InRoom() && glb_ != nullptr && glb_->Keys.LockStepOn.load() != 0;
}

int32_t TMenuRoom::OwnSlot() const {
  if (!InRoom()) {
    return 0;
  }
  const int32_t own = net_->OwnSlot();
  return own >= 0 && own < kMembers ? own : 0;
}

int32_t TMenuRoom::OwnSide() const {
  if (!InRoom() || glb_ == nullptr) {
    return 0;
  }
  // Player slots alternate between the sides (0, 2, 4, 6 and 1, 3, 5, 7); no slot: watching.
  const uint32_t slot = glb_->LocalPlayerSlot();
  return slot < kPlayerSlots - 1 ? static_cast<int32_t>(slot % 2) : -1;
}

bool TMenuRoom::IsMember(int32_t m) const {
  if (m < 0 || m >= kMembers) {
    return false;
  }
  if (!InRoom()) {
    return m == 0;
  }
  // The room's own view of who is in it; a network view that cannot tell counts everyone.
  const auto* room = dynamic_cast<const TRoomNet*>(net_);
  const bool in_room = room == nullptr || room->IsMember(m);
  // A player who came into the room while the exchange runs takes part in none of its menus
  // until the host starts it from the mode select: waited for here, it would hold the room.
  return in_room && (!Online() || glb_->Keys.InExchange.Has(m));
}

int32_t TMenuRoom::MemberCount() const {
  int32_t n = 0;
  for (int32_t m = 0; m < kMembers; ++m) {
    n += IsMember(m) ? 1 : 0;
  }
  return n;
}

TSyncRecord OwnSyncRecord(TGlobalVEK& glb, TSceneNo scene, int32_t i) {
  return TSyncRecord(glb.Room.SceneSync.data() + RecordAt(scene, i, false), kSyncRecordSize);
}

TConstSyncRecord ReceivedSyncRecord(const TGlobalVEK& glb, TSceneNo scene, int32_t i) {
  return TConstSyncRecord(glb.Room.SceneSync.data() + RecordAt(scene, i, true), kSyncRecordSize);
}

TSyncRecord ReceivedSyncRecord(TGlobalVEK& glb, TSceneNo scene, int32_t i) {
  return TSyncRecord(glb.Room.SceneSync.data() + RecordAt(scene, i, true), kSyncRecordSize);
}

}  // namespace qx

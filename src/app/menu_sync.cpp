/*
 * Lays out the global scene-sync byte buffer. The team select's and position select's per-side
 * states sit at its start, and each menu scene has a block of sync records further on, its sent
 * records followed by its received ones. Also answers room questions (in a room, online, own slot
 * and side, membership) with fixed offline answers when no room is active.
 */
#include "app/menu_sync.h"

#include <cstring>

#include "app/room_net.h"
#include "data/glb_record.h"

namespace qx {

namespace {

// The position select's two side states follow the team select's two; the assert keeps both pairs
// clear of the two bytes before kSideBytesAt.
constexpr int32_t kPslStatesAt = 2 * sizeof(TTslSideState);  // after the team select's states
static_assert(kPslStatesAt + 2 * sizeof(TPslSideState) <= TGlobalVEK::kSideBytesAt - 2);

// Where each scene's block of records starts (a block: 4 records sent, 4 received).
int32_t BlockStart(TSceneNo Scene) {
  // The blocks start 192 bytes apart, in the order mode select, versus, option, team select,
  // position select.
  switch (Scene) {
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

size_t RecordAt(TSceneNo Scene, int32_t I, bool Received) {
  const int32_t start = BlockStart(Scene);
  const int32_t i = (I >= 0 && I < kSyncRecords) ? I : 0;
  // A scene without a block uses the mode select's; callers only pass menu scenes.
  const int32_t base = start >= 0 ? start : BlockStart(scModeSelect);
  return static_cast<size_t>(base + (Received ? kSyncRecords * kSyncRecordSize : 0) +
                             i * kSyncRecordSize);
}

template <typename T>
T LoadAt(const TGlobalVEK& Glb, size_t At) {
  // Copies the bytes rather than casting the buffer, so the state needs no alignment inside it.
  T t;
  std::memcpy(&t, Glb.SceneSync.data() + At, sizeof(T));
  return t;
}

template <typename T>
void StoreAt(TGlobalVEK& Glb, size_t At, const T& t) {
  std::memcpy(Glb.SceneSync.data() + At, &t, sizeof(T));
}

size_t SideIndex(int32_t Side) {
  // Any side other than 1 reads and writes side 0's state.
  return Side == 1 ? 1 : 0;
}

}  // namespace

TTslSideState LoadTslSide(const TGlobalVEK& Glb, int32_t Side) {
  return LoadAt<TTslSideState>(Glb, SideIndex(Side) * sizeof(TTslSideState));
}

void StoreTslSide(TGlobalVEK& Glb, int32_t Side, const TTslSideState& State) {
  StoreAt(Glb, SideIndex(Side) * sizeof(TTslSideState), State);
}

TPslSideState LoadPslSide(const TGlobalVEK& Glb, int32_t Side) {
  return LoadAt<TPslSideState>(Glb, kPslStatesAt + SideIndex(Side) * sizeof(TPslSideState));
}

void StorePslSide(TGlobalVEK& Glb, int32_t Side, const TPslSideState& State) {
  StoreAt(Glb, kPslStatesAt + SideIndex(Side) * sizeof(TPslSideState), State);
}

uint8_t PslFormation(const TGlobalVEK& Glb, int32_t Side) {
  constexpr uint8_t kLastFormation = 3;
  const uint8_t f = LoadPslSide(Glb, Side).Formation;
  // Formations 0..3 pass as stored; any other stored byte reads as formation 1.
  return f <= kLastFormation ? f : 1;
}

bool TMenuRoom::InRoom() const {
  return net_ != nullptr && net_->IsActive();
}

bool TMenuRoom::Online() const {
  // Online needs both an active room and lock-step switched on in the global state.
  return InRoom() && glb_ != nullptr && glb_->LockStepOn.load() != 0;
}

int32_t TMenuRoom::OwnSlot() const {
  if (!InRoom()) {
    return 0;
  }
  const int32_t own = net_->OwnSlot();
  // A slot the network reports outside 0..kMembers-1 counts as slot 0, just as being offline does.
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

bool TMenuRoom::IsMember(int32_t M) const {
  if (M < 0 || M >= kMembers) {
    return false;
  }
  if (!InRoom()) {
    // Offline only member 0 is present, matching OwnSlot's offline answer of 0.
    return M == 0;
  }
  // The room's own view of who is in it; a network view that cannot tell counts everyone.
  const auto* room = dynamic_cast<const TRoomNet*>(net_);
  return room == nullptr || room->IsMember(M);
}

int32_t TMenuRoom::MemberCount() const {
  int32_t n = 0;
  for (int32_t m = 0; m < kMembers; ++m) {
    n += IsMember(m) ? 1 : 0;
  }
  return n;
}

TSyncRecord OwnSyncRecord(TGlobalVEK& Glb, TSceneNo Scene, int32_t I) {
  return TSyncRecord(Glb.SceneSync.data() + RecordAt(Scene, I, false), kSyncRecordSize);
}

TConstSyncRecord ReceivedSyncRecord(const TGlobalVEK& Glb, TSceneNo Scene, int32_t I) {
  return TConstSyncRecord(Glb.SceneSync.data() + RecordAt(Scene, I, true), kSyncRecordSize);
}

TSyncRecord ReceivedSyncRecord(TGlobalVEK& Glb, TSceneNo Scene, int32_t I) {
  return TSyncRecord(Glb.SceneSync.data() + RecordAt(Scene, I, true), kSyncRecordSize);
}

bool SyncRecordPresent(TConstSyncRecord Rec) {
  const uint8_t scene = Rec[kSyncSceneByte];
  // Relies on the scene enum's order: any scene from scModeSelect through scOption, or the match,
  // marks the record as filled.
  return scene == scMatch || (scene >= scModeSelect && scene <= scOption);
}

}  // namespace qx

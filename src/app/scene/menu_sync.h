// The menu scenes' shared network state in the global state's menu-sync area:
// the selection of each side kept by the team and position selects, and the
// sync records (data/lock_step_records.h) every menu scene sends and receives.
// Each scene owns a block of one record per member it sends and as many it has
// received; a host sends its whole block, a guest only its first record.
#pragma once

#include <cstdint>
#include <span>

#include "app/scene/scene_no.h"
#include "data/lock_step_records.h"

namespace qx {

class TGlobalVEK;
class TNetView;

inline constexpr uint8_t kSyncNoSlot = 255;  // an empty slot byte

using TSyncRecord = std::span<uint8_t, kSyncRecordSize>;
using TConstSyncRecord = std::span<const uint8_t, kSyncRecordSize>;

#pragma pack(push, 1)

// The team select's choice for one side. Kept in the menu-sync area.
struct TTslSideState {
  uint8_t TeamDecided;    // 0: the side's team is fixed
  uint8_t Team;           // 1: team cursor 0..23
  uint8_t Back;           // 2: side 0 asked to go back to the mode select
  uint8_t LastPeerCheck;  // 3: check byte of the last peer record applied
  uint8_t Pad[20];        // 4: unused
};
static_assert(sizeof(TTslSideState) == 24);

#pragma pack(pop)

// The position select's choice for one side. Kept in the menu-sync area; its words are
// naturally aligned so the scene works on them in place.
struct TPslSideState {
  int32_t PlacedCount;      // 0: members placed so far 0..7, the next slot to fill
  int32_t CursorRow;        // 4: roster member 0..6 under the cursor
  int32_t SlotOfMember[7];  // 8: per roster member its slot, -1 none
  int32_t MemberOfSlot[7];  // 36: per slot its roster member, -1 none
  uint8_t AllPlaced;        // 64: all seven members have a slot
  uint8_t Done;             // 65: the side confirmed; formation and order are fixed
  uint8_t Formation;        // 66: formation 0..3
  uint8_t Placed[7];        // 67: per roster member: it has a slot
  uint8_t LastPeerCheck;    // 74: check byte of the last peer record applied
};
static_assert(sizeof(TPslSideState) == 76);

// The two selections live at the start of the area (each scene clears the area on entry).
TTslSideState LoadTslSide(const TGlobalVEK& glb, int32_t side);
void StoreTslSide(TGlobalVEK& glb, int32_t side, const TTslSideState& state);
TPslSideState LoadPslSide(const TGlobalVEK& glb, int32_t side);
void StorePslSide(TGlobalVEK& glb, int32_t side, const TPslSideState& state);

// The formation of a side as the position select left it (0..3; 1 when out of range).
uint8_t PslFormation(const TGlobalVEK& glb, int32_t side);

// The menu scene's view of the room: whether its lock-step exchange runs, and who we are.
class TMenuRoom {
 public:
  TMenuRoom(TGlobalVEK* glb, TNetView* net) : glb_(glb), net_(net) {}
  // A room is open and the lock-step exchange runs: the scene exchanges sync records.
  bool Online() const;
  // A room session is open (whether or not the exchange runs yet).
  bool InRoom() const;
  bool Host() const { return OwnSlot() == 0; }
  int32_t OwnSlot() const;
  // The side this member plays (0 or 1), or -1 when it watches or its side byte is bad.
  int32_t OwnSide() const;
  // Member slot m (0..3) takes part in the room's menus: it is in the room and, while the
  // exchange runs, in the exchange (offline: only member 0).
  bool IsMember(int32_t m) const;
  // Members taking part (1 offline).
  int32_t MemberCount() const;

 private:
  TGlobalVEK* glb_;
  TNetView* net_;
};

// Record i (0..3) of the block of scene `Scene` (12..16) that this peer sends.
TSyncRecord OwnSyncRecord(TGlobalVEK& glb, TSceneNo scene, int32_t i);
// Record i (0..3) of the block received last (a host: member i's record; a guest: the host's).
TConstSyncRecord ReceivedSyncRecord(const TGlobalVEK& glb, TSceneNo scene, int32_t i);
// The same record to reset it.
TSyncRecord ReceivedSyncRecord(TGlobalVEK& glb, TSceneNo scene, int32_t i);

// A flag byte is 0 or 1.
inline bool IsFlagByte(uint8_t b) {
  return b <= 1;
}

}  // namespace qx

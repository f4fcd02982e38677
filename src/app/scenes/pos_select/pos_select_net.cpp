// The position select's records in a room: what a member sends of its sides, and the
// checks and the copy of what it receives.
#include <algorithm>

#include "app/scenes/pos_select/pos_select_scene.h"
#include "data/glb_record.h"

namespace qx {

namespace {

// Links the position select to the room's sync records, each laid out as fixed bytes at the
// offsets below. WriteOwnRecords packs the sides this member decides, and ApplyPeers reads the
// received records. ApplyPeers keeps only records whose scene byte, side byte, ready flag and
// order pass the checks, and copies them into the side states through ApplyOrder. The host sums up
// every member's ready flag and decides when all are set. A guest copies the sides it does not
// decide and follows the host into the match once the host's record says ready. ResetSyncRecords
// clears the formation and slot bytes of every own and received record.
constexpr int32_t kLastRow = TQXPSLScene::kSlots - 1;
constexpr int32_t kGuestFollowWait = 90;  // a guest follows the host into the match this late

// Sync record bytes of this scene.
constexpr int kRecSide = 0;
constexpr int kRecCursor = 1;
constexpr int kRecFormation = 2;
constexpr int kRecDone = 3;
constexpr int kRecReady = 4;
constexpr int kRecSlots = 5;     // 7 bytes SlotOfMember
constexpr int kRecMembers = 12;  // 7 bytes MemberOfSlot

// Copies the order bytes without checking them. ApplyOrder is reached only after ApplyPeers'
// usable test has run PslPeerOrderInRange on the same record.
TPslPeerOrder OrderOf(TConstSyncRecord r) {
  TPslPeerOrder o{r[kRecCursor], r[kRecFormation], r[kRecDone], {}, {}};
  for (int32_t i = 0; i < TQXPSLScene::kSlots; ++i) {
    o.SlotOfMember[i] = r[kRecSlots + i];
    o.MemberOfSlot[i] = r[kRecMembers + i];
  }
  return o;
}

}  // namespace

// Accepts an order only when each byte is in range or kSyncNoSlot and the two maps invert each
// other. For example, SlotOfMember {1, 0, none...} with MemberOfSlot {1, 0, none...} passes, while
// MemberOfSlot {0, 1, ...} fails, because member 0 in slot 1 needs MemberOfSlot[1] == 0.
bool PslPeerOrderInRange(const TPslPeerOrder& o) {
  if (o.CursorRow > kLastRow || o.Formation > TQXPSLScene::kLastFormation || !IsFlagByte(o.Done)) {
    return false;
  }
  int32_t placed = 0;
  for (int32_t i = 0; i < TQXPSLScene::kSlots; ++i) {
    const uint8_t slot = o.SlotOfMember[i];
    const uint8_t member = o.MemberOfSlot[i];
    if ((slot > kLastRow && slot != kSyncNoSlot) || (member > kLastRow && member != kSyncNoSlot)) {
      return false;
    }
    // The range check above runs first, so any slot or member used as an index here lies within
    // 0..kLastRow.
    if (slot != kSyncNoSlot && o.MemberOfSlot[slot] != i) {
      return false;
    }
    if (member != kSyncNoSlot && o.SlotOfMember[member] != i) {
      return false;
    }
    placed += slot != kSyncNoSlot ? 1 : 0;
  }
  // The places fill from 0 up: exactly the first `placed` slots hold a member.
  for (int32_t slot = 0; slot < TQXPSLScene::kSlots; ++slot) {
    // Two placed members must sit in slots 0 and 1; a lone member in slot 2 fails here.
    if ((o.MemberOfSlot[slot] != kSyncNoSlot) != (slot < placed)) {
      return false;
    }
  }
  return true;
}

// The fill runs from kRecSlots to kRecMembers + kSlots, covering both seven-byte maps; the cursor,
// done, ready and side bytes are left as they were.
void TQXPSLScene::ResetSyncRecords() {
  for (int32_t m = 0; m < kMembers; ++m) {
    for (TSyncRecord rec :
         {OwnSyncRecord(*glb_, scPosSelect, m), ReceivedSyncRecord(*glb_, scPosSelect, m)}) {
      rec[kRecFormation] = kStartFormation;
      std::fill(rec.begin() + kRecSlots, rec.begin() + kRecMembers + kSlots, kSyncNoSlot);
    }
  }
}

// The placement counts are rebuilt from SlotOfMember rather than taken from the sender, and
// kSyncNoSlot becomes -1 as the local states use.
void TQXPSLScene::ApplyOrder(int32_t side, TConstSyncRecord rec) {
  TPslSideState& s = sides_[side];
  const TPslPeerOrder o = OrderOf(rec);
  s.CursorRow = o.CursorRow;
  s.Formation = o.Formation;
  s.Done = o.Done;
  s.PlacedCount = 0;
  s.AllPlaced = 1;
  for (int32_t i = 0; i < kSlots; ++i) {
    s.SlotOfMember[i] = o.SlotOfMember[i] == kSyncNoSlot ? -1 : o.SlotOfMember[i];
    s.MemberOfSlot[i] = o.MemberOfSlot[i] == kSyncNoSlot ? -1 : o.MemberOfSlot[i];
    s.Placed[i] = o.SlotOfMember[i] != kSyncNoSlot ? 1 : 0;
    s.PlacedCount += s.Placed[i];
    if (o.SlotOfMember[i] == kSyncNoSlot) {
      s.AllPlaced = 0;
    }
  }
  // A changed check byte marks a new record, so the side sound plays once per change rather than
  // on every frame that reapplies the same record.
  if (rec[kSyncCheckByte] != s.LastPeerCheck) {
    s.LastPeerCheck = rec[kSyncCheckByte];
    SideSound(side);
  }
}

void TQXPSLScene::ApplyPeers() {
  const TMenuRoom room = Room();
  const auto usable = [](TConstSyncRecord r) {
    return r[kSyncSceneByte] == scPosSelect && r[kRecSide] <= 1 && IsFlagByte(r[kRecReady]) &&
           PslPeerOrderInRange(OrderOf(r));
  };
  if (room.Host()) {
    // The host's own ready flag starts the AND, and each usable member record then adds its own.
    bool all_ready = ready_ != 0;
    for (int32_t m = 1; m < kMembers; ++m) {
      const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scPosSelect, m);
      if (!room.IsMember(m)) {
        continue;
      }
      if (!usable(r)) {
        all_ready = false;  // a missing, damaged or stale record never counts as ready
        continue;
      }
      // An order is copied only for a side that DecidesSide gives to member m, so a member's
      // record cannot rewrite another side.
      if (DecidesSide(m, r[kRecSide])) {
        ApplyOrder(r[kRecSide], r);
      }
      all_ready = all_ready && r[kRecReady] != 0;
    }
    // The host decides only while it is waiting for peers and every present member's record is
    // usable and ready.
    if (waiting_for_peers_ && all_ready) {
      decided_ = 1;
    }
    return;
  }
  for (int32_t i = 0; i < 2; ++i) {
    const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scPosSelect, i);
    // A guest skips any side it decides itself, so its own input is not replaced by the record
    // echoed back.
    if (usable(r) && !DecidesSide(room.OwnSlot(), r[kRecSide])) {
      ApplyOrder(r[kRecSide], r);
    }
  }
  const TConstSyncRecord host = ReceivedSyncRecord(*glb_, scPosSelect, 0);
  if (usable(host) && host[kRecReady] != 0) {
    FollowHost(kGuestFollowWait);
  }
}

// The host fills record 0 with side 0 and record 1 with side 1. A guest that plays a side fills
// record 0 with that side, and a watching guest writes only its ready and scene bytes.
void TQXPSLScene::WriteOwnRecords() {
  const TMenuRoom room = Room();
  const auto fill = [this](TSyncRecord rec, int32_t side) {
    const TPslSideState& s = sides_[side];
    rec[kRecSide] = static_cast<uint8_t>(side);
    rec[kRecCursor] = static_cast<uint8_t>(std::clamp(s.CursorRow, 0, kLastRow));
    rec[kRecFormation] = s.Formation;
    rec[kRecDone] = s.Done;
    rec[kRecReady] = ready_;
    for (int32_t i = 0; i < kSlots; ++i) {
      const int32_t slot = s.SlotOfMember[i];
      const int32_t member = s.MemberOfSlot[i];
      // Entries outside 0..kLastRow go out as kSyncNoSlot, so every map byte sent passes the
      // receiver's per-byte range test.
      rec[kRecSlots + i] = (slot >= 0 && slot <= kLastRow) ? slot : kSyncNoSlot;
      rec[kRecMembers + i] = (member >= 0 && member <= kLastRow) ? member : kSyncNoSlot;
    }
    rec[kSyncSceneByte] = scPosSelect;  // in every record, so every record is applied
  };
  if (room.Host()) {
    fill(OwnSyncRecord(*glb_, scPosSelect, 0), 0);
    fill(OwnSyncRecord(*glb_, scPosSelect, 1), 1);
    return;
  }
  const int32_t side = room.OwnSide();
  if (side >= 0) {
    fill(OwnSyncRecord(*glb_, scPosSelect, 0), side);
  } else {
    // A watching guest sends only its ready byte.
    TSyncRecord rec = OwnSyncRecord(*glb_, scPosSelect, 0);
    rec[kRecReady] = ready_;
    rec[kSyncSceneByte] = scPosSelect;
  }
}

}  // namespace qx

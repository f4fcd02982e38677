/*
 * Runs the position-select screen, where each side orders its seven members into formation slots
 * and picks one of four formations before a match loads. Each frame, Step loads both sides' state
 * from the global state. When online it then applies the peers' sync records. Next it moves the
 * human or computer sides and confirms once both are done. Finally it writes the own sync records
 * and stores both sides back. Draw loads the sides again to render them. When the wait count
 * reaches zero, ConfirmAction copies the orders and formations into the scene settings, resets the
 * match objects and posts the load-end event. A side's member-to-slot and slot-to-member maps are
 * kept inverse to each other.
 */
#include "app/pos_select_scene.h"

#include <algorithm>

#include "app/scene_input.h"
#include "app/team_screen.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "graphics/sheet_places.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kMembers7 = 7;
// The highest valid row, slot and member index, 6.
constexpr int32_t kLastRow = kMembers7 - 1;
constexpr uint8_t kLastFormation = 3;
constexpr uint8_t kStartFormation = 1;
constexpr int32_t kPaceWrap = 31;  // PaceCount runs 0..30
// The computer acts on these two beats of the 31-frame pace cycle. At beat 15 it places or skips,
// and at beat 30 it always places.
constexpr int32_t kPaceFirst = 15;
constexpr int32_t kPaceSecond = 30;
constexpr int32_t kSeedRange = 100;
constexpr int32_t kCourts = 5;
// The wait handed to FollowHost once the host's record says ready.
constexpr int32_t kGuestFollowWait = 90;
// The number posted into RsvEv when the match is about to load, the same value as the load-end
// session event.
constexpr uint8_t kEventLoadEnd = 22;
constexpr int32_t kPosMusic = 1;
constexpr uint8_t kModeOneToOne = 1;
constexpr uint8_t kModeWatch = 2;
constexpr int32_t kRectDiagram = 14;  // 14 side 0, 15 side 1; 7 side + row: the list rows
constexpr int32_t kLoadingRow = 14;
constexpr int32_t kMirrorX = 496;  // side 1's diagram points: 496 - x
constexpr int32_t kLevelEasy = 1;
constexpr int32_t kLevelNormal = 2;
constexpr int32_t kFirstShot = 2;  // shot numbers below are "none"

// Small court diagram: per formation the (x, y) of slots 0..6 for side 0.
constexpr int32_t kFormationPoints[4][7][2] = {
    {{184, 44}, {182, 62}, {208, 52}, {232, 52}, {288, 34}, {296, 74}, {344, 54}},
    {{184, 52}, {208, 52}, {232, 44}, {230, 62}, {288, 34}, {296, 74}, {344, 54}},
    {{208, 52}, {232, 40}, {231, 52}, {230, 64}, {288, 34}, {296, 74}, {344, 54}},
    {{232, 36}, {231, 46}, {230, 56}, {229, 66}, {288, 34}, {296, 74}, {344, 54}},
};

// Ability byte shown on each rating row, by language (as the team averages).
constexpr int32_t kRatingBytesJapanese[kRatingRows] = {1, 2, 3, 4, 5, 6, 7, 0};
// Each rating row reads this byte of the member's ability record. The English order reverses rows
// 1..5 against the Japanese one, so row 1 reads byte 6 instead of byte 2.
constexpr int32_t kRatingBytesEnglish[kRatingRows] = {1, 6, 5, 4, 3, 2, 7, 0};

// Sync record bytes of this scene.
constexpr int kRecSide = 0;
// Record layout: the side the record speaks for, cursor row, formation, done flag and ready flag.
// Bytes 5..11 map member to slot and bytes 12..18 map slot to member, with kSyncNoSlot marking an
// empty entry.
constexpr int kRecCursor = 1;
constexpr int kRecFormation = 2;
constexpr int kRecDone = 3;
constexpr int kRecReady = 4;
constexpr int kRecSlots = 5;     // 7 bytes SlotOfMember
constexpr int kRecMembers = 12;  // 7 bytes MemberOfSlot

// Unpacks a record without checking it. Callers run PslPeerOrderInRange on the result before
// applying it.
TPslPeerOrder OrderOf(TConstSyncRecord R) {
  TPslPeerOrder o{R[kRecCursor], R[kRecFormation], R[kRecDone], {}, {}};
  for (int32_t i = 0; i < kMembers7; ++i) {
    o.SlotOfMember[i] = R[kRecSlots + i];
    o.MemberOfSlot[i] = R[kRecMembers + i];
  }
  return o;
}

// An order is whole when every slot holds a distinct member 0..6 whose member-to-slot entry points
// back at that slot. After four of seven placements, slot 4 still holds -1, so the order fails.
bool IsComplete(const TPslSideState& S) {
  std::array<bool, kMembers7> seen{};
  for (int32_t slot = 0; slot < kMembers7; ++slot) {
    const int32_t m = S.MemberOfSlot[slot];
    if (m < 0 || m > kLastRow || seen[m] || S.SlotOfMember[m] != slot) {
      return false;
    }
    seen[m] = true;
  }
  return true;
}

}  // namespace

// Checks a received order before it is applied. Cursor and formation must be in range, and done
// must pass IsFlagByte. Each map entry must be a row 0..6 or kSyncNoSlot, and every non-empty
// entry must be mirrored by the other map.
bool PslPeerOrderInRange(const TPslPeerOrder& O) {
  if (O.CursorRow > kLastRow || O.Formation > kLastFormation || !IsFlagByte(O.Done)) {
    return false;
  }
  int32_t placed = 0;
  for (int32_t i = 0; i < kMembers7; ++i) {
    const uint8_t slot = O.SlotOfMember[i];
    const uint8_t member = O.MemberOfSlot[i];
    if ((slot > kLastRow && slot != kSyncNoSlot) || (member > kLastRow && member != kSyncNoSlot)) {
      return false;
    }
    // Requiring both directions keeps the two maps from disagreeing about where a member stands.
    if (slot != kSyncNoSlot && O.MemberOfSlot[slot] != i) {
      return false;
    }
    if (member != kSyncNoSlot && O.SlotOfMember[member] != i) {
      return false;
    }
    placed += slot != kSyncNoSlot ? 1 : 0;
  }
  // The places fill from 0 up: exactly the first `placed` slots hold a member.
  for (int32_t slot = 0; slot < kMembers7; ++slot) {
    // With three placed, slots 0..2 must hold members and slots 3..6 kSyncNoSlot; a gap at slot 1
    // is refused.
    if ((O.MemberOfSlot[slot] != kSyncNoSlot) != (slot < placed)) {
      return false;
    }
  }
  return true;
}

TQXPSLScene::TQXPSLScene(const TSceneLinks& Links, const TMenuServices& Services)
    : TSetupScene(Links, scPosSelect, Services) {
  Enter();
}

// Resets both sides to nothing placed (-1 in both maps) with the starting formation. The reset
// reaches the scene settings, the side states and the global state, and each side gets a fresh
// computer seed. Every own and received record of this scene is also reset, so an unwritten one
// reads as no member placed.
void TQXPSLScene::InitSelections() {
  Glb->ClearSceneSync();
  TQXSceneSettings& s = Data().Settings;
  for (int32_t side = 0; side < 2; ++side) {
    TPslSideState st{};
    for (int32_t i = 0; i < kMembers7; ++i) {
      s.SlotOfMember[side][i] = -1;
      s.MemberOfSlot[side][i] = -1;
      st.SlotOfMember[i] = -1;
      st.MemberOfSlot[i] = -1;
    }
    s.Formation[side] = kStartFormation;
    st.Formation = kStartFormation;
    CpuSeed[side] = Random(kSeedRange);
    St[side] = st;
    StorePslSide(*Glb, side, st);
  }
  for (int32_t m = 0; m < kSyncRecords; ++m) {
    for (TSyncRecord rec :
         {OwnSyncRecord(*Glb, scPosSelect, m), ReceivedSyncRecord(*Glb, scPosSelect, m)}) {
      rec[kRecFormation] = kStartFormation;
      // Fills bytes 5..18, both maps, with kSyncNoSlot.
      std::fill(rec.begin() + kRecSlots, rec.begin() + kRecMembers + kMembers7, kSyncNoSlot);
    }
  }
}

// The counters are reset even when unlinked; everything that touches the global state waits until
// Linked.
void TQXPSLScene::Enter() {
  TBaseScene::Enter();
  CpuFast = 0;
  PaceCount = 0;  // the computer's first move never depends on an earlier visit
  Ready = 0;
  if (!Linked()) {
    return;
  }
  InitSelections();
  // Clears the network flags, among them the two ConfirmAction reads, so a load request or sync
  // start left from an earlier visit cannot move this one on.
  Glb->NetEvents.RoomRequested = 0;
  Glb->NetEvents.LoadEndSeen = 0;
  Glb->NetEvents.SyncStarted = 0;
  Data().Settings.TeamSelectFresh = 1;
  for (TKeyRecordBytes& rec : Glb->UseRcvDtAll) {
    rec.fill(0);
  }
}

// The side states are loaded at the start of the frame and stored back at its end, so peer
// records, input and the computer all edit the one copy Draw reads. Peers are applied before local
// input, so a local change this frame overrides what a peer sent. The own records are written
// after everything else, so they carry this frame's choices.
void TQXPSLScene::Step() {
  if (!BeginStep()) {
    return;
  }
  PlayBgmOnce(kPosMusic);
  St = {LoadPslSide(*Glb, 0), LoadPslSide(*Glb, 1)};
  const bool online = Room().Online();
  if (online) {
    ApplyPeers();
  }
  // A wait count of zero hands the frame to ConfirmAction alone, and no input is read.
  if (WaitCount == 0) {
    ConfirmAction();
    return;
  }
  Cursor = (Cursor + 1) % kBlinkFrames;
  PaceCount = (PaceCount + 1) % kPaceWrap;
  const TQXSceneSettings& s = Data().Settings;
  const TMenuPad pad1{Glb->InputForPlayer(0)};
  // In any mode but one-to-one, button 3 on player 0's pad switches the computer to fast
  // placement, once per visit, and restarts the pace cycle.
  if (s.Mode != kModeOneToOne && CpuFast == 0 && pad1.Pressed(kButton3)) {
    CpuFast = 1;
    PaceCount = 0;
    SideSound(-1);
  }
  if (Decided == 0 && Flag2 == 0) {
    if (s.Mode == kModeWatch) {
      Watch();
    } else {
      for (int32_t side = 0; side < 2; ++side) {
        // Control 0 leaves both sides human, Control 1 makes side 1 computer (1 + 1 > 1), and 2 or
        // more makes both computer.
        if (s.Control + side > 1) {
          AutoPlace(side, CpuFast != 0);
        } else {
          HumanSide(side, side);
        }
      }
    }
  }
  // Confirm is called only while neither Decided nor Flag2 is set.
  if (St[0].Done != 0 && St[1].Done != 0 && Decided == 0 && Flag2 == 0) {
    Confirm(online);
  }
  CountDown();
  if (online) {
    WriteOwnRecords();
  }
  StorePslSide(*Glb, 0, St[0]);
  StorePslSide(*Glb, 1, St[1]);
}

// A sync start already seen moves on to the match. Otherwise nothing happens while a load is
// already requested or no match objects exist. Once past both checks, the method builds the final
// orders and resets every player and both teams. It then picks formations and the court and posts
// the load-end event.
void TQXPSLScene::ConfirmAction() {
  TNetEvents& ev = Glb->NetEvents;
  if (ev.SyncStarted.load() != 0) {
    NextSceneNo = scMatch;
    return;
  }
  if (ev.RoomRequested.load() != 0 || AllObTx->AllObj == nullptr) {
    return;
  }
  TSceneData& data = Data();
  TQXSceneSettings& s = data.Settings;
  for (int32_t side = 0; side < 2; ++side) {
    // An order that is not a whole one (a peer never sent it) falls back to the list order.
    const bool whole = IsComplete(St[side]);
    for (int32_t i = 0; i < kMembers7; ++i) {
      // A whole order is copied as it stands; otherwise member i goes to slot i.
      s.SlotOfMember[side][i] = whole ? St[side].SlotOfMember[i] : i;
      s.MemberOfSlot[side][i] = whole ? St[side].MemberOfSlot[i] : i;
    }
  }
  TAllObj& objs = *AllObTx->AllObj;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t m = 0; m < kMembers7; ++m) {
      objs.Player(side, m).Init();
    }
    objs.Team(side).Init();
    // An out-of-range formation falls back to the starting one.
    s.Formation[side] = St[side].Formation <= kLastFormation ? St[side].Formation : kStartFormation;
  }
  // With RegionalEdition 1 the computer's tuning is set by its level and the court is always 0;
  // otherwise the court comes from Random(kCourts).
  if constexpr (RegionalEdition == 1) {
    TQXOptionRec& opt = data.Options[0];
    if (opt.ComLevel == kLevelEasy) {
      opt.SuprTrig = 1;
      opt.SuprRng = 4;
      opt.NiceTrig = 1;
      opt.NiceRng = 4;
    } else if (opt.ComLevel == kLevelNormal) {
      opt.SuprTrig = 2;
      opt.SuprRng = 2;
      opt.NiceTrig = 2;
      opt.NiceRng = 2;
    }
    s.Court = 0;
  } else {
    s.Court = Random(kCourts);
  }
  // Raising RoomRequested makes later frames return early above, so the event is posted only once.
  ev.RoomRequested = 1;
  Glb->RsvEv = kEventLoadEnd;
}

// Moves up, wrapping from row 0 to row 6 and skipping placed rows; with rows 1 and 0 placed, row 2
// goes to 6. When all seven are placed it stops after one move.
void TQXPSLScene::CursorUp(int32_t Side) {
  TPslSideState& s = St[Side];
  for (int32_t n = 0; n < kMembers7; ++n) {
    s.CursorRow = s.CursorRow <= 0 ? kLastRow : std::min(s.CursorRow - 1, kLastRow);
    if (s.PlacedCount >= kMembers7 || s.Placed[s.CursorRow] == 0) {
      return;
    }
  }
}

// Moves down, wrapping 6 to 0 and skipping placed rows; a negative row restarts at 0.
void TQXPSLScene::CursorDown(int32_t Side) {
  TPslSideState& s = St[Side];
  for (int32_t n = 0; n < kMembers7; ++n) {
    s.CursorRow = (s.CursorRow >= kLastRow || s.CursorRow < 0) ? 0 : s.CursorRow + 1;
    if (s.PlacedCount >= kMembers7 || s.Placed[s.CursorRow] == 0) {
      return;
    }
  }
}

// Steps 3, 2, 1, 0 and then wraps to 3; an out-of-range value also becomes 3.
void TQXPSLScene::FormationPrev(int32_t Side) {
  uint8_t& f = St[Side].Formation;
  f = (f == 0 || f > kLastFormation) ? kLastFormation : f - 1;
}

// Steps 0..3 and wraps to 0; anything at or above 3 becomes 0.
void TQXPSLScene::FormationNext(int32_t Side) {
  uint8_t& f = St[Side].Formation;
  f = f >= kLastFormation ? 0 : f + 1;
}

// Places the cursor's member in the next free slot, whose number is the count placed so far, then
// moves the cursor to the next unplaced row. With PlaceAll it repeats until all seven are placed.
// A call made once everything is placed marks the side done instead. Silent mutes only the
// single-placement sound.
void TQXPSLScene::Place(int32_t Side, bool PlaceAll, bool Silent) {
  TPslSideState& s = St[Side];
  for (;;) {
    if (s.AllPlaced != 0) {
      SideSound(Side);
      s.Done = 1;
      return;
    }
    const int32_t m = std::clamp(s.CursorRow, 0, kLastRow);
    if (s.Placed[m] != 0 || s.PlacedCount < 0 || s.PlacedCount >= kMembers7) {
      return;  // never place a member twice or past the last place
    }
    s.SlotOfMember[m] = s.PlacedCount;
    s.MemberOfSlot[s.PlacedCount] = m;
    s.Placed[m] = 1;
    ++s.PlacedCount;
    if (s.PlacedCount >= kMembers7) {
      SideSound(Side);
      s.AllPlaced = 1;
      return;
    }
    CursorDown(Side);
    if (!PlaceAll) {
      if (!Silent) {
        SideSound(Side);
      }
      return;
    }
  }
}

// Takes back only the last placement and puts the cursor on that member, clearing done and
// all-placed. With nothing placed it does nothing.
void TQXPSLScene::Undo(int32_t Side) {
  TPslSideState& s = St[Side];
  if (s.PlacedCount <= 0) {
    return;
  }
  s.Done = 0;
  s.AllPlaced = 0;
  --s.PlacedCount;
  const int32_t m = s.MemberOfSlot[s.PlacedCount];
  if (m >= 0 && m <= kLastRow) {
    s.CursorRow = m;
    s.Placed[m] = 0;
    s.SlotOfMember[m] = -1;
  }
  s.MemberOfSlot[s.PlacedCount] = -1;
  SideSound(Side);
}

// At beat 15 the side's seed decides for each of the first four placements whether to place or to
// skip the cursor row. With seed 15, 15 % 7 != 0 places the first member, and 15 % 2 != 0 skips at
// the fourth. Beat 30 always places. Fast repeats within one frame until all seven are placed,
// placing even after a skip. DevDataMode 1 never skips.
void TQXPSLScene::AutoPlace(int32_t Side, bool Fast) {
  TPslSideState& s = St[Side];
  // Unhurried, the side confirms at the next beat after the one that placed its last member.
  const bool was_all_placed = s.AllPlaced != 0;
  do {
    if (s.PlacedCount >= kMembers7) {
      break;
    }
    if (PaceCount == kPaceFirst || Fast) {
      const int32_t seed = CpuSeed[Side];
      bool place = true;
      if (DevDataMode != 1) {
        switch (s.PlacedCount) {
          case 0:
            place = seed % 7 != 0;
            break;
          case 1:
            place = seed % 3 == 0;
            break;
          case 2:
            place = seed % 5 == 0;
            break;
          case 3:
            place = seed % 2 == 0;
            break;
          default:
            break;
        }
      }
      if (!place) {
        // A skip passes over the member under the cursor; the fast pick then takes the next.
        CursorDown(Side);
        if (!Fast) {
          SideSound(Side);
        }
      }
      if (place || Fast) {
        Place(Side, false, false);
      }
    } else if (PaceCount == kPaceSecond) {
      Place(Side, false, false);
    }
  } while (Fast && s.PlacedCount < kMembers7);
  if (s.AllPlaced != 0 && s.Done == 0) {
    if (Fast) {
      s.Done = 1;
    } else if (was_all_placed && (PaceCount == kPaceFirst || PaceCount == kPaceSecond)) {
      s.Done = 1;
      SideSound(Side);
    }
  }
}

void TQXPSLScene::HumanSide(int32_t Side, int32_t Player) {
  TPslSideState& s = St[Side];
  const TMenuPad pad{Glb->InputForPlayer(Player)};
  const uint32_t slot_member = Glb->SlotToMember[static_cast<size_t>(Player)];
  // A slot map entry of kMembers or more means no member on that pad, and -1 then keeps the mouse
  // off.
  const int32_t member = slot_member < kMembers ? static_cast<int32_t>(slot_member) : -1;
  // The mouse counts only for this machine's own member and only while MouseLocked is clear.
  const bool own_mouse =
      member >= 0 && member == Room().OwnSlot() && Services.Input != nullptr && MouseLocked == 0;
  const TSceneMouse mouse = own_mouse ? Services.Input->Mouse(member) : TSceneMouse{};
  // A click on the court diagram changes the formation and does nothing else.
  bool click_used = false;
  if (s.Done == 0) {
    const bool on_diagram = IsMouseInRect(kRectDiagram + Side, member, false);
    if (pad.Dir(TPadDir::Left) || (on_diagram && mouse.LeftClick != 0)) {
      FormationPrev(Side);
      SideSound(Side);
      click_used = on_diagram && mouse.LeftClick != 0;
    } else if (pad.Dir(TPadDir::Right) || (on_diagram && mouse.RightClick != 0)) {
      FormationNext(Side);
      SideSound(Side);
      click_used = on_diagram && mouse.RightClick != 0;
    }
  }
  if (s.AllPlaced == 0) {
    if (pad.Dir(TPadDir::Up)) {
      CursorUp(Side);
      SideSound(Side);
    } else if (pad.Dir(TPadDir::Down)) {
      CursorDown(Side);
      SideSound(Side);
    } else {
      for (int32_t row = 0; row < kMembers7; ++row) {
        if (s.Placed[row] == 0 && IsMouseInRect(kMembers7 * Side + row, member, true)) {
          s.CursorRow = row;
          SideSound(Side);
        }
      }
    }
  }
  const bool left_click = mouse.LeftClick != 0 && !click_used;
  // Button 3 places every remaining member and marks done at once; button 1 or a left click places
  // one, or confirms once all are placed.
  if (s.Done == 0 && (pad.Pressed(kButton1) || pad.Pressed(kButton3) || left_click)) {
    if (s.AllPlaced != 0) {
      SideSound(Side);
      s.Done = 1;
    } else if (pad.Pressed(kButton3)) {
      Place(Side, true, false);
      s.Done = 1;
    } else {
      Place(Side, false, false);
    }
    // Returning here keeps a frame from both placing and undoing.
    return;
  }
  if (pad.Pressed(kButton2) || (mouse.RightClick != 0 && !click_used)) {
    Undo(Side);
  }
}

// While TeamSelectFresh is set, the computer places both sides until left, right or button 1 on
// player 0's pad resets them. Then player 0 sets side 0, done as soon as all seven are placed, and
// then side 1. Button 2 before side 1 has anything placed goes back to side 0.
void TQXPSLScene::Watch() {
  TQXSceneSettings& s = Data().Settings;
  const TMenuPad pad1{Glb->InputForPlayer(0)};
  if (s.TeamSelectFresh != 0) {
    if (pad1.Dir(TPadDir::Left) || pad1.Dir(TPadDir::Right) || pad1.Pressed(kButton1)) {
      // The player takes over and sets both sides itself.
      InitSelections();
      s.TeamSelectFresh = 0;
      return;
    }
    AutoPlace(0, CpuFast != 0);
    AutoPlace(1, CpuFast != 0);
    return;
  }
  if (St[0].Done == 0) {
    HumanSide(0, 0);
    if (St[0].AllPlaced != 0) {
      St[0].Done = 1;
    }
    return;
  }
  if (St[1].PlacedCount == 0 && St[1].Done == 0 && pad1.Pressed(kButton2)) {
    St[0].Done = 0;  // back to side 0
    SideSound(0);
    return;
  }
  HumanSide(1, 0);
}

// Overwrites one side with a peer's order that has passed the usable check, turning kSyncNoSlot
// into -1. Placed and PlacedCount are rebuilt from the member map, and AllPlaced holds only if
// every member has a slot.
void TQXPSLScene::ApplyOrder(int32_t Side, TConstSyncRecord Rec) {
  TPslSideState& s = St[Side];
  const TPslPeerOrder o = OrderOf(Rec);
  s.CursorRow = o.CursorRow;
  s.Formation = o.Formation;
  s.Done = o.Done;
  s.PlacedCount = 0;
  s.AllPlaced = 1;
  for (int32_t i = 0; i < kMembers7; ++i) {
    s.SlotOfMember[i] = o.SlotOfMember[i] == kSyncNoSlot ? -1 : o.SlotOfMember[i];
    s.MemberOfSlot[i] = o.MemberOfSlot[i] == kSyncNoSlot ? -1 : o.MemberOfSlot[i];
    s.Placed[i] = o.SlotOfMember[i] != kSyncNoSlot ? 1 : 0;
    s.PlacedCount += s.Placed[i];
    if (o.SlotOfMember[i] == kSyncNoSlot) {
      s.AllPlaced = 0;
    }
  }
  // The sound plays only when the record's check byte changes, not on every frame the same record
  // is applied.
  if (Rec[kSyncCheckByte] != s.LastPeerCheck) {
    s.LastPeerCheck = Rec[kSyncCheckByte];
    SideSound(Side);
  }
}

// The host applies each listed member's present record to the side it names. It sets Decided once
// Flag2 is set and its own Ready and every usable record are ready. A guest applies the first two
// received records for sides other than its own and follows the host once the host's record is
// ready.
void TQXPSLScene::ApplyPeers() {
  const TMenuRoom room = Room();
  const auto usable = [](TConstSyncRecord r) {
    return r[kSyncSceneByte] == scPosSelect && r[kRecSide] <= 1 && IsFlagByte(r[kRecReady]) &&
           PslPeerOrderInRange(OrderOf(r));
  };
  if (room.Host()) {
    bool all_ready = Ready != 0;
    for (int32_t m = 1; m < kSyncRecords; ++m) {
      const TConstSyncRecord r = ReceivedSyncRecord(*Glb, scPosSelect, m);
      if (!room.IsMember(m) || !SyncRecordPresent(r)) {
        continue;
      }
      if (!usable(r)) {
        // The host's own record is never read here, since the loop starts at member 1.
        all_ready = false;  // a damaged or stale record never counts as ready
        continue;
      }
      ApplyOrder(r[kRecSide], r);
      all_ready = all_ready && r[kRecReady] != 0;
    }
    if (Flag2 != 0 && all_ready) {
      Decided = 1;
    }
    return;
  }
  // A watching guest's side is negative, so both sides are taken from peers.
  const int32_t own = room.OwnSide();
  for (int32_t i = 0; i < 2; ++i) {
    const TConstSyncRecord r = ReceivedSyncRecord(*Glb, scPosSelect, i);
    if (usable(r) && r[kRecSide] != own) {
      ApplyOrder(r[kRecSide], r);
    }
  }
  const TConstSyncRecord host = ReceivedSyncRecord(*Glb, scPosSelect, 0);
  if (usable(host) && host[kRecReady] != 0) {
    FollowHost(kGuestFollowWait);
  }
}

// The host writes side 0 to record 0 and side 1 to record 1, and a guest playing a side writes
// that side to record 0. Out-of-range entries become kSyncNoSlot, matching what
// PslPeerOrderInRange accepts.
void TQXPSLScene::WriteOwnRecords() {
  const TMenuRoom room = Room();
  const auto fill = [this](TSyncRecord rec, int32_t side) {
    const TPslSideState& s = St[side];
    rec[kRecSide] = static_cast<uint8_t>(side);
    rec[kRecCursor] = static_cast<uint8_t>(std::clamp(s.CursorRow, 0, kLastRow));
    rec[kRecFormation] = s.Formation;
    rec[kRecDone] = s.Done;
    rec[kRecReady] = Ready;
    for (int32_t i = 0; i < kMembers7; ++i) {
      const int32_t slot = s.SlotOfMember[i];
      const int32_t member = s.MemberOfSlot[i];
      rec[kRecSlots + i] = (slot >= 0 && slot <= kLastRow) ? slot : kSyncNoSlot;
      rec[kRecMembers + i] = (member >= 0 && member <= kLastRow) ? member : kSyncNoSlot;
    }
    rec[kSyncSceneByte] = scPosSelect;  // in every record, so every record is applied
  };
  if (room.Host()) {
    fill(OwnSyncRecord(*Glb, scPosSelect, 0), 0);
    fill(OwnSyncRecord(*Glb, scPosSelect, 1), 1);
    return;
  }
  const int32_t side = room.OwnSide();
  if (side >= 0) {
    fill(OwnSyncRecord(*Glb, scPosSelect, 0), side);
  } else {
    // A watching guest sends only its ready byte.
    TSyncRecord rec = OwnSyncRecord(*Glb, scPosSelect, 0);
    rec[kRecReady] = Ready;
    rec[kSyncSceneByte] = scPosSelect;
  }
}

// Loads the side states again, so the drawing shows what the global state holds. In watch mode,
// side 1's panel stays hidden until side 0 has placed all seven.
void TQXPSLScene::Draw() {
  TBaseScene::Draw();
  if (!Linked()) {
    return;
  }
  DrawBand(kMenuLayer, Glb->ConnectionChoice.load());
  const bool english = Glb->IsEnglish();
  // Once decided with the wait over, or with the match next, only the loading line is drawn.
  if ((Decided != 0 && WaitCount == 0) || NextSceneNo == scMatch) {
    DrawMenuLine(Sjis(english ? "ＮＯＷ＿ＬＯＡＤＩＮＧ" : "よみこみちゅう…"), kLoadingRow,
                 kMenuTextLayer, 0, false, 0);
    return;
  }
  DrawMenuLine(Sjis(english ? "ＦＩＸ＿ＰＯＳＩＴＩＯＮＳ" : "ぽじしょん＿を＿きめてください"), 2,
               kMenuTextLayer, 0, true, 0);
  // Sets, on each drawn frame, rectangles 14 and 15 that HumanSide tests for diagram clicks.
  SetClickRect(kRectDiagram, 168, 48, 88, 32);
  SetClickRect(kRectDiagram + 1, 256, 48, 88, 32);
  if (Services.Roster != nullptr) {
    const sheet::Place& d = sheet::kCourtDiagram;
    Services.Roster->DrawItem(d.X, d.Y, d.W, d.H, 168, 48, kMenuLayer, false);
  }
  St = {LoadPslSide(*Glb, 0), LoadPslSide(*Glb, 1)};
  const bool watch = Data().Settings.Mode == kModeWatch;
  DrawSide(0, english, false);
  DrawSide(1, english, watch && St[0].AllPlaced == 0);
}

// Side 1 is drawn kSideDx to the right, with its diagram mirrored, so slot 4 at x 288 shows at
// 208. Filled slots show the placed member's head, the next open slot's marker blinks and later
// markers stay lit. The list shows a head for each unplaced row and its slot marker for each
// placed one.
void TQXPSLScene::DrawSide(int32_t Side, bool English, bool HidePanel) {
  const TPslSideState& s = St[Side];
  const int32_t team = TeamInRange(Data().Settings.Team[Side]);
  const int32_t x0 = kSideDx * Side;
  const bool blink_on = Cursor < kBlinkOn;
  for (int32_t row = 0; row < kMembers7; ++row) {
    // The list rows' rectangles are set before the painter check, so clicks on rows do not depend
    // on painters being present.
    SetClickRect(kMembers7 * Side + row, x0 + 112, kRowsTop + kRowDy * row, 64, 8);
  }
  if (Services.Painter == nullptr || Services.Roster == nullptr) {
    return;
  }
  TMenuPainter& paint = *Services.Painter;
  TRosterView& roster = *Services.Roster;
  DrawRatingLabels(paint, English, Side, s.Done != 0 ? 1 : 0);
  // The court diagram: placed members' heads, numbered markers for the places still open.
  const uint8_t formation = s.Formation <= kLastFormation ? s.Formation : kStartFormation;
  const int32_t placed = std::clamp(s.PlacedCount, 0, kMembers7);
  const sheet::Place& marker = sheet::kPlaceMarker0;
  for (int32_t slot = 0; slot < kMembers7; ++slot) {
    const int32_t px = Side == 0 ? kFormationPoints[formation][slot][0]
                                 : kMirrorX - kFormationPoints[formation][slot][0];
    const int32_t py = kFormationPoints[formation][slot][1];
    if (slot < placed) {
      roster.DrawHead(Side, team, s.MemberOfSlot[slot], px, py, kMenuTextLayer + slot, true);
    } else if (slot > placed || blink_on) {
      roster.DrawItem(marker.X + marker.W * slot, marker.Y, marker.W, marker.H, px + 4, py,
                      kMenuTextLayer + slot, false);
    }
  }
  // The member list.
  for (int32_t row = 0; row < kMembers7; ++row) {
    const int32_t y = kRowsTop + kRowDy * row;
    if (s.Placed[row] == 0) {
      roster.DrawHead(Side, team, row, x0 + 112, y - 4, kMenuLayer, true);
    } else {
      const int32_t slot = std::clamp(s.SlotOfMember[row], 0, kLastRow);
      roster.DrawItem(marker.X + marker.W * slot, marker.Y, marker.W, marker.H, x0 + 116, y - 4,
                      kMenuLayer, false);
    }
    const bool on_cursor = row == s.CursorRow && s.Done == 0;
    DrawMemberRow(paint, roster, English, Side, team, row, on_cursor ? 0 : 1, false);
  }
  if (HidePanel) {
    return;
  }
  if (blink_on && s.AllPlaced == 0) {
    const sheet::Place& arrow = sheet::kCursorArrow;
    roster.DrawItem(arrow.X, arrow.Y, arrow.W, arrow.H, x0 + 104,
                    kRowsTop + kRowDy * std::clamp(s.CursorRow, 0, kLastRow), kMenuTextLayer,
                    false);
  }
  if (s.Done != 0) {
    DrawTeamStats(Side, team, true);
  } else {
    DrawPanel(Side, team, s, English);
  }
}

// Shows the cursor member's ability bytes on the rating rows in the language's order, and the
// names of its two specials. Numbers below kFirstShot and empty names show the word for none.
// Without ability data nothing is drawn.
void TQXPSLScene::DrawPanel(int32_t Side, int32_t Team, const TPslSideState& St_, bool English) {
  TRosterView& roster = *Services.Roster;
  const int32_t x0 = kSideDx * Side;
  const TQXCharAbility* a = roster.Ability(Side, Team, std::clamp(St_.CursorRow, 0, kLastRow));
  if (a == nullptr) {
    return;
  }
  // The ability record is read as raw bytes, indexed by the rating tables above.
  const auto* bytes = reinterpret_cast<const uint8_t*>(a);
  const int32_t* rows = English ? kRatingBytesEnglish : kRatingBytesJapanese;
  for (int32_t row = 0; row < kRatingRows; ++row) {
    DrawItemDigits(roster, bytes[rows[row]], x0 + 232, kRowsTop + kRowDy * row, false);
  }
  const sheet::Place& jump = sheet::kDashJumpIcon;
  const sheet::Place& dash = sheet::kDashIcon;
  roster.DrawItem(jump.X, jump.Y, jump.W, jump.H, x0 + 112, 220, kMenuTextLayer, false);
  roster.DrawItem(dash.X, dash.Y, dash.W, dash.H, x0 + 184, 220, kMenuTextLayer, false);
  const std::string none = Sjis(English ? "ＮＯＮＥ" : "なし");
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t shot = a->Specials[k];
    std::string name = shot >= kFirstShot ? roster.ShotName(shot, English) : std::string();
    Services.Painter->DrawText(x0 + 128 + 72 * k, 224, kMenuTextLayer, name.empty() ? none : name,
                               0);
  }
}

}  // namespace qx

/*
 * Runs the position select, where each side puts its members into place order and picks a
 * formation before the match loads. Each Step reloads both side states from the global record,
 * merges peer records when online, and lets each side act: a human through HumanSide, the computer
 * through AutoPlace, or both through Watch. Step then confirms once both sides are done, counts
 * down and stores the states back. When wait_count_ is zero, Step runs ConfirmAction instead,
 * which copies the orders into the settings, initialises the match objects and posts the load-end
 * event. Placing fills slots from 0 upward and Undo takes back only the last one, so the placed
 * slots form a prefix.
 */
#include "app/scenes/pos_select/pos_select_scene.h"

#include <algorithm>

#include "app/net/session_event.h"
#include "app/scene/scene_input.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/match_env.h"

namespace qx {

namespace {

constexpr int32_t kLastRow = TQXPSLScene::kSlots - 1;
constexpr int32_t kPaceWrap = 31;  // pace_count_ runs 0..30
constexpr int32_t kPaceFirst = 15;
constexpr int32_t kPaceSecond = 30;
constexpr int32_t kSeedRange = 100;
constexpr int32_t kCourts = 5;
constexpr int32_t kPosMusic = 1;
constexpr uint8_t kModeOneToOne = 1;
constexpr uint8_t kModeWatch = 2;

// True only when each slot holds a distinct member in 0..kLastRow whose SlotOfMember points back
// at that slot, that is, when the two maps form one whole permutation.
bool IsComplete(const TPslSideState& s) {
  std::array<bool, TQXPSLScene::kSlots> seen{};
  for (int32_t slot = 0; slot < TQXPSLScene::kSlots; ++slot) {
    const int32_t m = s.MemberOfSlot[slot];
    if (m < 0 || m > kLastRow || seen[m] || s.SlotOfMember[m] != slot) {
      return false;
    }
    seen[m] = true;
  }
  return true;
}

}  // namespace

// The constructor runs Enter itself, so a new scene starts with fresh selections.
TQXPSLScene::TQXPSLScene(const TSceneLinks& links, const TMenuServices& services)
    : TSetupScene(links, scPosSelect, services) {
  Enter();
}

// Both maps go to -1 in the settings and in fresh side states, and each side gets the start
// formation and a new seed from Random(kSeedRange). The states are stored before the sync records
// are reset.
void TQXPSLScene::InitSelections() {
  glb_->ClearSceneSync();
  TQXSceneSettings& s = Data().Settings;
  for (int32_t side = 0; side < 2; ++side) {
    TPslSideState st{};
    for (int32_t i = 0; i < kSlots; ++i) {
      s.SlotOfMember[side][i] = -1;
      s.MemberOfSlot[side][i] = -1;
      st.SlotOfMember[i] = -1;
      st.MemberOfSlot[i] = -1;
    }
    s.Formation[side] = kStartFormation;
    st.Formation = kStartFormation;
    cpu_seed_[side] = Random(kSeedRange);
    sides_[side] = st;
    StorePslSide(*glb_, side, st);
  }
  ResetSyncRecords();
}

void TQXPSLScene::Enter() {
  TSetupScene::Enter();
  cpu_fast_ = 0;
  load_posted_ = 0;
  pace_count_ = 0;  // the computer's first move never depends on an earlier visit
  ready_ = 0;
  // The counters are reset before the link check, so an unlinked scene still starts with them
  // cleared; only a linked one touches the global record.
  if (!Linked()) {
    return;
  }
  InitSelections();
  glb_->Net.NetEvents.RoomRequested = 0;
  glb_->Net.NetEvents.LoadEndSeen = 0;
  glb_->Net.NetEvents.SyncStarted = 0;
  Data().Settings.TeamSelectFresh = 1;
  glb_->Keys.UseRcvDtAll = {};
}

void TQXPSLScene::Step() {
  if (!BeginStep()) {
    return;
  }
  PlayBgmOnce(kPosMusic);
  // The side states live in the global record between frames, so each step starts from what the
  // last step, or ApplyPeers, left there.
  sides_ = {LoadPslSide(*glb_, 0), LoadPslSide(*glb_, 1)};
  const bool online = Room().Online();
  if (online) {
    ApplyPeers();
  }
  // Once the countdown has reached zero, each step only drives ConfirmAction until the match is
  // reached.
  if (wait_count_ == 0) {
    ConfirmAction();
    return;
  }
  cursor_ = (cursor_ + 1) % kBlinkFrames;
  pace_count_ = (pace_count_ + 1) % kPaceWrap;
  const TQXSceneSettings& s = Data().Settings;
  const TMenuPad pad1{InputForPlayer(0)};
  // Outside mode kModeOneToOne, button 3 on pad 1 switches the computer to fast placing for the
  // rest of the visit. It also restarts the pace count so that the next beats fall at known steps.
  if (s.Mode != kModeOneToOne && cpu_fast_ == 0 && pad1.Pressed(kButton3)) {
    cpu_fast_ = 1;
    pace_count_ = 0;
    SideSound(-1);
  }
  if (decided_ == 0 && !waiting_for_peers_) {
    if (s.Mode == kModeWatch) {
      Watch();
    } else {
      for (int32_t side = 0; side < 2; ++side) {
        // Control picks the computer's sides: with 0 neither side is the computer, with 1 only
        // side 1, and with 2 or more both.
        if (s.Control + side > 1) {
          AutoPlace(side, cpu_fast_ != 0);
        } else {
          HumanSide(side, side);
        }
      }
    }
  }
  if (sides_[0].Done != 0 && sides_[1].Done != 0 && decided_ == 0 && !waiting_for_peers_) {
    Confirm(online);
  }
  CountDown();
  if (online) {
    WriteOwnRecords();
  }
  StorePslSide(*glb_, 0, sides_[0]);
  StorePslSide(*glb_, 1, sides_[1]);
}

void TQXPSLScene::ConfirmAction() {
  TNetEvents& ev = glb_->Net.NetEvents;
  // The match is set up (and the court drawn) once every visit, before the load-end notice
  // is looked at: a peer's notice may arrive before this member gets here, and a member that
  // skipped the draw would start the match with another court and random state.
  if (load_posted_ != 0) {
    if (ev.SyncStarted.load() != 0) {
      next_scene_no_ = scMatch;
    }
    return;
  }
  // Without match objects nothing is set up, load_posted_ stays 0 and the next step tries again.
  if (all_ob_tx_->AllObj == nullptr) {
    return;
  }
  // Setting load_posted_ first makes the setup run once per visit; later steps only wait for
  // SyncStarted.
  load_posted_ = 1;
  TSceneData& data = Data();
  TQXSceneSettings& s = data.Settings;
  for (int32_t side = 0; side < 2; ++side) {
    // An order that is not a whole one (a peer never sent it) falls back to the list order.
    const bool whole = IsComplete(sides_[side]);
    for (int32_t i = 0; i < kSlots; ++i) {
      s.SlotOfMember[side][i] = whole ? sides_[side].SlotOfMember[i] : i;
      s.MemberOfSlot[side][i] = whole ? sides_[side].MemberOfSlot[i] : i;
    }
  }
  TAllObj& objs = *all_ob_tx_->AllObj;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t m = 0; m < kSlots; ++m) {
      objs.Player(side, m).Init();
    }
    objs.Team(side).Init();
    s.Formation[side] =
        sides_[side].Formation <= kLastFormation ? sides_[side].Formation : kStartFormation;
  }
  // Edition 1 fixes the court at 0 and, for the easy and normal computer levels, overwrites the
  // first option record's trigger and range values. Other editions take the court from
  // Random(kCourts).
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
  ev.RoomRequested = 1;
  PostSessionEvent(glb_->Net.RsvEv, TReservedEvent::kLoadEnd);
}

// Moves the cursor up with wraparound, skipping placed members, for at most kSlots tries; when
// every member is placed, any row stops it. For example, with rows 2 and 1 placed, up from row 3
// lands on row 0.
void TQXPSLScene::CursorUp(int32_t side) {
  TPslSideState& s = sides_[side];
  for (int32_t n = 0; n < kSlots; ++n) {
    s.CursorRow = s.CursorRow <= 0 ? kLastRow : std::min(s.CursorRow - 1, kLastRow);
    if (s.PlacedCount >= kSlots || s.Placed[s.CursorRow] == 0) {
      return;
    }
  }
}

void TQXPSLScene::CursorDown(int32_t side) {
  TPslSideState& s = sides_[side];
  for (int32_t n = 0; n < kSlots; ++n) {
    // A negative row or the last row wraps to 0; otherwise the row steps down by one and skips
    // placed rows as CursorUp does.
    s.CursorRow = (s.CursorRow >= kLastRow || s.CursorRow < 0) ? 0 : s.CursorRow + 1;
    if (s.PlacedCount >= kSlots || s.Placed[s.CursorRow] == 0) {
      return;
    }
  }
}

void TQXPSLScene::FormationPrev(int32_t side) {
  uint8_t& f = sides_[side].Formation;
  // Both 0 and any out-of-range byte become kLastFormation; FormationNext wraps kLastFormation and
  // anything above it to 0.
  f = (f == 0 || f > kLastFormation) ? kLastFormation : f - 1;
}

void TQXPSLScene::FormationNext(int32_t side) {
  uint8_t& f = sides_[side].Formation;
  f = f >= kLastFormation ? 0 : f + 1;
}

// Puts the cursor member into slot PlacedCount and moves the cursor down, and with place_all
// repeats until the side is full. A side already full is marked done instead. Filling the last
// slot always sounds and sets AllPlaced but not Done; silent mutes only the single-place sound.
void TQXPSLScene::Place(int32_t side, bool place_all, bool silent) {
  TPslSideState& s = sides_[side];
  for (;;) {
    if (s.AllPlaced != 0) {
      SideSound(side);
      s.Done = 1;
      return;
    }
    const int32_t m = std::clamp(s.CursorRow, 0, kLastRow);
    if (s.Placed[m] != 0 || s.PlacedCount < 0 || s.PlacedCount >= kSlots) {
      return;  // never place a member twice or past the last place
    }
    s.SlotOfMember[m] = s.PlacedCount;
    s.MemberOfSlot[s.PlacedCount] = m;
    s.Placed[m] = 1;
    ++s.PlacedCount;
    if (s.PlacedCount >= kSlots) {
      SideSound(side);
      s.AllPlaced = 1;
      return;
    }
    // CursorDown skips placed rows, so each pass of place_all takes the next unplaced member below
    // the cursor, wrapping to the top.
    CursorDown(side);
    if (!place_all) {
      if (!silent) {
        SideSound(side);
      }
      return;
    }
  }
}

// Takes back only the latest placement, in slot PlacedCount - 1, reopens the side and puts the
// cursor on the returned member. The slot is cleared even when its member entry is out of range.
void TQXPSLScene::Undo(int32_t side) {
  TPslSideState& s = sides_[side];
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
  SideSound(side);
}

void TQXPSLScene::AutoPlace(int32_t side, bool fast) {
  TPslSideState& s = sides_[side];
  // Unhurried, the side confirms at the next beat after the one that placed its last member.
  const bool was_all_placed = s.AllPlaced != 0;
  do {
    if (s.PlacedCount >= kSlots) {
      break;
    }
    // At the kPaceFirst beat the seed either places the cursor member or skips down one unplaced
    // row, and the kPaceSecond beat always places. For example, seed 42 skips at count 0 (42 % 7
    // is 0), places at 1 (42 % 3 is 0), skips at 2 (42 % 5 is 2) and places at 3 (42 % 2 is 0).
    // From count 4 on it always places, and with DevDataMode 1 it never skips.
    if (pace_count_ == kPaceFirst || fast) {
      const int32_t seed = cpu_seed_[side];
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
        CursorDown(side);
        if (!fast) {
          SideSound(side);
        }
      }
      // When fast, a skip is followed by a placement in the same pass, so the loop fills one slot
      // per pass until the side is full.
      if (place || fast) {
        Place(side, false, false);
      }
    } else if (pace_count_ == kPaceSecond) {
      Place(side, false, false);
    }
  } while (fast && s.PlacedCount < kSlots);
  if (s.AllPlaced != 0 && s.Done == 0) {
    // A fast side is marked done in the same step that fills it, without the confirming sound.
    if (fast) {
      s.Done = 1;
    } else if (was_all_placed && (pace_count_ == kPaceFirst || pace_count_ == kPaceSecond)) {
      s.Done = 1;
      SideSound(side);
    }
  }
}

void TQXPSLScene::HumanSide(int32_t side, int32_t player) {
  TPslSideState& s = sides_[side];
  const TMenuPad pad{InputForPlayer(player)};
  const uint32_t slot_member = glb_->Room.SlotToMember[static_cast<size_t>(player)];
  // A room slot mapping to no member gives -1, which also turns off mouse input. A mouse is read
  // only for this member's own slot while it is not locked, so any other player's mouse reads as
  // no clicks.
  const int32_t member = slot_member < kMembers ? static_cast<int32_t>(slot_member) : -1;
  const bool own_mouse =
      member >= 0 && member == Room().OwnSlot() && services_.Input != nullptr && mouse_locked_ == 0;
  const TSceneMouse mouse = own_mouse ? services_.Input->Mouse(member) : TSceneMouse{};
  // A click on the court diagram changes the formation and does nothing else.
  bool click_used = false;
  if (s.Done == 0) {
    const bool on_diagram = IsMouseInRect(kRectDiagram + side, member, false);
    if (pad.Dir(TPadDir::kLeft) || (on_diagram && mouse.LeftClick != 0)) {
      FormationPrev(side);
      SideSound(side);
      click_used = on_diagram && mouse.LeftClick != 0;
    } else if (pad.Dir(TPadDir::kRight) || (on_diagram && mouse.RightClick != 0)) {
      FormationNext(side);
      SideSound(side);
      click_used = on_diagram && mouse.RightClick != 0;
    }
  }
  if (s.AllPlaced == 0) {
    if (pad.Dir(TPadDir::kUp)) {
      CursorUp(side);
      SideSound(side);
    } else if (pad.Dir(TPadDir::kDown)) {
      CursorDown(side);
      SideSound(side);
    } else {
      // With no up or down press, IsMouseInRect over an unplaced row's rectangle moves the cursor
      // to that row.
      for (int32_t row = 0; row < kSlots; ++row) {
        if (s.Placed[row] == 0 && IsMouseInRect(kSlots * side + row, member, true)) {
          s.CursorRow = row;
          SideSound(side);
        }
      }
    }
  }
  const bool left_click = mouse.LeftClick != 0 && !click_used;
  // Button 1 or a left click places one member, while button 3 places all the rest and confirms.
  // On a full side any of them confirms, and a click already used for the formation places
  // nothing.
  if (s.Done == 0 && (pad.Pressed(kButton1) || pad.Pressed(kButton3) || left_click)) {
    if (s.AllPlaced != 0) {
      SideSound(side);
      s.Done = 1;
    } else if (pad.Pressed(kButton3)) {
      Place(side, true, false);
      s.Done = 1;
    } else {
      Place(side, false, false);
    }
    return;
  }
  // Undo runs only in a step with no confirm press. It can reopen a side that is already done.
  if (pad.Pressed(kButton2) || (mouse.RightClick != 0 && !click_used)) {
    Undo(side);
  }
}

void TQXPSLScene::Watch() {
  TQXSceneSettings& s = Data().Settings;
  const TMenuPad pad1{InputForPlayer(0)};
  // While TeamSelectFresh is set, both sides place themselves. A left, right or button 1 press on
  // pad 1 clears everything and hands both sides to pad 1, side 0 first.
  if (s.TeamSelectFresh != 0) {
    if (pad1.Dir(TPadDir::kLeft) || pad1.Dir(TPadDir::kRight) || pad1.Pressed(kButton1)) {
      // The player takes over and sets both sides itself.
      InitSelections();
      s.TeamSelectFresh = 0;
      return;
    }
    AutoPlace(0, cpu_fast_ != 0);
    AutoPlace(1, cpu_fast_ != 0);
    return;
  }
  if (sides_[0].Done == 0) {
    // Placing the seventh member hands over to side 1 at once; a side reopened with all seven
    // placed stays open until the player confirms it or takes a member back.
    const bool was_all_placed = sides_[0].AllPlaced != 0;
    HumanSide(0, 0);
    if (!was_all_placed && sides_[0].AllPlaced != 0) {
      sides_[0].Done = 1;
    }
    return;
  }
  if (sides_[1].PlacedCount == 0 && sides_[1].Done == 0 && pad1.Pressed(kButton2)) {
    // Back to side 0 with every member where it stood.
    sides_[0].Done = 0;
    return;
  }
  // Pad 1 also sets side 1 once side 0 is done.
  HumanSide(1, 0);
}

}  // namespace qx

/*
 * Runs the team select's per-frame logic. Each step loads both side states from the global record,
 * applies peers' records when online, and lets the mode's handler edit the states. It confirms
 * once both sides are decided or side 0 asked to go back, then counts down, writes this member's
 * sync records and stores the states again. The global record is therefore the only side state
 * kept between steps, and it is also what Draw reads. Once wait_count_ is 0, the step picks the
 * next scene from side 0's Back flag.
 */
#include "app/scenes/team_select/team_select_scene.h"

#include "app/scene/scene_input.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kQuickPickTeams = 23;    // the quick pick never lands on the last team
constexpr int32_t kRouletteSpinEnd = 106;  // the roulette shows a new team until here
constexpr int32_t kRouletteEvery = 15;
constexpr int32_t kRouletteDecide = 150;  // the roulette stops here
constexpr int32_t kGuestFollowWait = 8;   // a guest leaves this many frames after the host
constexpr int32_t kTeamMusic = 0;

// Sync record bytes of this scene.
constexpr int kRecSide = 0;
constexpr int kRecDecided = 1;
constexpr int kRecTeam = 2;
constexpr int kRecReady = 3;
constexpr int kRecBack = 4;
// Side byte written by a member who plays neither side.
constexpr uint8_t kWatcherSide = 255;

// Each byte is checked before use: side 0, 1 or 255, a team below kRosterTeams, and flags passing
// IsFlagByte, so a team byte from a record can't leave the roster.
bool RecordInRange(TConstSyncRecord r) {
  const bool side_ok = r[kRecSide] <= 1 || r[kRecSide] == kWatcherSide;
  return side_ok && r[kRecTeam] < kRosterTeams && IsFlagByte(r[kRecDecided]) &&
         IsFlagByte(r[kRecReady]) && IsFlagByte(r[kRecBack]);
}

}  // namespace

TQXTSLScene::TQXTSLScene(const TSceneLinks& links, const TMenuServices& services)
    : TSetupScene(links, scTeamSelect, services) {
  // Calling Enter here gives a new scene the same fresh state as a re-entered one.
  Enter();
}

void TQXTSLScene::Enter() {
  TSetupScene::Enter();
  ready_ = 0;
  roulette_count_ = 0;
  if (!Linked()) {
    return;
  }
  TQXSceneSettings& s = Data().Settings;
  for (int32_t side = 0; side < 2; ++side) {
    // Each side's quick pick for the watch mode is drawn here, and its formation goes back to 0.
    team_seed_[side] = Random(kQuickPickTeams);
    s.Formation[side] = 0;
  }
  // Marks the watch mode as untouched; Watch clears it on the first input, after which it behaves
  // as the tournament.
  s.TeamSelectFresh = 1;
  glb_->ClearSceneSync();
  for (int32_t side = 0; side < 2; ++side) {
    TTslSideState st{};
    // Only offline does a side keep its team from the settings; online, the value-initialised
    // state starts at team 0.
    if (glb_->Net.ConnectionChoice.load() == ckOffline) {
      st.Team = static_cast<uint8_t>(TeamInRange(s.Team[side]));
    }
    // This preset forces team 0 on both sides in one-to-one, in the settings as well.
    if (AltPresetMode == 1 && s.Mode == mmOneToOne) {
      st.Team = 0;
      s.Team[side] = 0;
    }
    StoreTslSide(*glb_, side, st);
  }
}

void TQXTSLScene::Step() {
  if (!BeginStep()) {
    return;
  }
  PlayBgmOnce(kTeamMusic);
  UpdateMouseLock();
  std::array<TTslSideState, 2> st = {LoadTslSide(*glb_, 0), LoadTslSide(*glb_, 1)};
  // Once wait_count_ is 0, the scene leaves: to the mode select if side 0 asked to go back,
  // otherwise to the versus card with both teams saved in range.
  if (wait_count_ == 0) {
    if (st[0].Back != 0) {
      next_scene_no_ = scModeSelect;
      return;
    }
    next_scene_no_ = scVersus;
    for (int32_t side = 0; side < 2; ++side) {
      Data().Settings.Team[side] = static_cast<uint8_t>(TeamInRange(st[side].Team));
    }
    if (services_.Sound != nullptr) {
      services_.Sound->StopAll();
    }
    return;
  }
  const bool online = Room().Online();
  if (online) {
    // Peer records go in before local input, so the handlers work on the room's latest teams.
    ApplyPeers(st);
  }
  // No side is edited once decided_ is set or while waiting_for_peers_ holds.
  if (decided_ == 0 && !waiting_for_peers_) {
    switch (Data().Settings.Mode) {
      case mmOneToOne:
        OneToOne(st);
        break;
      case mmWatch:
        Watch(st);
        break;
      default:  // the tournament
        Tournament(st);
        break;
    }
  }
  // cursor_ cycles 0..29 for the blink, and roulette_count_ grows every step since Enter.
  cursor_ = (cursor_ + 1) % kBlinkFrames;
  ++roulette_count_;
  // Example: side 0 decided and side 1 open is incomplete unless side 0's Back is set.
  const bool complete = (st[0].TeamDecided != 0 && st[1].TeamDecided != 0) || st[0].Back != 0;
  if (decided_ == 0 && !waiting_for_peers_ && complete) {
    Confirm(online);
  }
  CountDown();
  if (online) {
    WriteOwnRecords(st);
  }
  // Stored after the records are written, every step, so Draw and the next step see this frame's
  // result.
  StoreTslSide(*glb_, 0, st[0]);
  StoreTslSide(*glb_, 1, st[1]);
}

bool TQXTSLScene::EditSide(int32_t side, int32_t player, std::array<TTslSideState, 2>& st,
                           bool back_undoes) {
  const TMenuPad pad{InputForPlayer(player)};
  // The mouse belonging to the room member in this player slot; an unassigned slot passes -1.
  const uint32_t member = glb_->Room.SlotToMember[static_cast<size_t>(player)];
  const int32_t mouse = member < kMembers ? static_cast<int32_t>(member) : -1;
  TTslSideState& s = st[static_cast<size_t>(side)];
  if (pad.Dir(TPadDir::kLeft) || IsRectClicked(kRectLeft + side, mouse, false, false)) {
    // Teams wrap: left from 0 gives kRosterTeams - 1, and right from the last gives 0.
    s.Team = static_cast<uint8_t>(s.Team == 0 ? kRosterTeams - 1 : s.Team - 1);
    SideSound(side);
  } else if (pad.Dir(TPadDir::kRight) || IsRectClicked(kRectRight + side, mouse, false, false)) {
    s.Team = static_cast<uint8_t>(s.Team >= kRosterTeams - 1 ? 0 : s.Team + 1);
    SideSound(side);
  }
  // Deciding returns at once, so a back press in the same frame can't also undo it.
  if (pad.Pressed(kButton1) || pad.Pressed(kButton3) ||
      IsRectClicked(kRectName + side, mouse, false, false)) {
    s.TeamDecided = 1;
    SideSound(side);
    return true;
  }
  if (pad.Pressed(kButton2) || RightClicked(mouse)) {
    // With back_undoes the back press re-opens side 0 rather than setting Back.
    if (back_undoes) {
      st[0].TeamDecided = 0;
    } else {
      s.Back = 1;
    }
  }
  return false;
}

void TQXTSLScene::Tournament(std::array<TTslSideState, 2>& st) {
  // Player 1 picks its own team, then the computer's; going back from the
  // computer's team re-opens its own.
  if (st[0].TeamDecided == 0) {
    EditSide(0, 0, st, false);
  } else {
    EditSide(1, 0, st, true);
  }
}

void TQXTSLScene::OneToOne(std::array<TTslSideState, 2>& st) {
  // Set when the side played by room member 0 decides in this frame; only side 1 checks it.
  bool first_player_decided = false;
  for (int32_t side = 0; side < 2; ++side) {
    const uint32_t member = glb_->Room.SlotToMember[static_cast<size_t>(side)];
    TTslSideState& s = st[static_cast<size_t>(side)];
    if (member >= kMembers) {
      // Nobody plays this side: the computer does, with the team shown, so the room never
      // waits for a side nobody can decide.
      s.TeamDecided = 1;
      continue;
    }
    if (side == 1 && first_player_decided) {
      continue;  // the other side waits for the next frame
    }
    if (s.TeamDecided == 0) {
      // The side number doubles as the player slot: slot 0 edits side 0, slot 1 side 1.
      if (EditSide(side, side, st, false) && member == 0) {
        first_player_decided = true;
      }
      continue;
    }
    const TMenuPad pad{InputForPlayer(side)};
    if (pad.Pressed(kButton2) || RightClicked(static_cast<int32_t>(member))) {
      // Example: with both sides decided, back on side 1 re-opens side 0 and leaves side 1
      // decided; with side 0 open, side 1 re-opens itself.
      TTslSideState& undone = (side == 1 && st[0].TeamDecided != 0) ? st[0] : s;
      undone.TeamDecided = 0;
    }
  }
}

void TQXTSLScene::Watch(std::array<TTslSideState, 2>& st) {
  TQXSceneSettings& settings = Data().Settings;
  // Once touched, the watch mode runs exactly like the tournament.
  if (settings.TeamSelectFresh == 0) {
    Tournament(st);
    return;
  }
  const TMenuPad pad{InputForPlayer(0)};
  const int32_t own = Room().OwnSlot();
  const TSceneMouse mouse = services_.Input != nullptr && mouse_locked_ == 0
                                ? services_.Input->Mouse(own)
                                : TSceneMouse{};
  // Button 3 takes both quick picks as final at once.
  if (pad.Pressed(kButton3)) {
    for (int32_t side = 0; side < 2; ++side) {
      st[static_cast<size_t>(side)].Team = static_cast<uint8_t>(team_seed_[side]);
      st[static_cast<size_t>(side)].TeamDecided = 1;
    }
    settings.TeamSelectFresh = 0;
    return;
  }
  // Any other input from player 1, or a left click from slot 0, stops the roulettes and opens both
  // sides for picking by hand.
  if (pad.Dir(TPadDir::kLeft) || pad.Dir(TPadDir::kRight) || pad.Pressed(kButton1) ||
      (own == 0 && mouse.LeftClick != 0)) {
    settings.TeamSelectFresh = 0;
    st[0].TeamDecided = 0;
    st[1].TeamDecided = 0;
    return;
  }
  if (pad.Pressed(kButton2) || (own == 0 && mouse.RightClick != 0)) {
    st[0].Back = 1;
    return;
  }
  for (int32_t side = 0; side < 2; ++side) {
    if (st[static_cast<size_t>(side)].TeamDecided == 0) {
      Roulette(st[static_cast<size_t>(side)], side);
    }
  }
}

void TQXTSLScene::Roulette(TTslSideState& side, int32_t side_no) {
  // Example: a new team is drawn at counts 0, 15, ..., 105 (eight spins, silent at 0), and the
  // side is decided at 150; a repeat of the shown team gets one redraw.
  if (roulette_count_ < kRouletteSpinEnd && roulette_count_ % kRouletteEvery == 0) {
    int32_t t = Random(kRosterTeams);
    if (t == side.Team) {
      t = Random(kRosterTeams);
    }
    if (roulette_count_ > 0) {
      SideSound(side_no);
    }
    side.Team = static_cast<uint8_t>(t);
  }
  if (roulette_count_ == kRouletteDecide) {
    side.TeamDecided = 1;
  }
}

void TQXTSLScene::ApplyPeers(std::array<TTslSideState, 2>& st) {
  const TMenuRoom room = Room();
  const auto apply = [this, &st](TConstSyncRecord r) {
    // Callers apply only records whose side byte is 0 or 1, which this index relies on.
    TTslSideState& s = st[r[kRecSide]];
    s.Team = r[kRecTeam];
    s.TeamDecided = r[kRecDecided];
    s.Back = r[kRecBack];
    // A changed check byte means the peer acted, so its side sounds once per change.
    if (r[kSyncCheckByte] != s.LastPeerCheck) {
      s.LastPeerCheck = r[kSyncCheckByte];
      SideSound(r[kRecSide]);
    }
  };
  if (room.Host()) {
    // The host is all ready only if it is ready itself and each present member's record is here,
    // in range and ready.
    bool all_ready = ready_ != 0;
    for (int32_t m = 1; m < kMembers; ++m) {
      const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scTeamSelect, m);
      if (!room.IsMember(m)) {
        continue;
      }
      if (r[kSyncSceneByte] != scTeamSelect) {
        all_ready = false;  // not here yet: its choice has not reached us
        continue;
      }
      if (!RecordInRange(r)) {
        all_ready = false;  // a damaged record never counts as ready
        continue;
      }
      // A member's record is applied only for a side it decides, so it can't set the other side's
      // team.
      if (r[kRecSide] <= 1 && DecidesSide(m, r[kRecSide])) {
        apply(r);
      }
      all_ready = all_ready && r[kRecReady] != 0;
    }
    // A full ready decides the scene only after Confirm has left the host waiting.
    if (waiting_for_peers_ && all_ready) {
      decided_ = 1;
    }
    return;
  }
  // A guest reads the host's record to learn which scene the host is in.
  const TConstSyncRecord host = ReceivedSyncRecord(*glb_, scTeamSelect, 0);
  const uint8_t scene = host[kSyncSceneByte];
  if (scene == scTeamSelect) {
    // While the host is here, the guest takes the two side records the host fills in
    // WriteOwnRecords, skipping any side it decides itself.
    for (int32_t i = 0; i < 2; ++i) {
      const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scTeamSelect, i);
      if (RecordInRange(r) && r[kRecSide] <= 1 && !DecidesSide(room.OwnSlot(), r[kRecSide])) {
        apply(r);
      }
    }
    if (RecordInRange(host) && host[kRecReady] != 0) {
      TakeHostReady();
    }
    return;
  }
  // The host left only after this member said ready, and the way it took agrees with its last
  // record here; anything else is a late record from before the host came here.
  const bool back = st[0].Back != 0;
  if (ready_ != 0 && ((scene == scVersus && !back) || (scene == scModeSelect && back))) {
    FollowHost(kGuestFollowWait);
  }
}

void TQXTSLScene::WriteOwnRecords(const std::array<TTslSideState, 2>& st) {
  const TMenuRoom room = Room();
  const auto fill = [this](TSyncRecord rec, int32_t side, const TTslSideState* s) {
    // A member without a side writes side 255 with team and flags 0, keeping only its ready byte.
    rec[kRecSide] = side >= 0 ? static_cast<uint8_t>(side) : kWatcherSide;
    rec[kRecDecided] = s != nullptr ? s->TeamDecided : 0;
    rec[kRecTeam] = s != nullptr ? s->Team : 0;
    rec[kRecReady] = ready_;
    rec[kRecBack] = s != nullptr ? s->Back : 0;
    rec[kSyncSceneByte] = scTeamSelect;
  };
  if (room.Host()) {
    // The host writes one record per side; a guest writes a single record for its own side.
    fill(OwnSyncRecord(*glb_, scTeamSelect, 0), 0, &st[0]);
    fill(OwnSyncRecord(*glb_, scTeamSelect, 1), 1, &st[1]);
    return;
  }
  // OwnSide is negative for a member who plays no side.
  const int32_t side = room.OwnSide();
  fill(OwnSyncRecord(*glb_, scTeamSelect, 0), side,
       side >= 0 ? &st[static_cast<size_t>(side)] : nullptr);
}

void TQXTSLScene::UpdateMouseLock() {
  // Offline one-to-one leaves the mouse out: two players share one screen. Worked out
  // afresh each frame, so no earlier visit leaves the lock behind.
  const bool one_to_one = Data().Settings.Mode == mmOneToOne;
  mouse_locked_ = (one_to_one && !Room().InRoom()) ? 1 : 0;
}

}  // namespace qx

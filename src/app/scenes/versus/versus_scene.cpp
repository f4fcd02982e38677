/*
 * Runs the versus card between team setup and the position select. Enter clears both sides' order
 * tables and formations and the scene sync. Step plays the jingle once and moves on when
 * wait_count_ reaches zero. Before that, it confirms on button 1, button 3, a click or after 360
 * frames. Online, Step first applies the peers' sync records and, at its end, writes this member's
 * own record with its slot, its ready flag and the scene byte. In a room, the host decides when
 * every member is ready, and guests follow the host. Draw shows a loading line once decided, or
 * otherwise the caption and both teams.
 */
#include "app/scenes/versus/versus_scene.h"

#include "app/scene/menu_sync.h"
#include "app/scene/scene_input.h"
#include "app/scenes/team_screens/team_screen.h"
#include "data/glb_record.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/match_env.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kJingle = 5;        // short sound played once on arrival
constexpr int32_t kShowFrames = 360;  // six seconds
constexpr int32_t kGuestFollowWait = 8;
constexpr int32_t kLoadingRow = 14;  // y 112
constexpr int32_t kCaptionRow = 2;
constexpr int32_t kNetMatchKinds = 4;

// Sync record bytes of this scene.
constexpr int kRecSlot = 0;
constexpr int kRecReady = 1;

// Chooses the caption by mode. One-to-one has three cases: English, in a room, and a Japanese
// caption by NetMatch. Watch has its own caption, and every other mode gets the tournament
// caption.
const char* Caption(const TQXSceneSettings& s, bool in_room, bool english) {
  static constexpr const char* kJapaneseOneToOne[kNetMatchKinds] = {
      "たいせんじあい＿（＿１Ｐ＿ＶＳ＿２Ｐ＿）", "せっていじあい＿（＿１Ｐ＿ＶＳ＿ＮＥＴ＿）",
      "かすたむじあい＿（＿１Ｐ＿ＶＳ＿ＮＥＴ＿）", "いべんとじあい＿（＿１Ｐ＿ＶＳ＿ＮＥＴ＿）"};
  if (s.Mode == mmOneToOne) {
    if (english) {
      return "ＯＮＥ＿ＴＯ＿ＯＮＥ＿（＿１Ｐ＿ＶＳ＿２Ｐ＿）";
    }
    if (in_room) {
      return "たいせんじあい＿（＿ＭＵＬＴＩ＿ＰＬＡＹ＿）";
    }
    // A NetMatch of 4 or more falls back to entry 0; for example, 7 gives the first caption.
    return kJapaneseOneToOne[s.NetMatch < kNetMatchKinds ? s.NetMatch : 0];
  }
  if (s.Mode == mmWatch) {
    return english ? "ＷＡＴＣＨ＿ＧＡＭＥ＿（ＣＯＭ＿ＶＳ＿ＣＯＭ）"
                   : "かんせんじあい＿（ＣＯＭ＿ＶＳ＿ＣＯＭ）";
  }
  return english ? "ＴＯＵＲＮＡＭＥＮＴ＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）"
                 : "かちぬきじあい＿（＿１Ｐ＿ＶＳ＿ＣＯＭ）";
}

}  // namespace

TQXVSScene::TQXVSScene(const TSceneLinks& links, const TMenuServices& services)
    : TSetupScene(links, scVersus, services) {
  Enter();
}

void TQXVSScene::Enter() {
  TSetupScene::Enter();
  ready_ = 0;
  if (!Linked()) {
    return;
  }
  TQXSceneSettings& s = Data().Settings;
  for (int32_t side = 0; side < 2; ++side) {
    for (int32_t i = 0; i < kRosterMembers; ++i) {
      s.SlotOfMember[side][i] = -1;
      s.MemberOfSlot[side][i] = -1;
    }
    s.Formation[side] = 0;
  }
  glb_->ClearSceneSync();
}

void TQXVSScene::Step() {
  if (!BeginStep()) {
    return;
  }
  const TMenuRoom room = Room();
  const bool online = room.Online();
  if (online) {
    ApplyPeers();
  }
  if (bgm_started_ == 0) {
    if (services_.Sound != nullptr) {
      services_.Sound->PlaySSE(kJingle, true, 0);
    }
    bgm_started_ = 1;
  }
  if (wait_count_ == 0) {
    next_scene_no_ = scPosSelect;
    if (services_.Sound != nullptr) {
      services_.Sound->StopAll();
    }
    return;
  }
  const TMenuPad pad{InputForPlayer(0)};
  const int32_t own = room.OwnSlot();
  const bool click = services_.Input != nullptr && services_.Input->Mouse(own).LeftClick != 0;
  bool proceed = pad.Pressed(kButton1) || pad.Pressed(kButton3) || click;
  // cursor_ counts the frames shown. At frame 360 it wraps to 0 and forces a confirm, just as a
  // press would.
  if (++cursor_ >= kShowFrames) {
    cursor_ = 0;
    proceed = true;
  }
  if (proceed) {
    Confirm(online);
  }
  CountDown();
  if (online) {
    // This is written on every online frame. The scene byte lets peers tell that the slot and
    // ready bytes belong to the versus card and not to a neighbouring scene.
    TSyncRecord rec = OwnSyncRecord(*glb_, scVersus, 0);
    rec[kRecSlot] = static_cast<uint8_t>(own);
    rec[kRecReady] = ready_;
    rec[kSyncSceneByte] = scVersus;
  }
}

void TQXVSScene::ApplyPeers() {
  // The host is member 0, so the loop starts at 1 and skips indexes that are not in the room. Any
  // member still on another scene, or not yet ready, holds the card. Readiness starts from the
  // host's own ready_.
  if (Room().Host()) {
    // Every member's press counts: the card moves on when all of them are ready.
    bool all_ready = ready_ != 0;
    for (int32_t m = 1; m < kMembers; ++m) {
      const TConstSyncRecord r = ReceivedSyncRecord(*glb_, scVersus, m);
      if (Room().IsMember(m)) {
        all_ready = all_ready && r[kSyncSceneByte] == scVersus && r[kRecReady] == 1;
      }
    }
    // decided_ is only ever set here, never cleared, so later frames leave the host's countdown as
    // it stands.
    if (all_ready && decided_ == 0) {
      decided_ = 1;
    }
    return;
  }
  const TConstSyncRecord host = ReceivedSyncRecord(*glb_, scVersus, 0);
  const uint8_t scene = host[kSyncSceneByte];
  if (scene == scVersus && host[kRecReady] == 1) {
    TakeHostReady();
  } else if (scene == scPosSelect && ready_ != 0) {
    FollowHost(kGuestFollowWait);  // the host left once we said ready
  }
}

void TQXVSScene::Draw() {
  TBaseScene::Draw();
  if (!Linked()) {
    return;
  }
  DrawBand(kMenuLayer, glb_->Net.ConnectionChoice.load());
  const bool english = glb_->IsEnglish();
  // Once decided, or while heading to the match, only the loading line is drawn.
  if (decided_ != 0 || next_scene_no_ == scMatch) {
    DrawMenuLine(Sjis(english ? "ＮＯＷ＿ＬＯＡＤＩＮＧ" : "よみこみちゅう…"), kLoadingRow,
                 kMenuTextLayer, 0, false, 0);
    return;
  }
  const bool in_room = Room().InRoom();
  DrawMenuLine(Sjis(Caption(Data().Settings, in_room, english)), kCaptionRow, kMenuTextLayer, 0,
               true, 0);
  if (services_.Painter != nullptr) {
    services_.Painter->DrawText(144, 56, kMenuTextLayer,
                                Sjis(english ? "ＴＥＡＭ＿＿＿＿＿＿＿＿＿ＶＳ＿＿＿＿ＴＥＡＭ"
                                             : "ちーむ＿＿＿＿＿＿＿＿＿＿ＶＳ＿＿＿＿ちーむ"),
                                0);
  }
  DrawSide(0, english);
  DrawSide(1, english);
}

void TQXVSScene::DrawSide(int32_t side, bool english) {
  const TQXSceneSettings& s = Data().Settings;
  const int32_t team = TeamInRange(s.Team[side]);
  // Side 1 is drawn kSideDx pixels to the right of side 0.
  const int32_t x0 = kSideDx * side;
  if (services_.Painter != nullptr) {
    DrawRatingLabels(*services_.Painter, english, side, 0);
  }
  DrawTeamStats(side, team, false);
  if (services_.Roster == nullptr || services_.Painter == nullptr) {
    return;
  }
  DrawItemDigits(*services_.Roster, team, x0 + 176, 56, true);
  for (int32_t m = 0; m < kRosterMembers; ++m) {
    DrawMemberRow(*services_.Painter, *services_.Roster, english, side, team, m, 1, true);
  }
  // The order tables are reset on arrival: until an order exists the team's first member
  // stands for it.
  const int32_t first = s.MemberOfSlot[side][0];
  // An order slot outside 0..kRosterMembers-1 shows member 0. After Enter, every slot is -1, so
  // the head shown is always the first member's.
  const int32_t member = (first >= 0 && first < kRosterMembers) ? first : 0;
  services_.Roster->DrawHead(side, team, member, x0 + 198, 44, kMenuTextLayer, false);
  services_.Roster->DrawBody(side, team, x0 + 195, 53, kMenuTextLayer);
}

}  // namespace qx

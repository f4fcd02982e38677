/*
 * Runs the title screen on top of the title menu. Enter resets the match settings and the network
 * flags and puts the ball at the court centre. Step counts idle frames and, once they reach the
 * limit or button 2 is pressed, starts the attract demo and sets decided_. Once decided_ is set,
 * wait_count_ counts down by one per frame. When it reaches zero, ConfirmAction takes over on
 * every later frame: it either confirms the menu, or prepares the demo once and then waits for the
 * session to start the match. Draw layers the picture, credit, menu and ball.
 */
#include "app/scenes/title/title_scene.h"

#include <algorithm>

#include "app/net/session_event.h"
#include "app/scene/menu_sync.h"
#include "app/scenes/match/match_scene.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/int_math.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/char_draw.h"
#include "match/match_env.h"
#include "sound_input/di_vek.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kPictureLayer = 12;
constexpr int32_t kTextLayer = 13;
constexpr int32_t kTitleBgm = 0;
constexpr int32_t kVolumeFrame = 10;  // the blink frame that applies the volumes again
constexpr int32_t kButton2 = 1;
constexpr int32_t kSides = 2;
constexpr int32_t kCourts = 5;
// The ball rests at the court centre, in 1/100 pixel.
constexpr int32_t kBallX = 25600;
constexpr int32_t kBallZ = 5600;

}  // namespace

TQXOPScene::TQXOPScene(const TSceneLinks& links, const TMenuServices& services, TMatchSceneArt* art,
                       std::function<void()> shuffle_rosters)
    : TTitleMenuScene(links, scTitle, services),
      art_(art),
      shuffle_rosters_(std::move(shuffle_rosters)) {
  Enter();
}

void TQXOPScene::Enter() {
  TTitleMenuScene::Enter();
  idle_count_ = 0;
  // Without the global record or the match block, Enter stops after the base reset, and Step and
  // Draw do nothing further.
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  TSceneData& data = Data();
  TQXSceneSettings& s = data.Settings;
  // The copy is taken first so that the variant, greeting and both teams survive the reset of
  // every other setting.
  const TQXSceneSettings kept = s;
  s = TQXSceneSettings{};
  s.DataVariant = kept.DataVariant;
  s.GreetingKind = kept.GreetingKind;
  s.Team[0] = kept.Team[0];
  s.Team[1] = kept.Team[1];
  // A value of -1 in both order tables means no member has a slot yet.
  for (int32_t side = 0; side < kSides; ++side) {
    std::fill_n(s.SlotOfMember[side], kSideMembers, -1);
    std::fill_n(s.MemberOfSlot[side], kSideMembers, -1);
  }
  if constexpr (RegionalEdition == 1) {
    TitleOptions().ComLevel = kLevelEasy;  // every arrival starts on EASY
  }
  if (glb_->Net.NetEvents.DemoMode.load() != 0) {
    bgm_started_ = 1;  // the title music played on through the demo
  }
  glb_->Net.LoggedIn = 0;
  glb_->Net.LoginFailed = 0;
  glb_->Net.NameSet = 0;
  glb_->Net.PortsOpen = 0;
  glb_->Net.NetEvents.Clear();
  // A mode select left by a reset or a lost connection may have left the microphone open.
  if (services_.Mic != nullptr) {
    services_.Mic->Stop();
  }
  TZahyou& ball = all_ob_tx_->Positions[kBallPosIndex];
  ball.X = kBallX;
  ball.Y = 0;
  ball.Z = kBallZ;
}

void TQXOPScene::Step() {
  TGenScene::Step();
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  PlayBgmOnce(kTitleBgm);
  // cursor_ is the menu's blink counter, so the volumes are sent again only on the frame it equals
  // 10.
  if (cursor_ == kVolumeFrame && services_.Sound != nullptr) {
    services_.Sound->SetVolume(glb_->Config.CfgData.BgmVolume, glb_->Config.CfgData.SeVolume);
  }
  // A wait_count_ of zero means the confirm or demo countdown has run out. From then on, each
  // frame goes to ConfirmAction and skips the menu input.
  if (wait_count_ == 0) {
    ConfirmAction();
    return;
  }
  TDIVEK* pad = InputForPlayer(0);
  StepTitleMenu(pad);
  // Button 2 sets the count straight to the limit. The increment below is then skipped and the
  // equality check starts the demo on this same frame. For example, a count of 120 becomes 5340.
  if (pad != nullptr && pad->ButtonPressed(kButton2)) {
    idle_count_ = kTitleIdleFrames;
  }
  if (idle_count_ < kTitleIdleFrames) {
    ++idle_count_;
  }
  if (idle_count_ == kTitleIdleFrames) {
    StartDemo();
  }
  if (decided_ != 0) {
    StepTowardZero(wait_count_, 1);
  }
}

void TQXOPScene::StartDemo() {
  glb_->Net.NetEvents.DemoMode = 1;
  TQXSceneSettings& s = Data().Settings;
  s.Mode = mmWatch;
  s.Control = mcBothCpu;
  if (shuffle_rosters_) {
    shuffle_rosters_();
  } else {
    all_ob_tx_->ShuffleRosters(nullptr);
  }
  decided_ = 1;
}

void TQXOPScene::ConfirmAction() {
  if (glb_->Net.NetEvents.DemoMode.load() == 0) {
    ConfirmTitleMenu();
    return;
  }
  TakeConnectionChoice();
  // PrepareDemo sets RoomRequested. Later frames therefore neither prepare again nor move on until
  // SyncStarted is set, and then they go to the match.
  if (glb_->Net.NetEvents.SyncStarted.load() != 0) {
    next_scene_no_ = scMatch;
  } else if (glb_->Net.NetEvents.RoomRequested.load() == 0) {
    PrepareDemo();
  }
}

void TQXOPScene::PrepareDemo() {
  TSceneData& data = Data();
  TQXSceneSettings& s = data.Settings;
  s.Mode = mmWatch;
  s.Control = mcBothCpu;
  // The draws come in this order: side 0's team, side 1's team, the court.
  for (int32_t side = 0; side < kSides; ++side) {
    // The regional edition always pits team 0 against team 1. Other editions draw each side's team
    // at random.
    s.Team[side] = static_cast<uint8_t>(RegionalEdition == 1 ? side : Random(kRosterTeams));
  }
  // Member i takes slot i in both directions, so the two order tables stay each other's inverse.
  for (int32_t side = 0; side < kSides; ++side) {
    for (int32_t i = 0; i < kSideMembers; ++i) {
      s.SlotOfMember[side][i] = i;
      s.MemberOfSlot[side][i] = i;
    }
  }
  TAllObj& objs = *all_ob_tx_->AllObj;
  for (int32_t side = 0; side < kSides; ++side) {
    for (int32_t m = 0; m < kSideMembers; ++m) {
      objs.Player(side, m).Init();
    }
    objs.Team(side).Init();
    s.Formation[side] = PslFormation(*glb_, side);  // as the position select left it
  }
  // On the regional edition, EASY sets both triggers to 1 and both ranges to 4, and NORMAL sets
  // all four to 2. Any other level keeps its values.
  if constexpr (RegionalEdition == 1) {
    TQXOptionRec& opt = TitleOptions();
    if (opt.ComLevel == kLevelEasy) {
      opt.SuprTrig = 1, opt.SuprRng = 4, opt.NiceTrig = 1, opt.NiceRng = 4;
    } else if (opt.ComLevel == kLevelNormal) {
      opt.SuprTrig = 2, opt.SuprRng = 2, opt.NiceTrig = 2, opt.NiceRng = 2;
    }
  }
  s.Court = RegionalEdition == 1 ? 0 : Random(kCourts);
  glb_->Net.NetEvents.RoomRequested = 1;
  PostSessionEvent(glb_->Net.RsvEv, TReservedEvent::kLoadEnd);
}

// The credit goes on layer 12 and the menu on layer 13. Without art, the picture is skipped and
// the ball is drawn with null textures.
void TQXOPScene::Draw() {
  TGenScene::Draw();
  if (glb_ == nullptr || all_ob_tx_ == nullptr) {
    return;
  }
  if (art_ != nullptr) {
    art_->DrawTitlePicture(glb_->IsEnglish());
  }
  DrawCredit(kPictureLayer);
  DrawTitleMenu(kTextLayer);
  const TCharTextures* tex = art_ != nullptr ? art_->CharTextures() : nullptr;
  TGenQXDraw(renderer_, tex, *all_ob_tx_, all_ob_tx_->Env).DrawBall();
}

}  // namespace qx

/*
 * Runs one match, or the attract demo, for the scene system. Enter resets the result blocks, the
 * lag counters and the resync countdown, then builds a fresh TMatchRun over the shared match
 * block. Each Step hands control to that run, which calls back into this scene through the
 * TMatchRunHooks methods for sound, member readiness, the result and skipping it. When the run
 * reports its end, the scene picks the next scene from the phase, the winner and the settings; a
 * cut connection sends it to logout before the run steps. Draw shows the match only once a step
 * has run since Enter.
 */
#include "app/scenes/match/match_scene.h"

#include <algorithm>
#include <cstring>

#include "app/scene/scene_input.h"
#include "app/scenes/match/match_record.h"
#include "data/edition.h"
#include "data/glb_const.h"
#include "data/glb_links.h"
#include "data/glb_record.h"
#include "data/int_math.h"
#include "data/kana_name.h"
#include "data/scene_data.h"
#include "graphics/sprite_queue.h"
#include "match/all_ob_tx.h"
#include "match/all_obj.h"
#include "match/char_draw.h"
#include "match/char_rec.h"
#include "match/match_env.h"
#include "match/match_hash.h"
#include "platform/text_codec.h"
#include "sound_input/di_vek.h"
#include "sound_input/pad_hub.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kOverlayLayer = 1200000;
// A pending snapshot test sends this byte in place of the newest frame hash.
constexpr uint8_t kSnapshotMark = kRcvHashResync;  // the hash byte that asks for a snapshot

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

// Any court outside 0..4 falls back to court 0, which keeps both the court picture and the music
// index in range: court 7 draws court 0 and plays music 2.
int32_t ClampCourt(int32_t court) {
  return (court >= 0 && court <= 4) ? court : 0;
}

// Bytes of a fixed text field up to its first NUL, never past the field.
std::string FieldText(const char* field, size_t size) {
  // The search is limited to the field's size, so a field with no NUL gives all of its size bytes.
  const void* nul = std::memchr(field, 0, size);
  return std::string(
      field, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

}  // namespace

// Rounds up to whole seconds at 60 frames a second and caps the minutes at 99, so each part stays
// two digits. For example, 3601 frames gives (3601 + 59) / 60 = 61 s, shown as 01:01. Negative
// counts show 00:00. The digit strings are converted once and kept.
std::string FramesToTime(int32_t frames) {
  static const std::string digits[10] = {Sjis("０"), Sjis("１"), Sjis("２"), Sjis("３"),
                                         Sjis("４"), Sjis("５"), Sjis("６"), Sjis("７"),
                                         Sjis("８"), Sjis("９")};
  static const std::string colon = Sjis("：");
  const int32_t s = (std::max(frames, 0) + 59) / 60;
  const int32_t minutes = std::min(s / 60, 99);
  const int32_t seconds = s % 60;
  return digits[minutes / 10] + digits[minutes % 10] + colon + digits[seconds / 10] +
         digits[seconds % 10];
}

TQXScene::TQXScene(const TSceneLinks& links, const TMenuServices& services, TMatchSceneArt* art,
                   TMatchNet* net)
    : TTitleMenuScene(links, scMatch, services), art_(art), net_(net) {}

TMatchEnv& TQXScene::Env() const {
  return all_ob_tx_->Env;
}

bool TQXScene::Demo() const {
  return glb_ != nullptr && glb_->Net.NetEvents.DemoMode.load() != 0;
}

bool TQXScene::Online() const {
  return net_ != nullptr && net_->Active();
}

TDIVEK* TQXScene::Player1() const {
  return InputForPlayer(0);
}

void TQXScene::Enter() {
  TTitleMenuScene::Enter();
  // Cleared before any early return, so an Enter without objects never shows a stale match.
  draw_frame_ = false;
  // With no block or objects, no run is made and Step returns at once.
  if (all_ob_tx_ == nullptr || all_ob_tx_->AllObj == nullptr) {
    return;
  }
  Env().DemoMode = Demo();
  Env().Glb = glb_;  // a bad motion's text reaches the global error text
  if (glb_ != nullptr && services_.Pads != nullptr) {
    // Side s is played through the pad of player slot s (slot maps are fixed for a match).
    Env().Pads = {InputForPlayer(0), InputForPlayer(1)};
  }
  // Each Enter replaces the previous run, so a new match starts from the run's own Enter.
  run_ = std::make_unique<TMatchRun>(*all_ob_tx_, *all_ob_tx_->AllObj, Env());
  run_->Enter();
  if (art_ != nullptr) {
    art_->ClearNumbers();
  }
  if (!Demo() && services_.Sound != nullptr) {
    services_.Sound->StopAll();
  }
  if (glb_ != nullptr) {
    // Online, the frame counter and the skip counts restart, so every member counts the match from
    // zero.
    if (Online()) {
      glb_->LDt.Loop_c = 0;
      glb_->LDt.SkipCount = 0;
      ClearLag();
    }
    // Clears the result blocks that the ball counts into during play, so the last match's counts
    // are not carried over.
    std::memset(static_cast<void*>(glb_->Records.MatchResult.data()), 0,
                sizeof(TQXMatchResult) * glb_->Records.MatchResult.size());
    // MembersReady zeroes this once every member is in.
    glb_->Sync.ResyncCountdown = kResyncFrames;
  }
}

// Drops lag measured while waiting, so it does not delay the first frames of play. Called on an
// online Enter, on every MembersReady poll and before the countdown.
void TQXScene::ClearLag() {
  glb_->LDt.PeerLag = 0;
  glb_->LDt.SkipRsv = 0;
  for (TRcvDtRec& rec : glb_->Keys.UseRcvDtAll) {
    std::fill(std::begin(rec.Lag), std::end(rec.Lag), int16_t{0});
  }
}

void TQXScene::Log(const char* what) {
  if (glb_ != nullptr) {
    glb_->AddLog(Sjis(what) + std::to_string(glb_->LDt.Loop_c.load()));
  }
}

// Plays only while bgm_started_ is 0 and then sets it, so repeated calls play the sound once.
void TQXScene::StartWhistle() {
  if (bgm_started_ == 0) {
    bgm_started_ = 1;
    if (services_.Sound != nullptr) {
      services_.Sound->PlaySSE(6, false, 0);
    }
  }
}

void TQXScene::StartMusic() {
  if (services_.Sound != nullptr) {
    services_.Sound->PlayBGM(ClampCourt(Env().SceneData->Settings.Court) + 2);
  }
}

void TQXScene::StopMusic() {
  if (services_.Sound != nullptr) {
    services_.Sound->StopBGM(-1);
  }
}

void TQXScene::StepNumbers() {
  if (art_ != nullptr) {
    art_->StepNumbers();
  }
}

// Offline, members are ready at once. The host (slot 0) waits until no guest is still outside the
// match, holding Loop_c at 0 meanwhile so counting starts together. A guest sleeps half the
// average round trip and reports ready.
bool TQXScene::MembersReady() {
  if (!Online()) {
    return true;
  }
  bool ready = true;
  if (net_->OwnSlot() == 0) {
    ready = !GuestNotInMatchYet(glb_->Keys).has_value();
    if (!ready) {
      glb_->LDt.Loop_c = 0;
    }
  } else {
    net_->SleepMs(net_->AvgRttMs() / 2);
  }
  if (ready) {
    glb_->Sync.ResyncCountdown = 0;
  }
  ClearLag();
  return ready;
}

void TQXScene::BeforeCountdown() {
  if (Online()) {
    ClearLag();
  }
}

void TQXScene::AfterObjects() {
  if (Demo()) {
    DemoMenu();
  }
}

bool TQXScene::SkipResult() {
  // In lock-step play the result is never skipped from here. Otherwise a button 0 press on player
  // 1's pad skips it.
  if (glb_->Keys.LockStepOn.load() != 0) {
    return false;
  }
  TDIVEK* pad = Player1();
  return pad != nullptr && pad->ButtonPressed(0);
}

void TQXScene::Step() {
  TGenScene::Step();
  if (run_ == nullptr || glb_ == nullptr) {
    return;
  }
  // Checked before the run steps, so a cut connection leaves without stepping the match again.
  if (glb_->Net.NetEvents.CutFlag.load() != 0) {
    Log("切断:");
    next_scene_no_ = scLogout;
    return;
  }
  // True when the run has finished; the phase tells the demo's end apart from a played match's
  // end.
  if (run_->Step(*this)) {
    if (run_->Phase() == mpDemoEnd) {
      next_scene_no_ = scTitle;
      glb_->Net.NetEvents.DemoMode = 0;
      Env().DemoMode = false;
    } else {
      LeaveAfterMatch();
    }
  }
  draw_frame_ = true;
}

void TQXScene::AnnounceResult() {
  // In lock-step play, RecordUpdate plays the sound from the own side's view and writes the
  // record.
  if (glb_->Keys.LockStepOn.load() != 0) {
    RecordUpdate();
    return;
  }
  if (Demo() || services_.Sound == nullptr) {
    return;
  }
  const int32_t w = all_ob_tx_->BallRec.Winner;
  // Picks 9 for a draw, 8 when side 1 wins a tournament (side 1 is computer-controlled there, per
  // the mode select), and 7 otherwise.
  const int32_t n =
      w == kWinnerDraw ? 9 : ((w == 1 && Env().SceneData->Settings.Mode == mmTournament) ? 8 : 7);
  services_.Sound->PlaySSE(n, true, 0);
}

void TQXScene::RecordUpdate() {
  // Offline, the player counts as member 0.
  const int32_t own = net_ != nullptr ? net_->OwnSlot() : 0;
  const int32_t side = OwnSideOfMember(*glb_, own);
  // A spectator plays no side and records nothing.
  if (side < 0) {
    return;
  }
  const int32_t other = 1 - side;
  // The first other member playing the opposite side is the opponent. With none, an empty record
  // stands in for its name and seed.
  int32_t opponent = -1;
  for (int32_t m = 0; m < kMembers; ++m) {
    if (m != own && OwnSideOfMember(*glb_, m) == other) {
      opponent = m;
      break;
    }
  }
  const int32_t w = all_ob_tx_->BallRec.Winner;
  if (services_.Sound != nullptr) {
    // Chosen from the own side's view: 8 when the other side won, 9 on a draw, 7 otherwise.
    services_.Sound->PlaySSE(w == kWinnerDraw ? 9 : (w == other ? 8 : 7), true, 0);
  }
  TAllObj& objs = *all_ob_tx_->AllObj;
  // This is the side's block that the ball counted into during play; the team's counts are added
  // on top.
  TQXMatchResult& r = glb_->Records.MatchResult[static_cast<size_t>(side)];
  r.Result = objs.Team(side).Rec().Result;
  r.KnockedOut = static_cast<uint16_t>(objs.Team(side).CountEnemyOut());
  r.Lost = static_cast<uint16_t>(objs.Team(side).CountOut());
  static const TQXGameRecord kNobody{};
  const TQXGameRecord& opp =
      opponent >= 0 ? glb_->Records.MemberRecords[static_cast<size_t>(opponent)] : kNobody;
  ApplyMatchToRecord(glb_->Records.OwnRecord, r, opp);
  // Recomputes the rating from the updated record and saves it. Clearing RecordSent marks the
  // record as not yet sent.
  glb_->ComputeRating();
  glb_->SaveRecord();
  glb_->Records.RecordSent = 0;
}

void TQXScene::LeaveAfterMatch() {
  if (services_.Sound != nullptr) {
    services_.Sound->StopAll();
  }
  // Regional edition 1 always returns to the title.
  if constexpr (RegionalEdition == 1) {
    next_scene_no_ = scTitle;
  } else {
    TQXSceneSettings& s = Env().SceneData->Settings;
    // A tournament won by side 0 moves side 1 on to the next roster team, wrapping from the last
    // team to team 0, and returns to team select.
    if (all_ob_tx_->BallRec.Winner == 0 && s.Mode == mmTournament) {
      s.Team[1] = static_cast<uint8_t>(s.Team[1] >= kRosterTeams - 1 ? 0 : s.Team[1] + 1);
      next_scene_no_ = scTeamSelect;
    } else {
      next_scene_no_ = s.Control == mcBothCpu ? scTeamSelect : scModeSelect;
    }
  }
}

void TQXScene::DemoMenu() {
  TDIVEK* pad = Player1();
  // While wait_count_ runs, the title menu takes input; once decided_ is set, the wait counts down
  // by one each step.
  if (wait_count_ != 0) {
    StepTitleMenu(pad);
    if (decided_ != 0) {
      StepTowardZero(wait_count_, 1);
    }
    TQXBallRec& b = all_ob_tx_->BallRec;
    // Button 1 during play ends the demo early by setting the phase to mpDemoEnd.
    if (b.Phase == mpPlay && pad != nullptr && pad->ButtonPressed(1)) {
      b.SinceWhistle = 0;
      b.Phase = mpDemoEnd;
    }
  }
  if (wait_count_ != 0) {
    return;
  }
  ConfirmTitleMenu();
  if constexpr (RegionalEdition == 0) {
    Data().Settings.Team[0] = 0;
    Data().Settings.Team[1] = 0;
  }
  // Clearing the demo flags makes Demo() false, so AfterObjects stops calling this and the confirm
  // above runs once.
  glb_->Net.NetEvents.DemoMode = 0;
  Env().DemoMode = false;
}

void TQXScene::MakeSyncHash(int32_t own_member) {
  if (all_ob_tx_ == nullptr || all_ob_tx_->AllObj == nullptr || glb_ == nullptr) {
    return;
  }
  TAllObj& objs = *all_ob_tx_->AllObj;
  // Hashes both teams' state for this frame and adds it to the hash history; Hash[0] is the byte
  // sent.
  const uint8_t h = FrameSyncHash(objs.Team(0), objs.Team(1));
  PushSyncHash(glb_->Sync.Hash, h);
  // The snapshot test's mark stays until a record carries it out (the lock-step glue then
  // clears the request): records go out every second frame, after every step of a frame.
  const uint8_t sent = glb_->Sync.SnapshotTest.load() != 0 ? kSnapshotMark : glb_->Sync.Hash[0];
  // Only a member index in 0..kMembers-1 with a pad gets the hash.
  if (services_.Pads != nullptr && own_member >= 0 && own_member < kMembers) {
    if (TDIVEK* pad = services_.Pads->PadOfMember(own_member)) {
      pad->SetHash(sent);
    }
  }
}

void TQXScene::Draw() {
  TGenScene::Draw();
  SetFadeSpeed(16);
  if (draw_frame_) {
    DrawFrame();
  }
}

void TQXScene::DrawFrame() {
  if (all_ob_tx_ == nullptr || all_ob_tx_->AllObj == nullptr) {
    return;
  }
  TMatchEnv& env = Env();
  TSceneData& data = *env.SceneData;
  // The camera follows the ball's x before anything is drawn.
  all_ob_tx_->Camera.FollowTarget(all_ob_tx_->Positions[kBallPosIndex].X);
  if (renderer_ != nullptr) {
    renderer_->SetScroll(0, 0);
  }
  if (art_ != nullptr) {
    if (Demo()) {
      art_->DrawTitlePicture(glb_ != nullptr && glb_->IsEnglish());
    } else {
      art_->DrawCourt(ClampCourt(data.Settings.Court));
    }
  }
  int32_t& blink = data.Settings.MarkerBlink;
  // Counts 30 down to 1, and a 0 is reset to 30 at once, so the blink never rests at 0.
  StepTowardZero(blink, 1);
  if (blink == 0) {
    blink = 30;
  }
  const TCharTextures* tex = art_ != nullptr ? art_->CharTextures() : nullptr;
  TGenCharDraw drawer(renderer_, tex, *all_ob_tx_, env);
  // These are the member numbers of the two player slots. Without global data, members 0 and 1 are
  // shown.
  const std::array<uint32_t, 2> numbers = {glb_ != nullptr ? glb_->Room.SlotToMember[0] : 0u,
                                           glb_ != nullptr ? glb_->Room.SlotToMember[1] : 1u};
  DrawTeam(drawer, *all_ob_tx_->AllObj, 0, numbers);
  DrawTeam(drawer, *all_ob_tx_->AllObj, 1, numbers);
  // The ball is hidden once the match is in mpAfterResult.
  if (all_ob_tx_->BallRec.Phase != mpAfterResult) {
    TGenQXDraw(renderer_, tex, *all_ob_tx_, env).DrawBall();
  }
  for (int32_t i = 0; i < kEffectCount; ++i) {
    DrawEffect(drawer, *all_ob_tx_, env, i);
  }
  if (!Demo()) {
    DrawHud();
    if (art_ != nullptr) {
      art_->DrawNumbers();
    }
  } else {
    DrawDemoOverlay();
  }
}

void TQXScene::DrawHud() {
  TMenuPainter* paint = services_.Painter;
  if (paint == nullptr) {
    return;
  }
  const TMatchEnv& env = Env();
  const TQXConstBlock& k = *env.Const;
  const TSceneData& data = *env.SceneData;
  const TQXBallRec& b = all_ob_tx_->BallRec;
  const bool english = glb_ != nullptr && glb_->IsEnglish();
  // Variant 1 draws the clock differently when the game time or the ball time option is off.
  paint->DrawText(200, 40, kHudLayer, FramesToTime(b.TimeLeft), data.Opt().GameTime == 0 ? 1 : 0);
  paint->DrawText(272, 40, kHudLayer, FramesToTime(b.PossessionLeft),
                  data.Opt().BallTime < 1 ? 1 : 0);
  const TConstLAYOUT1& l = k.QXLAYOUT_1;
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t cap = b.Caption[side];
    // 255 means no caption. -2 and -1 are the generic captions, and 0 upward indexes the shot
    // table; anything else is skipped.
    if (cap == 255 || cap < -2 || cap >= kShotRecCount) {
      continue;
    }
    std::string text;
    if (cap == -2) {
      text = Sjis(english ? "ＮＩＣＥＮＩＣＥＳＨＯＴ" : "ないすないすしゅーと");
    } else if (cap == -1) {
      text = Sjis(english ? "ＮＩＣＥＳＨＯＴ" : "ないすしゅーと");
    } else {
      const TQXShotRec& shot = all_ob_tx_->ShotTable[cap];
      text = english ? FieldText(shot.Name2, 12) + Sjis("ＳＨＯＴ")
                     : FieldText(shot.Name, sizeof(shot.Name)) + Sjis("しゅーと");
    }
    // Variant 1 is used after a throw, 2 for a generic caption, and 0 for a named shot.
    const int32_t variant = b.AfterThrow[side] >= 0 ? 1 : (cap < 0 ? 2 : 0);
    const int32_t width = SjisCharCount(text) * 8;
    // Each character is 8 wide. Side 0's caption ends 8 left of BASEX + DISTX; side 1's starts at
    // BASEX + DISTX + DISTX2.
    const int32_t x = side == 0 ? l.BASEX + l.DISTX - 8 - width : l.BASEX + l.DISTX + l.DISTX2;
    paint->DrawText(x, 40, kHudLayer, text, variant);
  }
  TAllObj& objs = *all_ob_tx_->AllObj;
  for (int32_t side = 0; side < 2; ++side) {
    TQXTeam& team = objs.Team(side);
    int32_t highlight = -1;
    // A beaten team highlights nobody. Otherwise the last controlled player wins; if none is
    // controlled, the last player not out is highlighted.
    if (!team.IsBeaten()) {
      for (int32_t i = 0; i < 4; ++i) {
        if (objs.Player(side, i).IsControlled()) {
          highlight = i;
        }
      }
      if (highlight < 0) {
        for (int32_t i = 0; i < 4; ++i) {
          if (objs.Player(side, i).Rec->Out == 0) {
            highlight = i;
          }
        }
      }
    }
    // A team number outside the roster reads team 0's characters.
    const int32_t team_no = data.Settings.Team[side] < kRosterTeams ? data.Settings.Team[side] : 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t m = data.Settings.MemberOfSlot[side][i];
      // An order entry from a file or a peer outside the roster shows nobody.
      if (m < 0 || m > kBackOutfielder) {
        continue;
      }
      // The four positions form a 2x2 grid: i % 2 picks the column and i / 2 the row. For example,
      // i = 3 is at x = BASEX + DISTX + side * DISTX2 and y = BASEY + DISTY.
      const int32_t x = (i % 2) * l.DISTX + l.BASEX + side * l.DISTX2;
      const int32_t y = (i / 2) * l.DISTY + l.BASEY;
      if (art_ != nullptr) {
        art_->DrawFace(side, i, x + l.FACE_BX, y + l.FACE_BY);
        art_->DrawJaw(side, i, x + l.FACE_BX + 3, y + l.FACE_BY + 10);
      }
      const TQXCharRec& c = all_ob_tx_->ActiveChar(side, team_no, m);
      std::span<const uint8_t, 8> first(c.Name, 8);
      std::span<const uint8_t, 8> second(c.Unread8, 8);
      const std::string name =
          english ? KanaCodePairToName(second, first, 5) : KanaCodeToName(first, 7);
      paint->DrawText(x + l.NAME_BX, y + l.NAME_BY, kHudLayer, name, i == highlight ? 0 : 1);
      const int32_t life = objs.Player(side, i).Rec->Life;
      if (life > 0 && art_ != nullptr) {
        // The gauge width is life rounded up to a multiple of 4: life 5 draws 8.
        art_->DrawLifeGauge(x + l.HPBAR_BX, y + l.HPBAR_BY, 4 * ((life + 3) / 4));
      }
    }
  }
}

void TQXScene::DrawDemoOverlay() {
  DrawCredit(kOverlayLayer);
  DrawTitleMenu(kOverlayLayer);
}

}  // namespace qx

#include "app/scenes/match/match_scene.h"

#include <algorithm>
#include <cstring>

#include "app/scenes/match/match_record.h"
#include "app/scene/scene_input.h"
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
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int32_t kOverlayLayer = 1200000;

std::string Sjis(const char* utf8) {
  return platform::Utf8ToCp932(utf8);
}

int32_t ClampCourt(int32_t court) {
  return (court >= 0 && court <= 4) ? court : 0;
}

// Bytes of a fixed text field up to its first NUL, never past the field.
std::string FieldText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string(
      field, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : size);
}

}  // namespace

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
  return AllObTx->Env;
}

bool TQXScene::Demo() const {
  return Glb != nullptr && Glb->NetEvents.DemoMode.load() != 0;
}

bool TQXScene::Online() const {
  return net_ != nullptr && net_->Active();
}

TDIVEK* TQXScene::Player1() const {
  return Glb != nullptr ? Glb->InputForPlayer(0) : nullptr;
}

void TQXScene::Enter() {
  TTitleMenuScene::Enter();
  if (AllObTx == nullptr || AllObTx->AllObj == nullptr) {
    return;
  }
  Env().DemoMode = Demo();
  Env().Glb = Glb;  // a bad motion's text reaches the global error text
  if (Glb != nullptr && Glb->Pads != nullptr) {
    // Side s is played through the pad of player slot s (slot maps are fixed for a match).
    Env().Pads = {Glb->InputForPlayer(0), Glb->InputForPlayer(1)};
  }
  run_ = std::make_unique<TMatchRun>(*AllObTx, *AllObTx->AllObj, Env());
  run_->Enter();
  if (art_ != nullptr) {
    art_->ClearNumbers();
  }
  if (!Demo() && Services.Sound != nullptr) {
    Services.Sound->StopAll();
  }
  if (Glb != nullptr) {
    if (Online()) {
      Glb->LDt.Loop_c = 0;
      Glb->LDt.SkipCount = 0;
      ClearLag();
    }
    std::memset(static_cast<void*>(Glb->MatchResult.data()), 0,
                sizeof(TQXMatchResult) * Glb->MatchResult.size());
    Glb->ResyncCountdown = kResyncFrames;
  }
}

void TQXScene::ClearLag() {
  Glb->LDt.PeerLag = 0;
  Glb->LDt.SkipRsv = 0;
  for (TKeyRecordBytes& rec : Glb->UseRcvDtAll) {
    std::fill(rec.begin() + 4, rec.begin() + 12, uint8_t{0});
  }
}

void TQXScene::Log(const char* what) {
  if (Glb != nullptr) {
    Glb->AddLog(Sjis(what) + std::to_string(Glb->LDt.Loop_c.load()));
  }
}

void TQXScene::StartWhistle() {
  if (BgmStarted == 0) {
    BgmStarted = 1;
    if (Services.Sound != nullptr) {
      Services.Sound->PlaySSE(6, false, 0);
    }
  }
}

void TQXScene::StartMusic() {
  if (Services.Sound != nullptr) {
    Services.Sound->PlayBGM(ClampCourt(Env().SceneData->Settings.Court) + 2);
  }
}

void TQXScene::StopMusic() {
  if (Services.Sound != nullptr) {
    Services.Sound->StopBGM(-1);
  }
}

void TQXScene::StepNumbers() {
  if (art_ != nullptr) {
    art_->StepNumbers();
  }
}

bool TQXScene::MembersReady() {
  if (!Online()) {
    return true;
  }
  bool ready = true;
  if (net_->OwnSlot() == 0) {
    for (int32_t i = 1; i <= 3; ++i) {
      if (net_->IsMember(i) && Glb->UseRcvDtAll[static_cast<size_t>(i)][12] == 0) {
        ready = false;
      }
    }
    if (!ready) {
      Glb->LDt.Loop_c = 0;
    }
  } else {
    net_->SleepMs(net_->AvgRttMs() / 2);
  }
  if (ready) {
    Glb->ResyncCountdown = 0;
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
  if (Glb->LockStepOn.load() != 0) {
    return false;
  }
  TDIVEK* pad = Player1();
  return pad != nullptr && pad->ButtonPressed(0);
}

void TQXScene::Step() {
  TGenScene::Step();
  if (run_ == nullptr || Glb == nullptr) {
    return;
  }
  if (Glb->NetEvents.CutFlag.load() != 0) {
    Log("切断:");
    NextSceneNo = scLogout;
    return;
  }
  if (run_->Step(*this)) {
    if (run_->Phase() == mpDemoEnd) {
      NextSceneNo = scTitle;
      Glb->NetEvents.DemoMode = 0;
      Env().DemoMode = false;
    } else {
      LeaveAfterMatch();
    }
  }
  Flag3 = 1;
}

void TQXScene::AnnounceResult() {
  if (Glb->LockStepOn.load() != 0) {
    RecordUpdate();
    return;
  }
  if (Demo() || Services.Sound == nullptr) {
    return;
  }
  const int32_t w = AllObTx->BallRec.Winner;
  const int32_t n =
      w == kWinnerDraw ? 9 : ((w == 1 && Env().SceneData->Settings.Mode == mmTournament) ? 8 : 7);
  Services.Sound->PlaySSE(n, true, 0);
}

void TQXScene::RecordUpdate() {
  const int32_t own = net_ != nullptr ? net_->OwnSlot() : 0;
  const int32_t side = OwnSideOfMember(*Glb, own);
  // A spectator plays no side and records nothing.
  if (side < 0) {
    return;
  }
  const int32_t other = 1 - side;
  int32_t opponent = -1;
  for (int32_t m = 0; m < kMembers; ++m) {
    if (m != own && OwnSideOfMember(*Glb, m) == other) {
      opponent = m;
      break;
    }
  }
  const int32_t w = AllObTx->BallRec.Winner;
  if (Services.Sound != nullptr) {
    Services.Sound->PlaySSE(w == kWinnerDraw ? 9 : (w == other ? 8 : 7), true, 0);
  }
  TAllObj& objs = *AllObTx->AllObj;
  TQXMatchResult& r = Glb->MatchResult[static_cast<size_t>(side)];
  r.Result = objs.Team(side).Rec().Result;
  r.KnockedOut = static_cast<uint16_t>(objs.Team(side).CountEnemyOut());
  r.Lost = static_cast<uint16_t>(objs.Team(side).CountOut());
  static const TQXGameRecord kNobody{};
  const TQXGameRecord& opp =
      opponent >= 0 ? Glb->MemberRecords[static_cast<size_t>(opponent)] : kNobody;
  ApplyMatchToRecord(Glb->OwnRecord, r, opp);
  Glb->ComputeRating();
  Glb->SaveRecord();
  Glb->RecordSent = 0;
}

void TQXScene::LeaveAfterMatch() {
  if (Services.Sound != nullptr) {
    Services.Sound->StopAll();
  }
  if constexpr (RegionalEdition == 1) {
    NextSceneNo = scTitle;
  } else {
    TQXSceneSettings& s = Env().SceneData->Settings;
    if (AllObTx->BallRec.Winner == 0 && s.Mode == mmTournament) {
      s.Team[1] = static_cast<uint8_t>(s.Team[1] >= kRosterTeams - 1 ? 0 : s.Team[1] + 1);
      NextSceneNo = scTeamSelect;
    } else {
      NextSceneNo = s.Control == mcBothCpu ? scTeamSelect : scModeSelect;
    }
  }
}

void TQXScene::DemoMenu() {
  TDIVEK* pad = Player1();
  if (WaitCount != 0) {
    StepTitleMenu(pad);
    if (Decided != 0) {
      StepTowardZero(WaitCount, 1);
    }
    TQXBallRec& b = AllObTx->BallRec;
    if (b.Phase == mpPlay && pad != nullptr && pad->ButtonPressed(1)) {
      b.SinceWhistle = 0;
      b.Phase = mpDemoEnd;
    }
  }
  if (WaitCount != 0) {
    return;
  }
  ConfirmTitleMenu();
  if constexpr (RegionalEdition == 0) {
    Data().Settings.Team[0] = 0;
    Data().Settings.Team[1] = 0;
  }
  Glb->NetEvents.DemoMode = 0;
  Env().DemoMode = false;
}

void TQXScene::MakeSyncHash(int32_t own_member) {
  if (AllObTx == nullptr || AllObTx->AllObj == nullptr || Glb == nullptr) {
    return;
  }
  TAllObj& objs = *AllObTx->AllObj;
  const uint8_t h = FrameSyncHash(objs.Team(0), objs.Team(1));
  PushSyncHash(Glb->Hash, h);
  uint8_t sent = Glb->Hash[0];
  if (Glb->MirrorTest.exchange(0) != 0) {
    sent = 255;
  }
  if (Glb->Pads != nullptr && own_member >= 0 && own_member < kMembers) {
    if (TDIVEK* pad = Glb->Pads->PadOfMember(own_member)) {
      pad->SetHash(sent);
    }
  }
}

void TQXScene::CheckSyncHash(int32_t own_member) {
  if (Glb == nullptr || net_ == nullptr) {
    return;
  }
  const int32_t loop = Glb->LDt.Loop_c.load();
  for (int32_t i = 1; i <= 3; ++i) {
    if (i == own_member || !net_->IsMember(i)) {
      continue;
    }
    const TKeyRecordBytes& rec = Glb->UseRcvDtAll[static_cast<size_t>(i)];
    uint32_t frame = 0;
    std::memcpy(&frame, rec.data(), 4);
    const int32_t age = loop - static_cast<int32_t>(frame);
    const uint8_t hash = rec[12];
    if (age >= 0 && age <= 14) {
      if (hash != 0 && hash != Glb->Hash[static_cast<size_t>(age)]) {
        Glb->HashMismatch = 1;
        Glb->AddLog(Sjis("ハッシュずれ"));
        Glb->AddLog("Hash_c:" + std::to_string(age) + " ID:" + std::to_string(i));
        return;
      }
      Glb->HashMismatch = 0;
    } else if (age < 0) {
      Glb->AddLog(Sjis("追い越し"));
      Glb->AddLog("Hash_c" + std::to_string(age));
      Glb->HashMismatch = 0;
    } else {
      Glb->HashMismatch = 1;
      Glb->AddLog(Sjis("未到着 Loop_c:") + std::to_string(loop) + " Hash_c:" + std::to_string(age));
      Glb->AddLog("Hash_c" + std::to_string(age));
      Glb->AddLog("Glb.UseRcvDtAll[i].Hash" + std::to_string(hash));
      return;
    }
  }
}

void TQXScene::Draw() {
  TGenScene::Draw();
  SetFadeSpeed(16);
  if (Flag3 != 0) {
    DrawFrame();
  }
}

void TQXScene::DrawFrame() {
  if (AllObTx == nullptr || AllObTx->AllObj == nullptr) {
    return;
  }
  TMatchEnv& env = Env();
  TSceneData& data = *env.SceneData;
  AllObTx->Camera.FollowTarget(AllObTx->Positions[kBallPosIndex].X);
  if (Renderer != nullptr) {
    Renderer->SetScroll(0, 0);
  }
  if (art_ != nullptr) {
    if (Demo()) {
      art_->DrawTitlePicture(Glb != nullptr && Glb->IsEnglish());
    } else {
      art_->DrawCourt(ClampCourt(data.Settings.Court));
    }
  }
  int32_t& blink = data.Settings.MarkerBlink;
  StepTowardZero(blink, 1);
  if (blink == 0) {
    blink = 30;
  }
  const TCharTextures* tex = art_ != nullptr ? art_->CharTextures() : nullptr;
  TGenCharDraw drawer(Renderer, tex, *AllObTx, env);
  const std::array<uint32_t, 2> numbers = {Glb != nullptr ? Glb->SlotToMember[0] : 0u,
                                           Glb != nullptr ? Glb->SlotToMember[1] : 1u};
  DrawTeam(drawer, *AllObTx->AllObj, 0, numbers);
  DrawTeam(drawer, *AllObTx->AllObj, 1, numbers);
  if (AllObTx->BallRec.Phase != mpAfterResult) {
    TGenQXDraw(Renderer, tex, *AllObTx, env).DrawBall();
  }
  for (int32_t i = 0; i < kEffectCount; ++i) {
    DrawEffect(drawer, *AllObTx, env, i);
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
  TMenuPainter* paint = Services.Painter;
  if (paint == nullptr) {
    return;
  }
  const TMatchEnv& env = Env();
  const TQXConstBlock& k = *env.Const;
  const TSceneData& data = *env.SceneData;
  const TQXBallRec& b = AllObTx->BallRec;
  const bool english = Glb != nullptr && Glb->IsEnglish();
  paint->DrawText(200, 40, kHudLayer, FramesToTime(b.TimeLeft), data.Opt().GameTime == 0 ? 1 : 0);
  paint->DrawText(272, 40, kHudLayer, FramesToTime(b.PossessionLeft),
                  data.Opt().BallTime < 1 ? 1 : 0);
  const TConstLAYOUT1& l = k.QXLAYOUT_1;
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t cap = b.Caption[side];
    if (cap == 255 || cap < -2 || cap >= kShotRecCount) {
      continue;
    }
    std::string text;
    if (cap == -2) {
      text = Sjis(english ? "ＮＩＣＥＮＩＣＥＳＨＯＴ" : "ないすないすしゅーと");
    } else if (cap == -1) {
      text = Sjis(english ? "ＮＩＣＥＳＨＯＴ" : "ないすしゅーと");
    } else {
      const TQXShotRec& shot = AllObTx->ShotTable[cap];
      text = english ? FieldText(shot.Name2, 12) + Sjis("ＳＨＯＴ")
                     : FieldText(shot.Name, sizeof(shot.Name)) + Sjis("しゅーと");
    }
    const int32_t variant = b.AfterThrow[side] >= 0 ? 1 : (cap < 0 ? 2 : 0);
    const int32_t width = SjisCharCount(text) * 8;
    const int32_t x = side == 0 ? l.BASEX + l.DISTX - 8 - width : l.BASEX + l.DISTX + l.DISTX2;
    paint->DrawText(x, 40, kHudLayer, text, variant);
  }
  TAllObj& objs = *AllObTx->AllObj;
  for (int32_t side = 0; side < 2; ++side) {
    TQXTeam& team = objs.Team(side);
    int32_t highlight = -1;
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
    const int32_t team_no = data.Settings.Team[side] < kRosterTeams ? data.Settings.Team[side] : 0;
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t m = data.Settings.MemberOfSlot[side][i];
      // An order entry from a file or a peer outside the roster shows nobody.
      if (m < 0 || m > kBackOutfielder) {
        continue;
      }
      const int32_t x = (i % 2) * l.DISTX + l.BASEX + side * l.DISTX2;
      const int32_t y = (i / 2) * l.DISTY + l.BASEY;
      if (art_ != nullptr) {
        art_->DrawFace(side, i, x + l.FACE_BX, y + l.FACE_BY);
        art_->DrawJaw(side, i, x + l.FACE_BX + 3, y + l.FACE_BY + 10);
      }
      const TQXCharRec& c = AllObTx->ActiveChar(side, team_no, m);
      std::span<const uint8_t, 8> first(c.Name, 8);
      std::span<const uint8_t, 8> second(c.Unread8, 8);
      const std::string name =
          english ? KanaCodePairToName(second, first, 5) : KanaCodeToName(first, 7);
      paint->DrawText(x + l.NAME_BX, y + l.NAME_BY, kHudLayer, name, i == highlight ? 0 : 1);
      const int32_t life = objs.Player(side, i).Rec->Life;
      if (life > 0 && art_ != nullptr) {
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

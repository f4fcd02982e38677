/*
 * Builds and runs the game's scenes: the constructor's Build loads the match data and options in a
 * fixed order, then asks the factory for one scene per filled number and starts the title scene.
 * Each logic frame, Step reads the pads, steps the current scene, ticks the sound and calls the
 * after-step hook. SwitchScene then moves to the number the scene asked for, refusing any number
 * without a scene. The destructor saves the options before freeing the scenes.
 */
#include "app/scene/scene_ctrl.h"

#include <string>

#include "app/net/room_net.h"
#include "app/scene/scene_factory.h"
#include "app/scene/scene_input.h"
#include "app/scene/scene_world.h"
#include "data/edition.h"
#include "data/glb_record.h"
#include "data/random.h"
#include "data/scene_data.h"
#include "graphics/alpha32_vek.h"
#include "match/ball_rec.h"
#include "match/char_rec.h"
#include "platform/paths.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

// Progress texts of the construction, Shift-JIS.
constexpr char kProgressSharedTex[] =
    "\x94\xc4\x97\x70\xc3\xb8\xbd\xc1\xac\x93\xc7\x8d\x9e";  // 汎用ﾃｸｽﾁｬ読込
constexpr char kProgressCharTex[] =
    "\xb7\xac\xd7\xc3\xb8\xbd\xc1\xac\x93\xc7\x8d\x9e";  // ｷｬﾗﾃｸｽﾁｬ読込
constexpr char kProgressOption[] = "LoadOption OK";
constexpr char kProgressData[] = "\xc3\xde\xb0\xc0\x93\xc7\x8d\x9e";         // ﾃﾞｰﾀ読込
constexpr char kProgressFaces[] = "\x91\x53\x8a\xe7\x93\xc7\x8d\x9e";        // 全顔読込
constexpr char kProgressMap[] = "\x83\x7d\x83\x62\x83\x76\x93\xc7\x8d\x9e";  // マップ読込
constexpr char kProgressScenes[] = "Scene\x90\xb6\x90\xac";                  // Scene生成
constexpr char kProgressLoaded[] = "SceneLoad";

constexpr char kOptionFile[] = "data\\qxoption.vek";

// Linear search over the nine filled numbers. A number such as 0 or 20 is a valid table index but
// not filled, so switches to it are refused.
bool IsFilled(int n) {
  for (const TSceneNo filled : kFilledScenes) {
    if (filled == n) {
      return true;
    }
  }
  return false;
}

}  // namespace

TSceneCtrl::TSceneCtrl(const TSceneCtrlLinks& links, std::unique_ptr<TSceneWorld> world,
                       TSceneFactory& factory)
    : links_(links), world_(std::move(world)) {
  Build(factory);
}

TSceneCtrl::~TSceneCtrl() {
  SaveOption();
  // Scenes go first, then the match data they point into (member order).
  for (auto& scene : scenes_) {
    scene.reset();
  }
}

void TSceneCtrl::Progress(const char* text, int32_t count) {
  // The step text shows in the caption beside the dots.
  links_.Glb->ShowProgress(count, text);
}

// Any failing step returns at once and leaves built_ false; scenes made before a failure stay in
// the table. The progress counts run from 3 to 8.
void TSceneCtrl::Build(TSceneFactory& factory) {
  TGlobalVEK& glb = *links_.Glb;
  scene_no_ = scTitle;
  SaveSlot = 0;

  world_->CreateObjects(scene_data_);

  Progress(kProgressSharedTex, 3);
  world_->ResetCharTextureSlots();

  Progress(kProgressCharTex, 4);
  // Any texture load so far (the shared textures among them) failed.
  if (links_.Renderer != nullptr && links_.Renderer->FailedLoads != 0) {
    glb.ReportError(TErrorKind::kALibErr, kProgressCharTex);
    return;
  }

  if (!world_->LoadGameData()) {
    return;  // the loader has left its error text
  }

  LoadOption();
  Progress(kProgressOption, 5);
  ApplySoundVolumes();
  Progress(kProgressData, 5);

  // Identity order on both sides: roster member i sits in slot i, e.g. member 3 in slot 3.
  for (auto& side : scene_data_.Settings.SlotOfMember) {
    for (int32_t i = 0; i < kRosterMembers; ++i) {
      side[i] = i;
    }
  }

  world_->LoadJawsAndAssign();

  // Only edition 0 loads the all-body sheets of every roster team, and its title player uses
  // character mode 0; other editions use mode 4.
  if constexpr (RegionalEdition == 0) {
    for (int32_t team = 0; team < kRosterTeams; ++team) {
      world_->LoadAllBody(team);
    }
  }
  // The title shows one random player of the first roster team.
  const int32_t player = Random(kRosterMembers);
  world_->LoadSingleChar(0, 0, player, RegionalEdition == 0 ? 0 : 4);

  Progress(kProgressFaces, 5);

  const TSceneLinks scene_links{links_.Renderer, world_->AllObTx(), links_.Glb};
  for (const TSceneNo n : kFilledScenes) {
    scenes_[n] = factory.CreateScene(n, scene_links);
    // A null scene ends construction with an error naming its number; later numbers get no scene.
    if (scenes_[n] == nullptr) {
      glb.ReportError(TErrorKind::kInitFailed, "Scene " + std::to_string(n));
      return;
    }
  }

  Progress(kProgressMap, 6);
  Progress(kProgressScenes, 7);
  built_ = true;
  // scene_no_ is still scTitle here, so this calls the title scene's Start.
  StartScene();
  Progress(kProgressLoaded, 8);
}

TGenScene* TSceneCtrl::Scene(int n) const {
  if (n < 0 || n >= kSceneSlots) {
    return nullptr;
  }
  return scenes_[n].get();
}

// Logs only when the number differs from the last one logged: a scene asking for 20 every frame
// logs once, but alternating 19 and 20 logs each time.
void TSceneCtrl::LogBadScene(int n, const char* where) {
  if (n == last_bad_scene_) {
    return;
  }
  last_bad_scene_ = n;
  links_.Glb->AddLog(std::string(where) + ": no scene " + std::to_string(n));
}

// Keys are recorded on every step, catch-up steps included, since the catch-up flag is ignored.
void TSceneCtrl::Step(bool /*CatchUp*/) {
  TGenScene* scene = Current();
  links_.Input->UpdateKeys(true, scene_no_, links_.Glb->Sync.ResyncFlag.load());
  if (scene != nullptr) {
    scene->Step();
  }
  links_.Sound->Update();
  if (after_step_) {
    after_step_();
  }
}

// Reads the pads without appending to the key records and without stepping the scene.
void TSceneCtrl::ReadPadsOnly() {
  links_.Input->UpdateKeys(false, scene_no_, links_.Glb->Sync.ResyncFlag.load());
}

void TSceneCtrl::SwitchScene() {
  const TGenScene* scene = Current();
  if (scene == nullptr) {
    return;
  }
  const TSceneNo next = scene->GetNextSceneNo();
  // Asking for the current number neither switches nor re-enters.
  if (next == scene_no_) {
    return;
  }
  if (!IsFilled(next) || Scene(next) == nullptr) {
    // Entering an empty slot would leave the game without a scene.
    LogBadScene(next, "SwitchScene");
    return;
  }
  scene_no_ = next;
  EnterCurrent();
}

void TSceneCtrl::SetScene(TSceneNo n) {
  if (!IsFilled(n) || Scene(n) == nullptr) {
    LogBadScene(n, "SetScene");
    return;
  }
  scene_no_ = n;
  EnterCurrent();
}

void TSceneCtrl::EnterCurrent() {
  // A new scene is drawn whole: no part of the last scene's picture is taken over.
  if (links_.Renderer != nullptr) {
    links_.Renderer->DrawWholeNext();
  }
  // Indexed without a check: every caller has already confirmed the slot holds a scene.
  scenes_[scene_no_]->Enter();
}

// The messages are reloaded first so the re-entered scene sees the new lines.
void TSceneCtrl::ReEnterScene() {
  world_->ReloadBattleMessages();
  if (TGenScene* scene = Current()) {
    scene->Enter();
  }
}

void TSceneCtrl::StartScene() {
  if (TGenScene* scene = Current()) {
    scene->Start();
  }
}

void TSceneCtrl::Draw() {
  if (TGenScene* scene = Current()) {
    scene->Draw();
  }
}

bool TSceneCtrl::IsMatchPlaying() const {
  return scene_no_ == scMatch && world_->MatchPhase() == mpPlay;
}

bool TSceneCtrl::IsNetMatchPlaying() const {
  return links_.Glb->Keys.LockStepOn.load() != 0 && IsMatchPlaying();
}

// The hash is made only in a lock-step match, with the slot reported by the room network.
void TSceneCtrl::MakeSyncHash() {
  if (links_.Glb->Keys.LockStepOn.load() != 0 && scene_no_ == scMatch) {
    if (TGenScene* scene = Current()) {
      scene->MakeSyncHash(links_.Net->OwnSlot());
    }
  }
}

bool TSceneCtrl::PadButtonPressed(int pad, int button) const {
  return links_.Input->ButtonPressed(pad, button);
}

bool TSceneCtrl::BothSidesHuman() const {
  return scene_data_.Settings.Control == mcBothHuman;
}

void TSceneCtrl::RestoreSurfaces() {
  if (links_.Renderer != nullptr) {
    links_.Renderer->RebuildTextures();
  }
}

void TSceneCtrl::ApplySoundVolumes() {
  const TQXCfgRec& cfg = links_.Glb->Config.CfgData;
  links_.Sound->SetVolume(cfg.BgmVolume, cfg.SeVolume);
  if (links_.SetPanWidth) {
    links_.SetPanWidth(cfg.SePanWidth);
  }
}

bool TSceneCtrl::LoadOption() {
  // Both the existence test and the read use the program's folder, so a start
  // from another working directory still finds the player's options.
  const platform::FileResult loaded = LoadOptionFile(scene_data_, platform::DataPath(kOptionFile));
  // Set even when the read fails, so the destructor still writes option set 0 to the file
  // afterwards.
  options_loaded_ = true;
  if (!loaded.ok()) {
    links_.Glb->AddLog("LoadOption: " + loaded.reason);
  }
  return loaded.ok();
}

bool TSceneCtrl::SaveOption() {
  if (!options_loaded_) {
    return true;
  }
  // Option set 0 is what the file holds, whichever set is current.
  const int32_t current = scene_data_.CurrentSide();
  scene_data_.SelectSide(0);
  const platform::FileResult saved = SaveOptionFile(scene_data_, platform::DataPath(kOptionFile));
  scene_data_.SelectSide(current);
  if (!saved.ok()) {
    links_.Glb->AddLog("SaveOption: " + saved.reason);
    return false;
  }
  return true;
}

}  // namespace qx

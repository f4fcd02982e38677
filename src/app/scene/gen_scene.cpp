#include "app/scene/gen_scene.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/sprite_queue.h"

namespace qx {

namespace {
// Above every layer the game draws on, so a fade would cover the whole picture.
constexpr int kFadeLayer = 2'000'000;
}  // namespace

TGenScene::TGenScene(const TSceneLinks& links, TSceneNo scene_no)
    : Renderer(links.Renderer),
      AllObTx(links.AllObTx),
      Glb(links.Glb),
      SceneNo(scene_no),
      NextSceneNo(scene_no) {}

void TGenScene::Enter() {
  FadeLevel = 0;
  FadeSpeed = 255;  // fully visible after the first step
  NextSceneNo = SceneNo;
}

void TGenScene::MakeSyncHash(int32_t) {}

void TGenScene::CheckSyncHash(int32_t) {}

void TGenScene::Step() {
  if (FadeSpeed >= 1) {
    FadeLevel = static_cast<uint8_t>(std::min<int64_t>(255, int64_t{FadeLevel} + FadeSpeed));
    if (FadeLevel == 255) {
      FadeSpeed = 255;
    }
  } else if (FadeSpeed < 0) {
    FadeLevel = static_cast<uint8_t>(std::max<int64_t>(0, int64_t{FadeLevel} + FadeSpeed));
    if (FadeLevel == 0) {
      FadeSpeed = 0;
    }
  }
}

void TGenScene::Draw() {
  // The blit path renders no untextured quads, so the fade leaves the picture
  // as it is; the quad is still queued so a renderer that can show it may.
  if (FadeLevel < 255 && Renderer != nullptr) {
    Renderer->DrawColorRect(512.0f, 240.0f, 256.0f, 120.0f, kFadeLayer,
                            static_cast<uint8_t>(255 - FadeLevel), 0, 0, false);
  }
}

void TGenScene::Start() {}

void TGenScene::SetFadeSpeed(int32_t n) {
  // |INT32_MIN| does not fit; the largest speed already fades in one step.
  FadeSpeed = n == INT32_MIN ? INT32_MAX : std::abs(n);
}

}  // namespace qx

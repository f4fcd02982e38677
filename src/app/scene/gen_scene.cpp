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
    : renderer_(links.Renderer),
      all_ob_tx_(links.AllObTx),
      glb_(links.Glb),
      scene_no_(scene_no),
      next_scene_no_(scene_no) {}

void TGenScene::Enter() {
  fade_level_ = 0;
  fade_speed_ = 255;  // fully visible after the first step
  next_scene_no_ = scene_no_;
}

void TGenScene::MakeSyncHash(int32_t) {}

void TGenScene::Step() {
  if (fade_speed_ >= 1) {
    fade_level_ = static_cast<uint8_t>(std::min<int64_t>(255, int64_t{fade_level_} + fade_speed_));
    if (fade_level_ == 255) {
      fade_speed_ = 255;
    }
  } else if (fade_speed_ < 0) {
    fade_level_ = static_cast<uint8_t>(std::max<int64_t>(0, int64_t{fade_level_} + fade_speed_));
    if (fade_level_ == 0) {
      fade_speed_ = 0;
    }
  }
}

void TGenScene::Draw() {
  // The blit path renders no untextured quads, so the fade leaves the picture
  // as it is; the quad is still queued so a renderer that can show it may.
  if (fade_level_ < 255 && renderer_ != nullptr) {
    renderer_->DrawColorRect(512.0f, 240.0f, 256.0f, 120.0f, kFadeLayer,
                             static_cast<uint8_t>(255 - fade_level_), 0, 0, false);
  }
}

void TGenScene::Start() {}

void TGenScene::SetFadeSpeed(int32_t n) {
  // |INT32_MIN| does not fit; the largest speed already fades in one step.
  fade_speed_ = n == INT32_MIN ? INT32_MAX : std::abs(n);
}

}  // namespace qx

// The disconnect screen: takes a finished or broken room down one step at a
// time, 20 frames apart (release the synchronisation, close the room, reset
// the members), then goes back to the connection menu.
#pragma once

#include <cstdint>

#include "app/scene/base_scene.h"

namespace qx {

class TRoomNet;

class TQXLogoutScene final : public TBaseScene {
 public:
  static constexpr int32_t kStepFrames = 20;  // frames between the steps

  // Room takes the steps' log lines; it may be null (no room log).
  TQXLogoutScene(const TSceneLinks& links, const TMenuServices& services, TRoomNet* room);

  void Enter() override;
  void Step() override;
  void Draw() override;

 private:
  void Log(const char* line);

  TRoomNet* room_;
  int32_t stage_ = 0;  // 0 before the first step, then the steps posted
};

}  // namespace qx

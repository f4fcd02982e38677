// The abstract scene. Every screen of the game is a scene that the frame loop
// drives through the scene controller: one Step and one Draw per frame. A scene
// asks to leave by writing next_scene_no_; the controller switches at the end of
// the frame's logic.
#pragma once

#include <cstdint>

#include "app/scene/scene_no.h"

namespace qx {

class TSpriteQueue;
class TAllObTx;
class TGlobalVEK;

// What a scene is given at construction; none of it is owned by the scene.
struct TSceneLinks {
  TSpriteQueue* Renderer = nullptr;  // the sprite queue every draw goes through
  TAllObTx* AllObTx = nullptr;       // the match-state block
  TGlobalVEK* Glb = nullptr;         // the global state object
};

class TGenScene {
 public:
  TGenScene(const TSceneLinks& links, TSceneNo scene_no);
  virtual ~TGenScene() = default;
  TGenScene(const TGenScene&) = delete;
  TGenScene& operator=(const TGenScene&) = delete;

  // (Re)initialises the scene when it becomes current.
  virtual void Enter();
  // Computes this frame's lock-step hash (only the match scene has one).
  virtual void MakeSyncHash(int32_t own_member);
  // One logic frame; overrides call the inherited Step first (it runs the fade).
  virtual void Step();
  // Queues this frame's sprites; overrides call the inherited Draw first.
  virtual void Draw();
  // Called once on the start scene when the controller has been built.
  virtual void Start();

  // fade_speed_ := |N|.
  void SetFadeSpeed(int32_t n);

  TSceneNo GetSceneNo() const { return scene_no_; }
  TSceneNo GetNextSceneNo() const { return next_scene_no_; }
  uint8_t GetFadeLevel() const { return fade_level_; }
  int32_t GetFadeSpeed() const { return fade_speed_; }

 protected:
  TSpriteQueue* renderer_;  // not owned
  TAllObTx* all_ob_tx_;     // not owned
  TGlobalVEK* glb_;         // not owned
  uint8_t fade_level_ = 0;  // 0 black .. 255 fully visible
  int32_t fade_speed_ = 0;  // > 0 fades in by that much per step, < 0 fades out, 0 holds
  TSceneNo scene_no_;       // this scene's own number
  TSceneNo next_scene_no_;  // the number asked for; scene_no_ while the scene stays
};

}  // namespace qx

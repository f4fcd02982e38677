// The title screen: the title picture, the credit, the title menu and the ball
// at the court centre. It is the start scene and the one every match, attract
// demo and reset returns to. Left alone for 5,340 frames, or at once on button
// 2, it prepares the attract demo (a computer-against-computer match) and
// hands over to the match scene once its textures are loaded.
#pragma once

#include <cstdint>
#include <functional>

#include "app/scenes/title/title_menu.h"

namespace qx {

class TMatchSceneArt;

// Frames the title waits, untouched, before the attract demo starts.
inline constexpr int32_t kTitleIdleFrames = 5340;

class TQXOPScene final : public TTitleMenuScene {
 public:
  // Art may be null (nothing but text is drawn). ShuffleRosters shuffles the rosters for the
  // demo and registers them with the character textures; empty: the block's own shuffle.
  TQXOPScene(const TSceneLinks& links, const TMenuServices& services, TMatchSceneArt* art,
             std::function<void()> shuffle_rosters = {});

  void Enter() override;
  void Step() override;
  void Draw() override;

  int32_t IdleCount() const { return idle_count_; }

 private:
  void StartDemo();
  void ConfirmAction();
  void PrepareDemo();

  TMatchSceneArt* art_;
  std::function<void()> shuffle_rosters_;
  int32_t idle_count_ = 0;  // frames since Enter, up to kTitleIdleFrames
};

}  // namespace qx

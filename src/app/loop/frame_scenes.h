// The scene controller as the frame loop sees it: what one frame's logic and
// one frame's draw call on it. The scene controller implements it; tests put a
// recorder behind it.
#pragma once

#include <cstdint>

#include "app/scene/scene_no.h"

namespace qx {

class TFrameScenes {
 public:
  virtual ~TFrameScenes() = default;

  // One logic frame: input, the current scene's step, the sound tick.
  virtual void Step(bool catch_up) = 0;
  // Only reads the pads (a paused frame), with the record flag clear.
  virtual void ReadPadsOnly() = 0;
  // Enters the scene the current one asked for; called once at the end of a frame's logic.
  virtual void SwitchScene() = 0;
  // This frame's lock-step hash (acts only in a networked match).
  virtual void MakeSyncHash() = 0;
  // Queues the current scene's sprites (window thread, while the loop waits).
  virtual void Draw() = 0;
  // The current scene is the match.
  virtual bool IsMatchScene() const = 0;
  // The current scene is the match and the match phase is play.
  virtual bool IsMatchPlaying() const = 0;
  // The lock-step exchange runs and the match is playing.
  virtual bool IsNetMatchPlaying() const = 0;
  // Pad `Pad` (0 = player 1) newly pressed button index `Button` this frame.
  virtual bool PadButtonPressed(int pad, int button) const = 0;
  // Both sides of the match are human-controlled.
  virtual bool BothSidesHuman() const = 0;
};

// A scene set with no scene in it: nothing steps, draws or asks for anything.
// Runs the loop on its own, to measure the pacing or drive the loop thread.
class TIdleFrameScenes : public TFrameScenes {
 public:
  void Step(bool) override {}
  void ReadPadsOnly() override {}
  void SwitchScene() override {}
  void MakeSyncHash() override {}
  void Draw() override {}
  bool IsMatchScene() const override { return false; }
  bool IsMatchPlaying() const override { return false; }
  bool IsNetMatchPlaying() const override { return false; }
  bool PadButtonPressed(int, int) const override { return false; }
  bool BothSidesHuman() const override { return false; }
};

}  // namespace qx

// The versus card: both teams side by side under the match-type caption, with
// a jingle; a press, a click or six seconds move on to the position select.
#pragma once

#include <cstdint>

#include "app/scene/setup_scene.h"

namespace qx {

class TQXVSScene final : public TSetupScene {
 public:
  TQXVSScene(const TSceneLinks& links, const TMenuServices& services);

  void Enter() override;
  void Step() override;
  void Draw() override;

 private:
  void ApplyPeers();
  void DrawSide(int32_t side, bool english);
};

}  // namespace qx

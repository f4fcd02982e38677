// Builds the scene for each filled number of the controller's table. The
// game's factory knows every concrete scene and what each needs beyond the
// scene links; tests build probe scenes of their own.
#pragma once

#include <memory>

#include "app/scene/gen_scene.h"
#include "app/scene/scene_no.h"

namespace qx {

class TSceneFactory {
 public:
  virtual ~TSceneFactory() = default;
  // The scene for number SceneNo (one of the nine filled numbers), or null for none.
  virtual std::unique_ptr<TGenScene> CreateScene(TSceneNo scene_no, const TSceneLinks& links) = 0;
};

}  // namespace qx

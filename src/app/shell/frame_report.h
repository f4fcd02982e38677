// What a run started with --report-frames says on stderr, one line per frame:
// "qxz: frame N scene S", N the frames run since the start and S the scene the frame
// ended in. A script that drives the game in a real window waits on these lines for a
// scene, and counts a wait or a held key in the game's own frames, not in seconds.
#pragma once

#include <cstdint>
#include <ostream>

#include "app/scene/scene_no.h"

namespace qx {

class TFrameReport {
 public:
  explicit TFrameReport(std::ostream& out) : out_(out) {}
  // Called once per frame, after its window jobs, on the loop thread.
  void FrameDone(TSceneNo scene);

 private:
  std::ostream& out_;
  int64_t frames_ = 0;
};

}  // namespace qx

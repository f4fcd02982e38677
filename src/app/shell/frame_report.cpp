#include "app/shell/frame_report.h"

#include <string>

namespace qx {

void TFrameReport::FrameDone(TSceneNo scene) {
  ++frames_;
  // One write per line, so lines of other threads never cut into it.
  const std::string line =
      "qxz: frame " + std::to_string(frames_) + " scene " + std::to_string(scene) + '\n';
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
}

}  // namespace qx

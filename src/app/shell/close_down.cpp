/*
 * Advances the close one stage per frame by raising ExitStage after reading it. The frame that
 * reads stage 1 hides the windows and either ends the program offline or sets CutFlag online. Each
 * later frame counts up until the frame that reads 61 ends it. ended_ makes every later call
 * return false, so End runs once.
 */
#include "app/shell/close_down.h"

#include "app/shell/shell_flags.h"
#include "data/glb_groups.h"

namespace qx {

namespace {

constexpr int32_t kRunning = 0;
constexpr int32_t kRequested = 1;

}  // namespace

TCloseDown::TCloseDown(TShellFlags& flags, const TNetView& net, TNetEvents& events,
                       std::function<void()> end, std::function<void()> hide_windows)
    : flags_(flags),
      net_(net),
      events_(events),
      end_(std::move(end)),
      hide_windows_(std::move(hide_windows)) {}

bool TCloseDown::Advance() {
  const int32_t stage = flags_.ExitStage.load();
  if (stage == kRunning) {
    return true;
  }
  if (ended_) {
    return false;
  }
  flags_.ExitStage.store(stage + 1);
  if (stage == kRequested) {
    if (hide_windows_) {
      hide_windows_();
    }
    if (!net_.IsActive()) {
      End();  // no room to leave
      return false;
    }
    events_.CutFlag.store(1);  // the connection scenes take the room down
    return true;
  }
  if (stage >= kLastStage) {
    End();
    return false;
  }
  return true;
}

void TCloseDown::End() {
  ended_ = true;
  flags_.NoDraw.store(1);
  if (end_) {
    end_();
  }
}

}  // namespace qx

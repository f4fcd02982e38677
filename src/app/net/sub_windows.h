// The room and lobby windows beside the main window during online play. The
// windowed game's online play provides them; runs without windows have none.
#pragma once

namespace qx {

class TSubWindows {
 public:
  virtual ~TSubWindows() = default;
  // Shows the windows of the connection kind (the lobby: both; a direct room: the room
  // window; none: hidden and reset); with Place they go below the main window again. The
  // main window comes to the front. Window thread.
  virtual void ArrangeSubWindows(bool place) = 0;
  // Hides both windows and starts their logs afresh. Window thread.
  virtual void ResetSubWindows() = 0;
};

}  // namespace qx

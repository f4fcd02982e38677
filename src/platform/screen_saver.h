// Holds the desktop's screen saver off while the object lives. It asks the
// desktop for an inhibition tied to this process (through SDL's switch), so
// the user's own setting is never changed and nothing stays switched off when
// the program ends in any way. Headless it does nothing.
#pragma once

namespace platform {

class ScreenSaverInhibitor {
 public:
  ScreenSaverInhibitor();
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  // True when a desktop was found and the inhibition is in force.
  bool Active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace platform

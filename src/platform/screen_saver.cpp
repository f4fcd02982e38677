#include "platform/screen_saver.h"

#include <SDL.h>

#include <cstdlib>

namespace platform {

ScreenSaverInhibitor::ScreenSaverInhibitor() {
  // No display, no screen saver: headless runs skip SDL's video start-up.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0'))
    return;
  // SDL would otherwise take SIGINT and SIGTERM for itself and turn them into a
  // quit event that nothing here reads, leaving the game deaf to being ended.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL's video start keeps the screen saver off by its default; say it anyway.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return;
  SDL_DisableScreenSaver();
  active_ = true;
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  if (!active_)
    return;
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform

// Where the room and lobby windows go beside the main window: below it,
// left-aligned, and never off the screen. The pure rule (KeepOnScreen) is
// apart from the calls that move the real windows (window thread).
#pragma once

#include <cstdint>

namespace platform {

class GameWindow;
class LobbyWindow;
class RoomWindow;

struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Form moved back onto a screen of Screen_width x Screen_height: a right edge beyond the
// screen brings the form in (left := max(0, screen width - form width)), a negative left
// edge goes to 0; the same for the top and the bottom.
WindowRect KeepOnScreen(WindowRect form, int32_t screen_width, int32_t screen_height);

// Shows the lobby window; with Place it takes the main window's picture size divided by
// Scale and sits directly below the main window, left-aligned, kept on the screen.
void ShowLobbyWindowBelow(const GameWindow& main, LobbyWindow& lobby, bool place, int32_t scale);
// Shows the room window; with Place it takes the main window's picture size and sits below
// the lobby window when that is shown, else below the main window, kept on the screen.
void ShowRoomWindowBelow(const GameWindow& main, RoomWindow& room, const LobbyWindow& lobby,
                         bool place);
// Where a window is now (its frame, window thread).
WindowRect FrameOf(const LobbyWindow& lobby);
WindowRect FrameOf(const RoomWindow& room);

}  // namespace platform

// Where the room and lobby windows go beside the main window: below it,
// left-aligned, and never out of the work area (the screen without its
// panels); where the settings pages open: centred over the main window,
// inside the work area too. The pure rules (KeepOnScreen, PlaceBelow) are
// apart from the calls that move the real windows (window
// thread). Places are frames: a window's client area with the window
// manager's border round it.
#pragma once

#include <cstdint>

#include "platform/screen_geometry.h"

class QWidget;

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

// The window manager's border round a client area, in pixels.
struct FrameMargins {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Form moved back into the work area: a right edge beyond the area brings the form in
// (left := max(area left, area right - form width)), a left edge before it goes to the area's
// left; the same for the top and the bottom.
WindowRect KeepOnScreen(WindowRect form, const ScreenRect& work_area);

// The frame of a window with a client of Width x Height placed directly below Above's frame
// (the lobby window's when it is shown, else the main window's), left-aligned with the main
// window's frame, kept in the work area.
WindowRect PlaceBelow(const WindowRect& main_frame, const WindowRect& above, int32_t width,
                      int32_t height, const FrameMargins& margins, const ScreenRect& work_area);

// The room window's frame for a client of Width x Height: below the lobby window's frame
// (PlaceBelow); when there is no room below it and the room window, kept in the work area,
// would lie over the lobby window, beside the lobby window on its right where that fits.
WindowRect RoomPlace(const WindowRect& main_frame, const WindowRect& lobby, int32_t width,
                     int32_t height, const FrameMargins& margins, const ScreenRect& work_area);

// Shows the lobby window; with Place it takes the main window's picture size divided by
// Scale (or the least size its contents need) and sits directly below the main window,
// left-aligned, kept in the work area.
void ShowLobbyWindowBelow(const GameWindow& main, LobbyWindow& lobby, bool place, int32_t scale);
// Shows the room window; with Place it takes the main window's picture size (or the least
// size its contents need) and sits below the lobby window when that is shown (RoomPlace),
// else below the main window, kept in the work area.
void ShowRoomWindowBelow(const GameWindow& main, RoomWindow& room, const LobbyWindow& lobby,
                         bool place);
// Moves a dialog about to open centred over the main window, kept in the work area (not
// moved without a main window).
void PlaceDialogOver(QWidget& dialog, const GameWindow* main);
// Where a window is now (its frame, window thread).
WindowRect FrameOf(const LobbyWindow& lobby);
WindowRect FrameOf(const RoomWindow& room);

}  // namespace platform

/*
 * Computes frames for the lobby and room windows below the main window, and for dialogs centred
 * over it, then moves the real widgets. The pure helpers (Inside, Overlap, KeepOnScreen,
 * PlaceBelow, RoomPlace) work only on rectangles. The Show and Place functions read the main
 * window's frame and picture size through MainOf, size the sub-window, pick its border with
 * MarginsFor, and take the work area of the screen under the main window's centre. They then pass
 * the chosen top-left to PlaceWindow. Without place, a window is only shown, not moved.
 */
#include "platform/sub_window_places.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>

#include "platform/game_window.h"
#include "platform/lobby_window.h"
#include "platform/qt_presenter.h"
#include "platform/room_window.h"
#include "platform/window_snap.h"

namespace platform {

namespace {

// Start of a span of Size kept between Low and High; a span longer than that starts at Low.
int32_t Inside(int32_t start, int32_t size, int32_t low, int32_t high) {
  if (start < low) {
    return low;
  }
  // Example: start 1900 and size 300 in 0..1920 ends at 2200, so the span moves to max(0, 1620) =
  // 1620. A size of 2500 would give max(0, -580) = 0.
  if (start + size > high) {
    return std::max(low, high - size);
  }
  return start;
}

bool Overlap(const WindowRect& a, const WindowRect& b) {
  // The comparisons are strict, so frames that only touch along an edge do not overlap.
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

bool Inside(const WindowRect& r, const ScreenRect& area) {
  return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.right &&
         r.top + r.height <= area.bottom;
}

WindowRect FrameOfWidget(const QWidget& widget) {
  const QRect frame = widget.frameGeometry();
  return {frame.left(), frame.top(), frame.width(), frame.height()};
}

FrameMargins MarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  // QRect right() and bottom() are both inclusive, so their difference is the true border width on
  // those sides.
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

// The main window's frame and the size of the picture inside it.
struct MainPlace {
  const QWidget* window = nullptr;
  WindowRect frame;
  int32_t picture_width = 0;
  int32_t picture_height = 0;
};

MainPlace MainOf(const GameWindow& main) {
  const QWidget* picture = main.GameWidget();
  if (picture == nullptr) {
    // Without a picture widget every field stays zero and window stays null, so later steps see a
    // zero frame and no main window.
    return {};
  }
  // The frame is that of the picture's top-level window, while the size is the picture widget's
  // own client size.
  return {picture->window(), FrameOfWidget(*picture->window()), picture->width(),
          picture->height()};
}

// The border a window will have: its own once the window manager has put one round it
// (it is shown), else the main window's, which the same manager gave the same kind of border.
FrameMargins MarginsFor(const QWidget& window, const MainPlace& main) {
  if (window.isVisible() || main.window == nullptr) {
    return MarginsOf(window);
  }
  return MarginsOf(*main.window);
}

ScreenRect WorkAreaOf(const WindowRect& frame) {
  // Takes the work area of the screen under the frame's centre point.
  return WorkAreaAt(frame.left + frame.width / 2, frame.top + frame.height / 2);
}

// Gives Window the client size asked for, or the least its contents need.
void SizeFor(QWidget& window, int32_t width, int32_t height) {
  // expandedTo keeps each dimension at least the minimum hint; asking for 100x80 when the hint is
  // 150x60 gives 150x80.
  window.resize(QSize(width, height).expandedTo(window.minimumSizeHint()));
}

}  // namespace

WindowRect KeepOnScreen(WindowRect form, const ScreenRect& work_area) {
  form.left = Inside(form.left, form.width, work_area.left, work_area.right);
  form.top = Inside(form.top, form.height, work_area.top, work_area.bottom);
  return form;
}

WindowRect PlaceBelow(const WindowRect& main_frame, const WindowRect& above, int32_t width,
                      int32_t height, const FrameMargins& margins, const ScreenRect& work_area) {
  // The frame is the client grown by the margins. It starts at the main frame's left and at
  // Above's bottom edge.
  return KeepOnScreen({main_frame.left, above.top + above.height,
                       width + margins.left + margins.right, height + margins.top + margins.bottom},
                      work_area);
}

WindowRect RoomPlace(const WindowRect& main_frame, const WindowRect& lobby, int32_t width,
                     int32_t height, const FrameMargins& margins, const ScreenRect& work_area) {
  const WindowRect below = PlaceBelow(main_frame, lobby, width, height, margins, work_area);
  // Beside reuses the frame size computed for below, placed flush with the lobby's right edge and
  // top.
  const WindowRect beside{lobby.left + lobby.width, lobby.top, below.width, below.height};
  // Below is taken after KeepOnScreen, so it overlaps the lobby only when the work area pushed it
  // up. Example: lobby top 600, height 300, frame height 400, area bottom 1000; below moves from
  // 900 up to 600, over the lobby, so beside is used if it fits wholly.
  if (Overlap(below, lobby) && Inside(beside, work_area)) {
    return beside;
  }
  return below;
}

void ShowLobbyWindowBelow(const GameWindow& main, LobbyWindow& lobby, bool place, int32_t scale) {
  QWidget& window = *lobby.Window();
  if (place) {
    const MainPlace m = MainOf(main);
    // A scale of zero or less is treated as 1, which avoids dividing by zero. A 640x480 picture at
    // scale 2 asks for a 320x240 client.
    const int32_t divisor = std::max(scale, 1);
    SizeFor(window, m.picture_width / divisor, m.picture_height / divisor);
    // Above is the main frame itself, so the lobby sits right under the main window.
    const WindowRect below = PlaceBelow(m.frame, m.frame, window.width(), window.height(),
                                        MarginsFor(window, m), WorkAreaOf(m.frame));
    PlaceWindow(window, below.left, below.top);
  }
  // Showing comes after placing, so the window appears at its new spot; an already visible window
  // is not shown again.
  if (!window.isVisible()) {
    lobby.Show();
  }
}

void ShowRoomWindowBelow(const GameWindow& main, RoomWindow& room, const LobbyWindow& lobby,
                         bool place) {
  QWidget& window = *room.Window();
  if (place) {
    const MainPlace m = MainOf(main);
    const QWidget& lobby_window = *lobby.Window();
    // The room window asks for the full picture size, with no scale divisor.
    SizeFor(window, m.picture_width, m.picture_height);
    const FrameMargins margins = MarginsFor(window, m);
    const ScreenRect area = WorkAreaOf(m.frame);
    // The lobby counts as above only while it is visible; a hidden lobby's old frame is ignored.
    const WindowRect spot =
        lobby_window.isVisible()
            ? RoomPlace(m.frame, FrameOfWidget(lobby_window), window.width(), window.height(),
                        margins, area)
            : PlaceBelow(m.frame, m.frame, window.width(), window.height(), margins, area);
    PlaceWindow(window, spot.left, spot.top);
  }
  if (!window.isVisible()) {
    room.Show();
  }
}

void PlaceDialogOver(QWidget& dialog, const GameWindow* main) {
  if (main == nullptr || main->GameWidget() == nullptr) {
    return;
  }
  const MainPlace m = MainOf(*main);
  const FrameMargins margins = MarginsFor(dialog, m);
  // The dialog's size is its client size, so the margins are added in order to centre the whole
  // frame.
  const int32_t width = dialog.width() + margins.left + margins.right;
  const int32_t height = dialog.height() + margins.top + margins.bottom;
  // Example: main frame left 100, width 800, dialog frame width 240 gives left 100 + (800 - 240) /
  // 2 = 380. A dialog wider than the main window gets a negative offset, which KeepOnScreen pulls
  // back into the work area if needed.
  const WindowRect centred =
      KeepOnScreen({m.frame.left + (m.frame.width - width) / 2,
                    m.frame.top + (m.frame.height - height) / 2, width, height},
                   WorkAreaOf(m.frame));
  PlaceWindow(dialog, centred.left, centred.top);
}

WindowRect FrameOf(const LobbyWindow& lobby) {
  return FrameOfWidget(*lobby.Window());
}

WindowRect FrameOf(const RoomWindow& room) {
  return FrameOfWidget(*room.Window());
}

}  // namespace platform

#include "platform/sub_window_places.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/game_window.h"
#include "platform/lobby_window.h"
#include "platform/qt_presenter.h"
#include "platform/room_window.h"

namespace platform {

namespace {

int32_t OntoScreen(int32_t start, int32_t size, int32_t screen) {
  if (start < 0) {
    return 0;
  }
  if (start + size > screen) {
    return std::max(0, screen - size);
  }
  return start;
}

WindowRect FrameOfWidget(const QWidget& widget) {
  const QRect frame = widget.frameGeometry();
  return {frame.left(), frame.top(), frame.width(), frame.height()};
}

// The main window's frame and the size of the picture inside it.
struct MainPlace {
  WindowRect frame;
  int32_t picture_width = 0;
  int32_t picture_height = 0;
};

MainPlace MainOf(const GameWindow& main) {
  const QWidget* picture = main.GameWidget();
  if (picture == nullptr) {
    return {};
  }
  return {FrameOfWidget(*picture->window()), picture->width(), picture->height()};
}

// Moves and sizes Window to Place kept on the screen that holds it, then shows it.
void PutAndShow(QWidget& window, WindowRect place) {
  window.resize(place.width, place.height);
  const QScreen* screen = QGuiApplication::screenAt(QPoint(place.left, place.top));
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    const QRect frame = window.frameGeometry();
    place = KeepOnScreen({place.left, place.top, frame.width(), frame.height()}, area.width(),
                         area.height());
  }
  if (window.pos() != QPoint(place.left, place.top)) {
    window.move(place.left, place.top);
  }
}

}  // namespace

WindowRect KeepOnScreen(WindowRect form, int32_t screen_width, int32_t screen_height) {
  form.left = OntoScreen(form.left, form.width, screen_width);
  form.top = OntoScreen(form.top, form.height, screen_height);
  return form;
}

void ShowLobbyWindowBelow(const GameWindow& main, LobbyWindow& lobby, bool place, int32_t scale) {
  QWidget& window = *lobby.Window();
  if (place) {
    const MainPlace m = MainOf(main);
    const int32_t divisor = std::max(scale, 1);
    PutAndShow(window, {m.frame.left, m.frame.top + m.frame.height, m.picture_width / divisor,
                        m.picture_height / divisor});
  }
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
    const WindowRect above = lobby_window.isVisible() ? FrameOfWidget(lobby_window) : m.frame;
    PutAndShow(window, {m.frame.left, above.top + above.height, m.picture_width, m.picture_height});
  }
  if (!window.isVisible()) {
    room.Show();
  }
}

WindowRect FrameOf(const LobbyWindow& lobby) {
  return FrameOfWidget(*lobby.Window());
}

WindowRect FrameOf(const RoomWindow& room) {
  return FrameOfWidget(*room.Window());
}

}  // namespace platform

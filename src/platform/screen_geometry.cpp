/*
 * Gives the available geometry of the screen under a point, else of the primary screen, and
 * converts Qt's inclusive rectangle to exclusive right and bottom edges.
 */
#include "platform/screen_geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

ScreenRect WorkAreaAt(int32_t x, int32_t y) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    return {0, 0, 0, 0};
  }
  QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return {0, 0, 0, 0};
  }
  const QRect area = screen->availableGeometry();
  // A 1920 x 1040 area at (0, 0) gives right 1920 and bottom 1040, where QRect::right() would be
  // 1919.
  return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

}  // namespace platform

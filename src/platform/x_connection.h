// The X server connection the Qt application runs on, for the few requests
// Qt has no call for (shared-memory pictures, round trips, the pointer's
// buttons).
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>

namespace platform {

// Null without a Qt application or on another window system than X11.
inline xcb_connection_t* XConnection() {
  const auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace platform

// What the global state needs from parts of the program built above the data
// layer: the main window's caption and the peer network's membership. Each is a
// narrow interface that the owning subsystem implements; until it is installed
// the global state behaves as offline with no window.
#pragma once

#include <cstdint>
#include <string_view>

namespace qx {

// The main window as the loading progress sees it.
class TCaptionView {
 public:
  virtual ~TCaptionView() = default;
  // Replaces the window caption (Shift-JIS); called from the loader's thread.
  virtual void SetCaption(std::string_view text) = 0;
};

// The peer network object as the slot maps see it.
class TNetView {
 public:
  virtual ~TNetView() = default;
  // True while a room session (host or guest) is open.
  virtual bool IsActive() const = 0;
  // This peer's member slot, 0..3 (0 = host).
  virtual int32_t OwnSlot() const = 0;
};

}  // namespace qx

// The room as the match scene asks it while the members arrive. The online
// code implements it; offline the match scene is handed none.
#pragma once

#include <cstdint>
#include <string_view>

namespace qx {

class TMatchNet {
 public:
  virtual ~TMatchNet() = default;
  // A room is open (host or guest).
  virtual bool Active() const = 0;
  // This peer's member slot (0 the host).
  virtual int32_t OwnSlot() const = 0;
  // Member slot i is present in the room.
  virtual bool IsMember(int32_t slot) const = 0;
  // The key-send thread's average round trip, milliseconds.
  virtual int32_t AvgRttMs() const = 0;
  // The loop thread waits this long.
  virtual void SleepMs(int32_t ms) = 0;
  // Appends a line (Shift-JIS) to the room window's log, which keeps it in the text log too
  // (the same room log as the room's own view has).
  virtual void AddRoomLog(std::string_view text) = 0;
};

}  // namespace qx

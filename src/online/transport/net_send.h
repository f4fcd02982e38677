// The room's send paths as the key-send thread and the message handlers use
// them. The peer transport implements it.
#pragma once

#include <cstdint>
#include <span>

namespace qx {

class TNetSend {
 public:
  virtual ~TNetSend() = default;
  // A room is open.
  virtual bool IsActive() const = 0;
  // This peer hosts the room.
  virtual bool IsHostNow() const = 0;
  // This peer's slot (0 the host, and a guest before its first member list).
  virtual uint32_t OwnSlotNow() const = 0;
  // Host: to every member; guest: to the host. Reliable: TCP, else UDP.
  virtual void Send(std::span<const uint8_t> message, bool reliable) = 0;
  // Host: to one member (nothing for slot 0); guest: to the host.
  virtual void SendTo(std::span<const uint8_t> message, bool reliable, uint32_t slot) = 0;
};

}  // namespace qx

// The room's send paths for a unit test of one class that sends: a fixed role
// and slot, and nothing goes anywhere.
#pragma once

#include <cstdint>
#include <span>

#include "online/transport/net_send.h"

namespace qx::test {

class TStubNet final : public TNetSend {
 public:
  bool Host = false;
  uint32_t Own = 0;
  bool IsActive() const override { return true; }
  bool IsHostNow() const override { return Host; }
  uint32_t OwnSlotNow() const override { return Own; }
  void Send(std::span<const uint8_t>, bool) override {}
  void SendTo(std::span<const uint8_t>, bool, uint32_t) override {}
};

}  // namespace qx::test

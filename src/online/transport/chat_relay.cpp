/*
 * The host's chat relay: while enabled, each message goes reliably to every slot from 1 to
 * kMembers − 1.
 */
#include "online/transport/chat_relay.h"

#include "online/transport/net_msg.h"
#include "online/transport/net_send.h"

namespace qx {

void TChatRelay::Relay(std::span<const uint8_t> message) {
  if (!enabled_.load())
    return;
  for (uint32_t slot = 1; slot < kMembers; ++slot)
    send_.SendTo(message, true, slot);
}

}  // namespace qx

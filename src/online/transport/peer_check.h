// Which messages a peer may send us, by whom, and of what length. Every
// message from a socket passes here before any handler reads it: the sender
// slot a handler uses is the one derived from the connection or address it
// came by, never the header's word alone.
#pragma once

#include <cstdint>
#include <span>

#include "platform/outcome.h"

namespace qx {

enum class TNetRole : uint8_t { kHost, kGuest };
enum class TNetPath : uint8_t { kUdp, kTcp };

// Why a message was dropped.
enum class TPeerRefusal : uint8_t {
  kNone = 0,
  kTruncated,       // shorter than a header
  kUnknownKind,     // a kind this program neither sends nor takes
  kWrongLength,     // not the kind's length, or Size disagrees with the bytes
  kWrongDirection,  // a kind that never travels this way on this path
  kNotMember,       // from a connection or address that holds no slot
  kWrongSender,     // the header's Sender is not the slot it came from
  kNotFromHost,     // at a guest: not from the host it joined
  kNotFromLobby,    // a port-check probe from elsewhere or while no check runs
  kBadField,        // a field out of range (control op, member table, record bytes)
};

// Where a message came from, as the transport knows it.
struct TPeerSource {
  TNetPath Path = TNetPath::kUdp;
  // Host: the slot 1..3 of the TCP connection or UDP address; kNoSlot when it holds none.
  uint32_t Slot = kNoSlotHeld;
  // Guest: the host's address and joined port (UDP), or the own client socket (TCP).
  bool FromHost = false;
  // Host: the lobby's address while a port check runs.
  bool FromLobbyCheck = false;

  static constexpr uint32_t kNoSlotHeld = 0xFFFFFFFFu;
};

// A message that may be handed on: its kind and the sender slot to use.
struct TPeerCheck : platform::Outcome<TPeerRefusal> {
  uint32_t Kind = 0;
  uint32_t Sender = 0;  // 0..3, or kNoSender for a join request or an entry
};

// Checks a whole message (header included) received by a peer in `role`.
TPeerCheck CheckPeerMessage(TNetRole role, const TPeerSource& from, std::span<const uint8_t> bytes);

}  // namespace qx

// The nonces a host answers joins with, kept by nobody: a nonce is a keyed
// hash of the joiner's address, its UDP port and the time slice, under a
// secret drawn when the room opens, so the host makes it again when the entry
// comes instead of remembering who asked. A join request, forged or repeated,
// from however many addresses, then costs one answer and holds nothing.
//
// The network thread, but for Renew (the window thread, before the room's sockets open).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/clock.h"
#include "platform/keyed_hash.h"
#include "platform/net_address.h"

namespace qx {

class TJoinNonces {
 public:
  // A nonce is taken in the slice it was made in and the next one, so for at least a slice:
  // longer than a guest's five busy answers (about 3 s), a request whose answer was lost and
  // asked again (at most 5.5 s in all), and the 1 s connect time-out, on a loaded machine.
  static constexpr int64_t kSliceMs = 10'000;
  explicit TJoinNonces(platform::Clock& clock) : clock_(clock) {}

  // A new room: a fresh secret.
  platform::Outcome<platform::RandomError> Renew();
  // The nonce a join from `from` is answered with now.
  uint32_t Answer(const platform::NetAddress& from) const;
  // The slice whose nonce for the address `ip` and UDP port `port` made `digest` with
  // `password` (the current slice or the one before); nullopt when neither did.
  std::optional<int64_t> SliceOfDigest(uint32_t ip, uint32_t port,
                                       std::span<const uint8_t, 32> digest,
                                       std::string_view password) const;

 private:
  int64_t Slice() const;
  uint32_t Nonce(uint32_t ip, uint32_t port, int64_t slice) const;

  platform::Clock& clock_;
  std::array<uint8_t, platform::kKeyedHashBytes> secret_{};
};

}  // namespace qx

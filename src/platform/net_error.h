// The one failure shape of the sockets: what went wrong and a one-line reason.
#pragma once

#include "platform/outcome.h"

namespace platform {

enum class NetError {
  kNone,
  kAddressInUse,       // the local port is taken: the caller may try another
  kOpenFailed,         // the socket could not be opened or bound for another reason
  kAlreadyOpen,        // Open, Listen or Connect on a socket already in use
  kNotOpen,            // a send or connect on a socket that is closed
  kRefused,            // nobody listens at the address
  kTimedOut,           // the connection did not come up within the time-out
  kConnectFailed,      // any other connect failure (unreachable network, ...)
  kTooLarge,           // a datagram over kMaxDatagramBytes
  kUnknownConnection,  // no open connection has that id
  kWrongThread,        // a blocking call made on the network thread itself
  kQueueFull,          // the write queue passed its cap: the connection is being closed
};

using NetResult = Outcome<NetError>;

}  // namespace platform

/*
 * Posts lobby forms to the lobby script path under the base address, failing at once without
 * sending when none is set.
 */
#include "online/lobby/lobby_transport.h"

namespace qx {

platform::HttpReply TLobbyHttp::PostLobby(std::span<const platform::HttpField> form) {
  if (base_url_.empty()) {
    platform::HttpReply reply;
    reply.error = platform::HttpError::kBadAddress;
    reply.reason = "no lobby address is set";
    return reply;
  }
  return platform::HttpPostForm(base_url_ + kLobbyPath, form, limits_);
}

}  // namespace qx

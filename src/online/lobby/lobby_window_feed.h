// Hands what the lobby client heard to the lobby window: log lines, redrawn
// lists and the chat button. Runs on the lobby worker; the window carries the
// changes out on its own thread.
#pragma once

#include "online/lobby/lobby_client.h"
#include "platform/lobby_window.h"

namespace qx {

class TLobbyWindowFeed : public TLobbyListener {
 public:
  explicit TLobbyWindowFeed(platform::LobbyWindow& window) : window_(window) {}
  void LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer& lobby) override;

 private:
  platform::LobbyWindow& window_;
};

}  // namespace qx

// The lobby as the session code uses it: the lobby client, and the lobby
// window it feeds. The window's chat goes out through the client, and the
// window's once-a-second tick drives the polls and the counter in its caption.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "data/game_record.h"
#include "online/lobby/lobby_client.h"
#include "online/lobby/lobby_window_feed.h"
#include "platform/lobby_window.h"

namespace qx {

class TLobbyDesk {
 public:
  // base_url: the lobby server ("" when none is set); logged_in: the game's flag.
  TLobbyDesk(std::string base_url, TLobbyIdentity identity, std::atomic<uint8_t>& logged_in,
             platform::HttpLimits limits = TLobbyHttp::kLimits);
  TLobbyDesk(const TLobbyDesk&) = delete;
  TLobbyDesk& operator=(const TLobbyDesk&) = delete;

  TLobbyClient& Client() { return client_; }
  platform::LobbyWindow& Window() { return window_; }
  // Shows the window with the player's record pages.
  void Show(const TQXGameRecord& own_record);

 private:
  std::atomic<uint8_t>& logged_in_;
  platform::LobbyWindow window_;
  TLobbyWindowFeed feed_;
  TLobbyClient client_;  // last: its worker stops before the window goes
};

}  // namespace qx

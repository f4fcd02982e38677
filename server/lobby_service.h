// The lobby's web paths: the lobby script, the IP echo and the reachability
// probe of the port check (the check itself: port_check_service.h). It holds
// the one lock around the lobby state; the HTTP server calls it from its
// threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "http_server.h"
#include "lobby_state.h"

namespace qxlobby {

inline constexpr const char* kLobbyPath = "/qxlobby/lobby03/matcing.php";
inline constexpr const char* kIpEchoPath = "/getip.php";
inline constexpr const char* kPortCheckPath = "/pscan2.php";

class TLobbyService : public TWebHandler {
 public:
  // `log` receives one line per request (never a name, chat, key or password).
  TLobbyService(TLobbySettings settings, std::uint64_t first_version, std::FILE* log);

  TWebReply Answer(const TWebRequest& request) override;

 private:
  TWebReply Lobby(const TWebRequest& request);
  void Log(const std::string& line);

  std::mutex mutex_;
  TLobbyState state_;     // guarded by mutex_
  std::FILE* const log_;  // written under mutex_
};

// Milliseconds since the Unix epoch, the time the lobby state is given.
std::int64_t NowMs();

}  // namespace qxlobby

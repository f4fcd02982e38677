// Where the lobby forms go: the lobby script over HTTP, or a test's stand-in.
#pragma once

#include <span>
#include <string>

#include "platform/http_client.h"

namespace qx {

class TLobbyTransport {
 public:
  virtual ~TLobbyTransport() = default;
  // Posts one form to the lobby script and returns its answer or the failure.
  virtual platform::HttpReply PostLobby(std::span<const platform::HttpField> form) = 0;
};

// The lobby script at base_url ("http://host:port"; empty: no lobby is set,
// and every request fails unsent).
class TLobbyHttp : public TLobbyTransport {
 public:
  static constexpr char kLobbyPath[] = "/qxlobby/lobby03/matcing.php?qx=4";
  static constexpr platform::HttpLimits kLimits = {.connect_ms = 3000, .total_ms = 10000};

  // limits: the game's own, or a test's shorter wait for a lobby that does not answer.
  explicit TLobbyHttp(std::string base_url, platform::HttpLimits limits = kLimits)
      : base_url_(std::move(base_url)), limits_(limits) {}
  platform::HttpReply PostLobby(std::span<const platform::HttpField> form) override;

 private:
  const std::string base_url_;
  const platform::HttpLimits limits_;
};

}  // namespace qx

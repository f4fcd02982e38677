/*
 * Picks the lobby address, with a non-empty option ahead of the value compiled in as QX_LOBBY_URL,
 * and checks its form.
 */
#include "app/shell/lobby_address.h"

#ifndef QX_LOBBY_URL
#define QX_LOBBY_URL ""
#endif

namespace qx {

namespace {

constexpr std::string_view kSchemes[] = {"http://", "https://"};

}  // namespace

std::string_view BuiltLobbyAddress() {
  return QX_LOBBY_URL;
}

std::string LobbyAddress(std::string_view option) {
  return std::string(option.empty() ? BuiltLobbyAddress() : option);
}

bool IsLobbyAddress(std::string_view address) {
  for (const std::string_view scheme : kSchemes) {
    if (address.substr(0, scheme.size()) == scheme && address.size() > scheme.size()) {
      return true;
    }
  }
  return false;
}

}  // namespace qx

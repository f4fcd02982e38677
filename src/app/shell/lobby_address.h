// The lobby server's address ("http://host:port" or "https://..."): the
// option --lobby=URL, else the build setting QX_LOBBY_URL, else none; without
// one the lobby says so and a direct room skips the port checks.
#pragma once

#include <string>
#include <string_view>

namespace qx {

// The address the game was built with ("" when none).
std::string_view BuiltLobbyAddress();

// The address to use: the option's when given, else the built one.
std::string LobbyAddress(std::string_view option);

// An address the lobby client may use: http:// or https:// and a host.
bool IsLobbyAddress(std::string_view address);

}  // namespace qx

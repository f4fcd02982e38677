// The game executable: everything it does is started from the app layer, with
// online play over direct connections plugged in.
//
// qxz --room-port=P: the port a room built from the connection menu opens, UDP
// and TCP (50000 without it), for a machine where that one is taken or closed.
#include <iostream>
#include <string_view>

#include "app/shell/game_run.h"
#include "online/direct_online_play.h"
#include "platform/net_address.h"

namespace {

constexpr std::string_view kRoomPortOption = "--room-port=";
constexpr int kExitBadOption = 2;

}  // namespace

int main(int argc, char** argv) {
  qx::TDirectOnlinePlay::TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind(kRoomPortOption, 0) != 0) {
      continue;  // the game's own options are read by RunGame
    }
    const platform::NetAddressParse port = platform::ParsePort(arg.substr(kRoomPortOption.size()));
    if (!port.ok()) {
      std::cerr << "qxz: bad room port (1-65535): " << arg << '\n';
      return kExitBadOption;
    }
    options.Room.RoomPort = port.address.port;
  }
  qx::TDirectOnlinePlay online(options);
  return qx::RunGame(argc, argv, &online);
}

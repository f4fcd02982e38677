/*
 * Keeps the port check's state in atomics that the network thread reads without a lock, and logs
 * each probe that came through.
 */
#include "online/transport/lobby_port_check.h"

#include <string>

#include "online/transport/room_log.h"
#include "platform/text_codec.h"

namespace qx {

void TLobbyPortCheck::Set(bool running, uint32_t lobby_ip) {
  // The address is stored before the flag, so a thread that sees the check running also sees its
  // address.
  lobby_ip_.store(lobby_ip);
  running_.store(running);
}

bool TLobbyPortCheck::FromLobby(const platform::NetAddress& from) const {
  return running_.load() && from.ip == lobby_ip_.load();
}

void TLobbyPortCheck::NoteProbe(uint16_t room_port) {
  probe_seen_.store(true);
  log_.Add("UDP:" + std::to_string(room_port) + platform::Utf8ToCp932(" の開放を確認しました"));
}

}  // namespace qx

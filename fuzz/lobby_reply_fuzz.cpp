// The lobby script's answers: read, applied to the lobby data for every
// request kind in turn (so chat positions and lists carry from one to the
// next), then turned into the windows' rows. The counts and indexes must stay
// in range and every text within its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/lobby/lobby_lists.h"
#include "online/lobby/lobby_state.h"

namespace {

constexpr qx::TLobbyRequestKind kKinds[] = {qx::lrLogin,    qx::lrPoll,   qx::lrChat,
                                            qx::lrRoomMake, qx::lrRoomIn, qx::lrRoomClose,
                                            qx::lrLogout};

void Check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

void CheckLobby(const qx::TLobbyAPlayer& lobby) {
  Check(lobby.PlayerCount >= 0 && lobby.PlayerCount <= qx::kLobbyPlayers);
  Check(lobby.RoomCount >= 0 && lobby.RoomCount <= lobby.PlayerCount);
  for (int32_t r = 0; r < lobby.RoomCount; ++r) {
    Check(lobby.RoomIndex[static_cast<size_t>(r)] < static_cast<uint32_t>(lobby.PlayerCount));
  }
  for (const qx::TLobbyPlayer& player : lobby.Players) {
    Check(player.Name.size() <= qx::TLobbyPlayer::kNameBytes);
    Check(player.Id.size() <= qx::TLobbyPlayer::kFieldBytes);
  }
  const platform::LobbyLists lists = qx::LobbyListsFor(lobby);
  Check(lists.players.size() == static_cast<size_t>(lobby.PlayerCount));
  Check(lists.rooms.size() == static_cast<size_t>(lobby.RoomCount));
  Check(qx::RoomHosts(lobby).size() == lists.rooms.size());  // the room page's row to host
  for (const platform::LobbyRoomRow& room : lists.rooms) {
    Check(!room.members.empty() && room.members.size() <= static_cast<size_t>(lobby.PlayerCount));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const qx::TLobbyReplyRead read = qx::ReadLobbyReply(text);
  if (!read.ok()) {
    Check(!read.reason.empty());
    return 0;
  }
  qx::TLobbyAPlayer lobby;
  for (const qx::TLobbyRequestKind kind : kKinds) {
    const qx::TLobbyApplied applied = lobby.Apply(kind, read.Reply, "me >> hi");
    Check(applied.Lines.size() <= static_cast<size_t>(qx::TLobbyAPlayer::kNewChatCap) + 1);
    for (const qx::TLobbyLine& line : applied.Lines) {
      Check(line.Text.size() <= qx::TLobbyAPlayer::kChatLineBytes);
    }
    CheckLobby(lobby);
  }
  return 0;
}

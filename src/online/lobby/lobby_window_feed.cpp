/*
 * Forwards one applied answer to the lobby window: every log line in order, then the redrawn lists
 * when they changed, then the chat button.
 */
#include "online/lobby/lobby_window_feed.h"

#include "online/lobby/lobby_lists.h"

namespace qx {

void TLobbyWindowFeed::LobbyChanged(const TLobbyApplied& applied, const TLobbyAPlayer& lobby) {
  for (const TLobbyLine& line : applied.Lines) {
    window_.AddLog(line.Text, line.Marked);
  }
  if (applied.ListsChanged) {
    window_.SetLists(LobbyListsFor(lobby));
  }
  if (applied.ChatDone) {
    window_.SetChatSendEnabled(true);
  }
}

}  // namespace qx

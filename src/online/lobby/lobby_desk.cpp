/*
 * Wires the lobby window to the lobby client. The window's chat is sent only while logged in, its
 * once-a-second tick advances the client's poll counter and shows it, and answers reach the window
 * through feed_.
 */
#include "online/lobby/lobby_desk.h"

#include "online/lobby/lobby_lists.h"

namespace qx {

TLobbyDesk::TLobbyDesk(std::string base_url, TLobbyIdentity identity,
                       std::atomic<uint8_t>& logged_in, platform::HttpLimits limits)
    : logged_in_(logged_in),
      window_({.send_chat =
                   [this](const std::string& text) {
                     // A false return tells the window the chat was not sent.
                     if (logged_in_.load() == 0) {
                       return false;  // a chat goes only to a lobby the player is in
                     }
                     client_.SendLobbyChat(text);
                     return true;
                   },
               .tick =
                   [this] {
                     client_.Tick();
                     window_.SetPollCounter(client_.PollCounter());
                   }}),
      feed_(window_),
      client_(std::make_unique<TLobbyHttp>(std::move(base_url), limits), std::move(identity),
              logged_in, feed_) {}

void TLobbyDesk::Show(const TQXGameRecord& own_record) {
  window_.SetRecordPages(LobbyRecordPages(own_record));
  window_.Show();
}

}  // namespace qx

// The rooms of the room-select page as the lobby lists them: the rows shown,
// the host behind each row, the list taken again whenever a lobby answer
// changed it while the page is open, and the entry asked of the service for
// the row the player confirms, on the lobby worker while the page waits.
// Window thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/net/settings_pages.h"
#include "online/lobby/lobby_state.h"

namespace qx {

class TLobbyClient;

class TLobbyRoomChoice {
 public:
  // Takes the lobby's rooms as they stand.
  explicit TLobbyRoomChoice(TLobbyClient& lobby);

  // The rows the page shows, Shift-JIS; each row's Key is its host's lobby id.
  const std::vector<TRoomRow>& Rows() const { return rows_; }
  // The rows taken again when a lobby answer changed the lists since they were taken; nothing
  // when none did.
  std::optional<std::vector<TRoomRow>> Refresh();
  // The page's check of a choice: asks the service to let the player into the room of the
  // row (with the password typed) and answers waiting until the service answered; asked
  // again meanwhile, it answers how the entry stands (the choice is the one on its way).
  // Taken when the service let the player in, else refused with the note the page shows.
  TRoomCheck Enter(const TRoomChoice& choice);
  // The host of the room the service last let the player into; null when none did.
  const TLobbyPlayer* Entered() const { return entered_ ? &*entered_ : nullptr; }
  // The page closed: an entry still on its way is withdrawn once it ended, should the service
  // have let the player in after all.
  void Close();

 private:
  void Take();
  // The host of Row of the rows last taken; null when there is no such row.
  const TLobbyPlayer* HostOf(int32_t row) const;
  // How the entry on its way stands.
  TRoomCheck EntryAnswer();

  TLobbyClient& lobby_;
  uint64_t lists_version_ = 0;  // the lobby's lists the rows were taken from
  TLobbyAPlayer data_;
  std::vector<uint32_t> hosts_;  // the players index of each row's host
  std::vector<TRoomRow> rows_;
  std::optional<TLobbyPlayer> entering_;  // the host asked for, while the service answers
  std::optional<TLobbyPlayer> entered_;   // kept apart from the rows, which may be taken again
};

}  // namespace qx

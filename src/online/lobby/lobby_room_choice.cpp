/*
 * Keeps a snapshot of the lobby's rooms for the room-select page and drives one room entry at a
 * time. Take copies the lobby data and builds one row per listed room, together with its host's
 * index. Refresh takes again only when the client's lists version moved. Enter starts an entry
 * through the client. While entering_ is set, later calls only poll EntryAnswer until an outcome
 * arrives; that clears entering_ and, on success, fills entered_.
 */
#include "online/lobby/lobby_room_choice.h"

#include <array>
#include <utility>

#include "app/net/dialog_pages.h"
#include "online/lobby/lobby_client.h"
#include "online/lobby/lobby_lists.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

enum TRoomColumn : size_t { kNameColumn, kSizeColumn, kLockColumn };

}  // namespace

TLobbyRoomChoice::TLobbyRoomChoice(TLobbyClient& lobby) : lobby_(lobby) {
  Take();
}

void TLobbyRoomChoice::Take() {
  // The count first: a change landing in between is taken now and once more later, never lost.
  lists_version_ = lobby_.ListsVersion();
  data_ = lobby_.Lobby();
  hosts_ = RoomHosts(data_);
  const platform::LobbyLists lists = LobbyListsFor(data_);
  rows_.clear();
  // Rows stop at the shorter of the two lists, so hosts_[r] exists for each row.
  for (size_t r = 0; r < lists.rooms.size() && r < hosts_.size(); ++r) {
    const std::array<std::string, 4>& cells = lists.rooms[r].cells;
    rows_.push_back(
        {cells[kNameColumn], cells[kSizeColumn], cells[kLockColumn], data_.Players[hosts_[r]].Id});
  }
}

std::optional<std::vector<TRoomRow>> TLobbyRoomChoice::Refresh() {
  if (lobby_.ListsVersion() == lists_version_) {
    return std::nullopt;
  }
  Take();
  return rows_;
}

const TLobbyPlayer* TLobbyRoomChoice::HostOf(int32_t row) const {
  // A negative or past-the-end row, -1 say, gives null.
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) {
    return nullptr;
  }
  // Reads the snapshot data_, so the host stays as it was taken until the next Take, whatever the
  // client hears meanwhile.
  return &data_.Players[hosts_[static_cast<size_t>(row)]];
}

TRoomCheck TLobbyRoomChoice::Enter(const TRoomChoice& choice) {
  if (entering_) {
    // A second confirm while waiting starts no new entry, and its choice is ignored.
    return EntryAnswer();
  }
  const TLobbyPlayer* host = HostOf(choice.Row);
  if (host == nullptr) {
    return {TRoomCheckState::kRefused, platform::Utf8ToCp932("入室する部屋を選択して下さい")};
  }
  if (!IsRoomPassword(choice.Password)) {
    return {TRoomCheckState::kRefused,
            platform::Utf8ToCp932("パスワードは半角英数記号8文字までです")};
  }
  entering_ = *host;
  lobby_.StartRoomEntry(host->Id, choice.Password);
  return EntryAnswer();
}

TRoomCheck TLobbyRoomChoice::EntryAnswer() {
  const std::optional<TLobbyEntryOutcome> outcome = lobby_.TakeRoomEntryOutcome();
  if (!outcome) {
    return {TRoomCheckState::kWaiting, platform::Utf8ToCp932("ロビーに入室を問い合わせています")};
  }
  // entering_ is cleared for every outcome, so the next Enter may start a fresh entry.
  std::optional<TLobbyPlayer> host = std::exchange(entering_, std::nullopt);
  if (*outcome == TLobbyEntryOutcome::kNoAnswer) {
    // The client withdraws the entry: the lobby never lists the player in that room.
    return {TRoomCheckState::kRefused,
            platform::Utf8ToCp932("ロビーサーバーから応答がありませんでした")};
  }
  if (*outcome == TLobbyEntryOutcome::kRefused) {
    return {TRoomCheckState::kRefused,
            platform::Utf8ToCp932("入室できませんでした（パスワードが違うか、部屋が満員です）")};
  }
  entered_ = std::move(host);
  return {TRoomCheckState::kTaken, {}};
}

void TLobbyRoomChoice::Close() {
  // Only an unfinished entry is closed. After a refusal or a success entering_ is already empty,
  // and nothing is sent.
  if (entering_) {
    // Asked after the entry, so served after it: the lobby no longer lists us in that room.
    lobby_.RequestRoomClose();
    entering_.reset();
  }
}

}  // namespace qx

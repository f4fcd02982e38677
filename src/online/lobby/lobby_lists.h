// What the lobby and room windows show, made from the lobby data and the
// player records: the rows of the login and room lists, the record pages and
// the room members. Pure functions; the windows only display the texts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/game_record.h"
#include "data/lock_step_records.h"
#include "online/lobby/lobby_state.h"
#include "online/lobby/record_texts.h"
#include "platform/lobby_window.h"
#include "platform/room_window.h"

namespace qx {

// The login list (name, Lv, matches, wins, status) and the room list: room
// name, "n/2" (the size column always says "/2", whatever the room's size),
// the lock state ("満" full, "閉" closed, "鍵" locked, "空" open) and the match
// state, with each room's members (host first).
platform::LobbyLists LobbyListsFor(const TLobbyAPlayer& lobby);
// The host of each row of the room list: its index in the lobby's players.
std::vector<uint32_t> RoomHosts(const TLobbyAPlayer& lobby);

// A record page for a window.
platform::RecordPageValues RecordPageFor(const TRecordTotals& totals, bool with_streak);

// The lobby window's record tabs: the last 1, 5, 25, 50 and 100 matches, then the whole record.
std::array<platform::RecordPageValues, platform::LobbyWindow::kRecordTabs> LobbyRecordPages(
    const TQXGameRecord& record);

// The room members from their records: present when the Seed is not 0, the
// name read within its field.
std::array<platform::RoomMember, kMembers> RoomMembersFor(
    const std::array<TQXGameRecord, kMembers>& records);

}  // namespace qx

/*
 * Builds the texts the lobby and room windows display, from the lobby data and the player records.
 */
#include "online/lobby/lobby_lists.h"

#include "platform/text_codec.h"

namespace qx {

namespace {

// Each record label needs a slot on the window's record page.
static_assert(rlLabelCount == platform::RecordPageValues::kLabels);

constexpr char kRoomAcceptsGuests[] = "1";
constexpr std::array<int32_t, platform::LobbyWindow::kRecordTabs - 1> kRecentMatches = {1, 5, 25,
                                                                                        50, 100};

bool IsGuestOf(const TLobbyPlayer& player, const TLobbyPlayer& host) {
  return player.Status == lsGuestPlaying && player.RoomId == host.Id;
}

std::string LockText(const TLobbyPlayer& host, int32_t members) {
  // The room is full when the member count, as text, equals the host's RoomMax text. For example,
  // 2 members and a RoomMax of "2" give the full mark. Otherwise a closed room beats the lock
  // flag.
  if (std::to_string(members) == host.RoomMax) {
    return platform::Utf8ToCp932("満");
  }
  if (host.RoomState != kRoomAcceptsGuests) {
    return platform::Utf8ToCp932("閉");
  }
  // Only the flag: no room's password ever reaches this client.
  return platform::Utf8ToCp932(host.Locked ? "鍵" : "空");
}

platform::LobbyRoomRow RoomRow(const TLobbyAPlayer& lobby, const TLobbyPlayer& host) {
  platform::LobbyRoomRow row;
  row.members.push_back(host.Name);
  // Scans every player; only those in guest-playing status whose RoomId is this host's Id join the
  // row, after the host.
  for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
    const TLobbyPlayer& player = lobby.Players[static_cast<size_t>(i)];
    if (IsGuestOf(player, host)) {
      row.members.push_back(player.Name);
    }
  }
  const auto members = static_cast<int32_t>(row.members.size());
  row.cells = {host.Name + platform::Utf8ToCp932(" のへや Lv") + host.Data[0],
               std::to_string(members) + "/2", LockText(host, members),
               platform::Utf8ToCp932(host.Status == lsHostPlaying ? "対戦中" : "対戦準備中")};
  return row;
}

}  // namespace

platform::LobbyLists LobbyListsFor(const TLobbyAPlayer& lobby) {
  platform::LobbyLists lists;
  for (int32_t i = 0; i < lobby.PlayerCount; ++i) {
    const TLobbyPlayer& p = lobby.Players[static_cast<size_t>(i)];
    lists.players.push_back({{p.Name, p.Data[0], p.Data[1], p.Data[2], StatusName(p.Status)}});
  }
  for (const uint32_t host : RoomHosts(lobby)) {
    lists.rooms.push_back(RoomRow(lobby, lobby.Players[host]));
  }
  return lists;
}

std::vector<uint32_t> RoomHosts(const TLobbyAPlayer& lobby) {
  std::vector<uint32_t> hosts;
  // Room indexes at or beyond PlayerCount are skipped. For example, with PlayerCount 3 and
  // RoomIndex {0, 5, 2}, the hosts are {0, 2}.
  for (int32_t r = 0; r < lobby.RoomCount; ++r) {
    const uint32_t host = lobby.RoomIndex[static_cast<size_t>(r)];
    if (host < static_cast<uint32_t>(lobby.PlayerCount)) {
      hosts.push_back(host);
    }
  }
  return hosts;
}

platform::RecordPageValues RecordPageFor(const TRecordTotals& totals, bool with_streak) {
  const TRecordPageTexts texts = RecordPageTexts(totals, with_streak);
  platform::RecordPageValues page;
  page.values = texts.Values;
  page.streak_shown = texts.WithStreak;
  return page;
}

std::array<platform::RecordPageValues, platform::LobbyWindow::kRecordTabs> LobbyRecordPages(
    const TQXGameRecord& record) {
  std::array<platform::RecordPageValues, platform::LobbyWindow::kRecordTabs> pages;
  // kRecentMatches holds one entry fewer than the tabs, so the loop fills every tab but the last,
  // and the last tab gets the whole record.
  for (size_t tab = 0; tab < kRecentMatches.size(); ++tab) {
    pages[tab] = RecordPageFor(RecentTotals(record, kRecentMatches[tab]), false);
  }
  pages.back() = RecordPageFor(WholeTotals(record), true);
  return pages;
}

std::array<platform::RoomMember, kMembers> RoomMembersFor(
    const std::array<TQXGameRecord, kMembers>& records) {
  std::array<platform::RoomMember, kMembers> members;
  for (size_t i = 0; i < records.size(); ++i) {
    // The name and record are filled in even for an absent member.
    members[i].present = records[i].Seed != 0;
    members[i].name = NameText(records[i].Name);
    members[i].record = RecordPageFor(WholeTotals(records[i]), true);
  }
  return members;
}

}  // namespace qx

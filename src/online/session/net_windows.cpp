/*
 * Keeps the room and lobby windows in step with the room. ArrangeSubWindows places and shows them
 * by the connection choice, or hides and resets them when there is none. Frame, run each frame,
 * rebuilds the member list when the member count or any member record differs from the copies last
 * shown, then moves the room's new lines into the room window. While a guest's host slot still
 * holds the player's own record, the host is shown and named from the transport's member list
 * instead.
 */
#include "online/session/net_windows.h"

#include <array>
#include <cstring>

#include "data/field_text.h"
#include "data/glb_record.h"
#include "online/lobby/lobby_lists.h"
#include "online/transport/turnq_net.h"
#include "platform/game_window.h"
#include "platform/lobby_window.h"
#include "platform/sub_window_places.h"

namespace qx {

TNetWindows::TNetWindows(platform::GameWindow& main, platform::LobbyWindow& lobby, TTurnqNet& net,
                         TGlobalVEK& glb)
    : main_(main),
      lobby_(lobby),
      net_(net),
      glb_(glb),
      room_(kMembers, [this](const std::string& text) {
        // The room window's send callback: with no active connection the text is not sent and
        // false goes back to the window.
        if (!net_.IsActive()) {
          return false;
        }
        net_.SendText(text, false);
        return true;
      }) {}

void TNetWindows::ArrangeSubWindows(bool place) {
  switch (glb_.Net.ConnectionChoice.load()) {
    case ckLobby: {
      lobby_.SetRecordPages(LobbyRecordPages(glb_.Records.OwnRecord));
      // The lobby window's scale is the main window's width over the picture width, e.g. a client
      // width of 1024 gives 2.
      const int32_t scale = static_cast<int32_t>(glb_.Config.ClientWidth / kPictureWidth);
      platform::ShowLobbyWindowBelow(main_, lobby_, place, scale);
      UpdateMembers();
      room_.ShowDirectPanel(false);
      platform::ShowRoomWindowBelow(main_, room_, lobby_, place);
      break;
    }
    case ckDirect:
      UpdateMembers();
      room_.ShowDirectPanel(true);
      platform::ShowRoomWindowBelow(main_, room_, lobby_, place);
      break;
    default:
      // Any other connection choice hides and clears both windows; ResetSubWindows raises the main
      // window itself, so this returns before the raise below.
      ResetSubWindows();
      return;
  }
  main_.Raise();
}

void TNetWindows::ResetSubWindows() {
  room_.Hide();
  lobby_.Hide();
  room_.ClearLog();
  lobby_.ClearLog();
  main_.Raise();
}

void TNetWindows::SetAddresses(const std::string& local_ip, const std::string& global_ip) {
  room_.SetAddresses(local_ip, global_ip);
}

void TNetWindows::UpdateMembers() {
  for (size_t i = 0; i < shown_records_.size(); ++i) {
    // Byte copies of the current records, so RecordsShown can later find any change by comparing
    // the same bytes.
    std::memcpy(&shown_records_[i], &glb_.Records.MemberRecords[i], sizeof(TQXGameRecord));
  }
  std::array<platform::RoomMember, kMembers> members = RoomMembersFor(shown_records_);
  // Until the host's record arrives, the host slot would show the player's own record, so it shows
  // the host as the member list has it.
  if (HostRecordAwaited(shown_records_[kHostSlot])) {
    members[kHostSlot] = HostAsListed();
  }
  room_.SetMembers(members, net_.IsActive());
}

bool TNetWindows::HostRecordAwaited(const TQXGameRecord& host_slot) const {
  // The host's slot holds the player's own record from before the room (the one an offline
  // game keeps there) until the host's record replaces it; no other player's record is the
  // same byte for byte, its random seed alone sees to that.
  return net_.IsActive() && !net_.IsHost() &&
         std::memcmp(&host_slot, &glb_.Records.OwnRecord, sizeof(TQXGameRecord)) == 0;
}

std::string TNetWindows::MemberName(uint32_t slot) const {
  const TQXGameRecord& record = glb_.Records.MemberRecords[slot];
  if (slot == kHostSlot && HostRecordAwaited(record)) {
    return HostAsListed().name;
  }
  return NameText(record.Name);
}

platform::RoomMember TNetWindows::HostAsListed() const {
  // A host entry whose Used is zero gives a member that is not present, with an empty name.
  const TNetMemberRecord host = net_.Members()[kHostSlot];
  platform::RoomMember member;
  member.present = host.Used != 0;
  if (member.present) {
    member.name = FieldText(host.Name);
  }
  return member;
}

bool TNetWindows::RecordsShown() const {
  for (size_t i = 0; i < shown_records_.size(); ++i) {
    if (std::memcmp(&shown_records_[i], &glb_.Records.MemberRecords[i], sizeof(TQXGameRecord)) !=
        0) {
      return false;
    }
  }
  return true;
}

void TNetWindows::Frame() {
  // A member came or went, a member's record arrived, or the room's close cleared them: the
  // member list and its record tabs follow.
  if (const uint32_t members = net_.MemberCount(); members != shown_members_ || !RecordsShown()) {
    shown_members_ = members;
    UpdateMembers();
  }
  // Lines with no chat slot go in as plain messages; chat lines are given their sender's name.
  for (const TRoomLine& line : net_.Log().Take()) {
    if (line.ChatSlot == TRoomLine::kNotChat) {
      room_.AddMsg(line.Text);
      continue;
    }
    std::string name;
    // A chat slot outside the member range still shows its line, with an empty name.
    if (line.ChatSlot < static_cast<uint32_t>(kMembers)) {
      name = MemberName(line.ChatSlot);
    }
    room_.AddChatLine(name, line.Text);
  }
}

}  // namespace qx

// The room and lobby windows of the windowed game: placed below the main
// window by the connection kind, the room window fed with the room's lines,
// members and addresses each frame, both hidden and reset when the player
// leaves online play.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/net/sub_windows.h"
#include "data/game_record.h"
#include "data/glb_groups.h"
#include "platform/room_window.h"

namespace platform {
class GameWindow;
class LobbyWindow;
}  // namespace platform

namespace qx {

class TGlobalVEK;
class TTurnqNet;

class TNetWindows final : public TSubWindows {
 public:
  static constexpr uint32_t kPictureWidth = 512;  // the main window's picture at scale 1

  // lobby: the lobby desk's window. Window thread; every object must outlive this one.
  TNetWindows(platform::GameWindow& main, platform::LobbyWindow& lobby, TTurnqNet& net,
              TGlobalVEK& glb);

  void ArrangeSubWindows(bool place) override;
  void ResetSubWindows() override;
  // The room window's address edits.
  void SetAddresses(const std::string& local_ip, const std::string& global_ip);
  // The room window's member list and record pages from the member records.
  void UpdateMembers();
  // Once a frame: the room's new lines into the room window, and its member list again when
  // a member came or went or the member records changed (one arrived, the room closed).
  void Frame();
  // The room window, for tests that look at it.
  platform::RoomWindow& Room() { return room_; }

 private:
  static constexpr size_t kHostSlot = 0;

  // The list shows the member records as they are now.
  bool RecordsShown() const;
  // A guest whose host's record has not come yet: Host_slot still holds the own record.
  bool HostRecordAwaited(const TQXGameRecord& host_slot) const;
  // The host as the member list names it, with no record (nobody before the list came).
  platform::RoomMember HostAsListed() const;
  // The name a member goes by in the window's lines: its record's, or the member list's for a
  // host whose record has not come.
  std::string MemberName(uint32_t slot) const;

  platform::GameWindow& main_;
  platform::LobbyWindow& lobby_;
  TTurnqNet& net_;
  TGlobalVEK& glb_;
  platform::RoomWindow room_;
  uint32_t shown_members_ = 0;                           // the members the list shows
  std::array<TQXGameRecord, kMembers> shown_records_{};  // the records it shows them by
};

}  // namespace qx

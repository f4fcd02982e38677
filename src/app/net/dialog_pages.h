// What the settings dialog's pages leave in the global state when the player
// confirms them: the name page the own name everywhere the room shows it, the
// address page the join request. The session dispatcher serves the page events
// through ShowDialogPage.
#pragma once

#include <string_view>

#include "app/net/session_host.h"
#include "data/lock_step_records.h"

namespace qx {

class TGlobalVEK;
class TSettingsPages;
struct TRoomCreate;

// The most a name keeps: 30 characters, and never more bytes than its 64-byte field holds
// with the terminating zero (a double-byte character is never cut in half).
inline constexpr int32_t kLoginNameChars = 30;

// The own record's name, member record 0's name, the online name and the room name := Typed
// (Shift-JIS) cut to the limits, or "なぞのひと" when it is empty; the name is then set.
void ApplyLoginName(TGlobalVEK& glb, std::string_view typed);
// A join of the address typed: the request's address := Typed, RequestBusy := 1. A text that
// is not an address (direct_address.h) raises nothing and answers false.
bool ApplyDirectAddress(TGlobalVEK& glb, std::string_view typed);
// The room sizes the room-create page offers: a room holds at most four members.
inline constexpr int32_t kMinRoomMax = 2;
inline constexpr int32_t kMaxRoomMax = kMembers;

// A room password as platform/room_password.h says it is (empty: an open room).
bool IsRoomPassword(std::string_view text);
// A room to make from the room-create page: Create := 1, the size (kept to 2..4), the
// password, RequestBusy := 1. A password IsRoomPassword refuses raises nothing: false.
bool ApplyRoomCreate(TGlobalVEK& glb, const TRoomCreate& create);
// A room to enter from the room-select page: Create := 0, the host's address to join, its
// lobby id and the password typed, RequestBusy := 1. False (nothing raised) when the address,
// the id or the password does not fit.
bool ApplyRoomEntry(TGlobalVEK& glb, std::string_view host_address, std::string_view host_id,
                    std::string_view password);
// The password typed is forgotten once the lobby and the room have it.
void ForgetRoomPassword(TGlobalVEK& glb);

// Shows Page (the name page with the name given there earlier in this run, or "なぞのひと"
// before any; the address page with the clipboard's address or the loopback address) and
// applies what the player confirmed.
void ShowDialogPage(TSettingsPages& pages, TGlobalVEK& glb, TDialogPage page);

}  // namespace qx

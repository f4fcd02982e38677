// What the settings dialog's pages leave in the global state when the player
// confirms them: the name page the own name everywhere the room shows it, the
// address page the join request. The session dispatcher serves the page events
// through ShowDialogPage.
#pragma once

#include <string_view>

#include "app/net/session_host.h"

namespace qx {

class TGlobalVEK;
class TSettingsPages;

// The most a name keeps: 30 characters, and never more bytes than its 64-byte field holds
// with the terminating zero (a double-byte character is never cut in half).
inline constexpr int32_t kLoginNameChars = 30;

// The own record's name, member record 0's name, the online name and the room name := Typed
// (Shift-JIS) cut to the limits, or "なぞのひと" when it is empty; the name is then set.
void ApplyLoginName(TGlobalVEK& glb, std::string_view typed);
// A join of the address typed: the request's address := Typed, RequestBusy := 1. A text that
// is not an address (direct_address.h) raises nothing and answers false.
bool ApplyDirectAddress(TGlobalVEK& glb, std::string_view typed);
// Shows Page (the name page with the own name, the address page with the clipboard's address
// or the loopback address) and applies what the player confirmed.
void ShowDialogPage(TSettingsPages& pages, TGlobalVEK& glb, TDialogPage page);

}  // namespace qx

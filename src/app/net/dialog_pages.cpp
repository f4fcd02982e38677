#include "app/net/dialog_pages.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "app/net/direct_address.h"
#include "app/net/settings_pages.h"
#include "data/glb_record.h"
#include "platform/room_password.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr size_t kNameField = sizeof(TQXGameRecord::Name);

bool IsLeadByte(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// At most MaxChars characters and MaxBytes bytes of a Shift-JIS text, cut between characters.
std::string_view CutSjis(std::string_view text, int32_t max_chars, size_t max_bytes) {
  size_t end = 0;
  for (int32_t chars = 0; end < text.size() && chars < max_chars; ++chars) {
    const size_t width = IsLeadByte(static_cast<uint8_t>(text[end])) ? 2 : 1;
    if (end + width > max_bytes || end + width > text.size()) {
      break;  // a lead byte without its second byte is no character
    }
    end += width;
  }
  return text.substr(0, end);
}

// Field := Text, zero-filled; Text is shorter than the field.
void Fill(std::span<char> field, std::string_view text) {
  std::fill(field.begin(), field.end(), '\0');
  std::copy(text.begin(), text.end(), field.begin());
}

// The name of a player who gives none (Shift-JIS).
std::string_view NamelessName() {
  static const std::string kNoName = platform::Utf8ToCp932("なぞのひと");
  return kNoName;
}

}  // namespace

void ApplyLoginName(TGlobalVEK& glb, std::string_view typed) {
  const std::string_view cut = CutSjis(typed, kLoginNameChars, kNameField - 1);
  const std::string_view name = cut.empty() ? NamelessName() : cut;
  Fill(glb.Records.OwnRecord.Name, name);
  Fill(glb.Records.MemberRecords[0].Name, name);
  Fill(glb.Net.OnlineName, name);
  Fill(glb.Net.RoomName, name);
  glb.Net.NameSet.store(1);
}

bool ApplyDirectAddress(TGlobalVEK& glb, std::string_view typed) {
  if (!ParseDirectAddress(typed).ok()) {
    return false;
  }
  TRoomRequest& request = glb.Net.Request;
  request.Create.store(0);
  Fill(request.HostAddress, typed);  // an address is far shorter than the field
  Fill(request.RoomPass, {});        // a direct room is open
  glb.Net.NetEvents.RequestBusy.store(1);
  return true;
}

bool IsRoomPassword(std::string_view text) {
  return text.size() <= platform::kRoomPasswordChars &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return c >= platform::kRoomPasswordFirstChar && c <= platform::kRoomPasswordLastChar;
         });
}

bool ApplyRoomCreate(TGlobalVEK& glb, const TRoomCreate& create) {
  if (!IsRoomPassword(create.Password)) {
    return false;
  }
  TRoomRequest& request = glb.Net.Request;
  request.Create.store(1);
  request.RoomMax.store(std::clamp(create.RoomMax, kMinRoomMax, kMaxRoomMax));
  Fill(request.RoomPass, create.Password);
  glb.Net.NetEvents.RequestBusy.store(1);
  return true;
}

bool ApplyRoomEntry(TGlobalVEK& glb, std::string_view host_address, std::string_view host_id,
                    std::string_view password) {
  TRoomRequest& request = glb.Net.Request;
  if (!ParseDirectAddress(host_address).ok() || host_id.empty() ||
      host_id.size() >= sizeof(request.RoomId) || !IsRoomPassword(password)) {
    return false;
  }
  request.Create.store(0);
  Fill(request.HostAddress, host_address);
  Fill(request.RoomId, host_id);
  Fill(request.RoomPass, password);
  glb.Net.NetEvents.RequestBusy.store(1);
  return true;
}

void ForgetRoomPassword(TGlobalVEK& glb) {
  Fill(glb.Net.Request.RoomPass, {});
}

void ShowDialogPage(TSettingsPages& pages, TGlobalVEK& glb, TDialogPage page) {
  switch (page) {
    case TDialogPage::kLoginName: {
      // The field offers the name given on this page earlier in this run; before any, the
      // nameless name, whatever name the record kept from an earlier run.
      const char* given = glb.Net.OnlineName;
      const std::string_view earlier(given, strnlen(given, sizeof(glb.Net.OnlineName)));
      const std::string current(earlier.empty() ? NamelessName() : earlier);
      if (const std::optional<std::string> name = pages.AskLoginName(current)) {
        ApplyLoginName(glb, *name);
      }
      break;
    }
    case TDialogPage::kDirectIp: {
      const auto valid = [](std::string_view text) { return ParseDirectAddress(text).ok(); };
      if (const std::optional<std::string> address =
              pages.AskDirectAddress(DirectAddressPrefill(pages.ClipboardText()), valid)) {
        ApplyDirectAddress(glb, *address);
      }
      break;
    }
  }
}

}  // namespace qx

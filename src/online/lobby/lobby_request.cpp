/*
 * Builds the form each lobby request posts, the notice and chat texts, and the tickets of
 * lobby-changing requests. BuildLobbyForm starts from the common q/qx_pid/qx_ver head. It then
 * adds, by kind, the record data, the session fields and the room fields, and last qx_tkt when the
 * request holds one. BuildWithdrawalForm posts only the head and the ticket. ChangesLobby and
 * WithdrawnWhenUnanswered sort the kinds for the client that sends them.
 */
#include "online/lobby/lobby_request.h"

#include "online/transport/join_password.h"
#include "platform/text_codec.h"

namespace qx {

namespace {

constexpr char kClientVersion[] = "020500";
constexpr char kLoginChatLine[] = "0";
constexpr char kLogoutChatLine[] = "-1";
constexpr char kWithdrawWord[] = "withdraw";
constexpr int kTicketWords = 4;  // 32-bit random words in a ticket
constexpr int kHexPerWord = 8;
constexpr int kBitsPerHex = 4;
constexpr uint32_t kHexMask = 0xF;

const char* RequestWord(TLobbyRequestKind kind) {
  // Poll and chat share "lcheck" and differ only in the ch_ms field the chat adds. lrNone and any
  // value outside the enum yield an empty word.
  switch (kind) {
    case lrLogin:
      return "login";
    case lrLogout:
      return "logout";
    case lrPoll:
    case lrChat:
      return "lcheck";
    case lrRoomMake:
      return "rmmake";
    case lrRoomIn:
      return "rmin";
    case lrRoomClose:
      return "rmclose";
    case lrNone:
      break;
  }
  return "";
}

// The fields every request begins with.
std::vector<platform::HttpField> FormOf(const char* word, const TLobbyIdentity& identity) {
  return {{"q", word}, {"qx_pid", std::to_string(identity.Pid)}, {"qx_ver", kClientVersion}};
}

void AddRecordData(std::vector<platform::HttpField>& form, const TLobbyIdentity& identity) {
  // Rating, matches and wins go out as decimal text in the fixed dt0, dt1, dt2 order.
  form.push_back({"qx_dt0", std::to_string(identity.Rating)});
  form.push_back({"qx_dt1", std::to_string(identity.Matches)});
  form.push_back({"qx_dt2", std::to_string(identity.Wins)});
}

// ch_ln, qx_id, qx_updt and the session key: the fields every request after the login has.
void AddSession(std::vector<platform::HttpField>& form, const TLobbySessionIds& ids) {
  form.push_back({"ch_ln", ids.ChLn});
  form.push_back({"qx_id", ids.OwnId});
  form.push_back({"qx_updt", ids.Updt});
  form.push_back({"qx_key", ids.Key});
}

}  // namespace

std::string LoginNotice(const TLobbyIdentity& identity) {
  // The online name is already Shift-JIS; only the fixed Japanese suffix is converted from UTF-8
  // before joining.
  return identity.OnlineName + platform::Utf8ToCp932(" さんがログインしました");
}

std::string LogoutNotice(const TLobbyIdentity& identity) {
  return identity.OnlineName + platform::Utf8ToCp932(" さんがログアウトしました");
}

std::string ChatLine(const TLobbyIdentity& identity, const std::string& text) {
  // Nothing is converted here, so text must already be Shift-JIS like the name.
  return identity.OnlineName + " > " + text;
}

std::vector<platform::HttpField> BuildLobbyForm(const TLobbyRequest& request,
                                                const TLobbyIdentity& identity,
                                                const TLobbySessionIds& ids) {
  std::vector<platform::HttpField> form = FormOf(RequestWord(request.Kind), identity);
  switch (request.Kind) {
    case lrLogin:
      AddRecordData(form, identity);
      form.push_back({"qx_name", identity.RecordName});
      form.push_back({"ch_ms", LoginNotice(identity)});
      // The login sends the fixed chat position "0" rather than AddSession, since it holds no
      // session ids yet.
      form.push_back({"ch_ln", kLoginChatLine});
      break;
    case lrLogout:
      // The logout carries the id and key but neither qx_updt nor the seen chat position; it sends
      // kLogoutChatLine as ch_ln instead.
      form.push_back({"ch_ms", LogoutNotice(identity)});
      form.push_back({"ch_ln", kLogoutChatLine});
      form.push_back({"qx_id", ids.OwnId});
      form.push_back({"qx_key", ids.Key});
      break;
    case lrPoll:
      AddSession(form, ids);
      break;
    case lrChat:
      AddSession(form, ids);
      // ch_ms follows the session fields; request.ChatLine is the whole "name > text" line.
      form.push_back({"ch_ms", request.ChatLine});
      break;
    case lrRoomMake:
      AddRecordData(form, identity);
      AddSession(form, ids);
      form.push_back({"qx_rmax", std::to_string(request.RoomMax)});
      form.push_back({"qx_rpass", request.RoomPass});
      break;
    case lrRoomIn:
      AddRecordData(form, identity);
      AddSession(form, ids);
      form.push_back({"qx_rid", request.RoomId});
      form.push_back({"qx_rpass", request.RoomPass});
      break;
    case lrRoomClose:
      AddRecordData(form, identity);
      AddSession(form, ids);
      break;
    case lrNone:
      break;
  }
  // An empty ticket sends no qx_tkt field at all, rather than an empty one.
  if (!request.Ticket.empty()) {
    form.push_back({"qx_tkt", request.Ticket});
  }
  return form;
}

std::vector<platform::HttpField> BuildWithdrawalForm(const TLobbyIdentity& identity,
                                                     const std::string& ticket) {
  std::vector<platform::HttpField> form = FormOf(kWithdrawWord, identity);
  form.push_back({"qx_tkt", ticket});
  return form;
}

bool ChangesLobby(TLobbyRequestKind kind) {
  // Logout and room close count as lobby changes and carry tickets, though WithdrawnWhenUnanswered
  // leaves them out.
  return kind == lrLogin || kind == lrLogout || kind == lrRoomMake || kind == lrRoomIn ||
         kind == lrRoomClose;
}

bool WithdrawnWhenUnanswered(TLobbyRequestKind kind) {
  return kind == lrLogin || kind == lrRoomMake || kind == lrRoomIn;
}

// Four words of 8 lowercase hex digits each make 32 digits; the word 0x00ABCDEF, for example,
// becomes "00abcdef".
std::string NewLobbyTicket() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string ticket;
  for (int w = 0; w < kTicketWords; ++w) {
    const uint32_t word = DrawNetRandom();
    for (int h = kHexPerWord - 1; h >= 0; --h) {
      // Shifts by 28, 24 and so on down to 0, masks one nibble and looks up its digit, so the top
      // nibble comes first.
      ticket += kDigits[(word >> (h * kBitsPerHex)) & kHexMask];
    }
  }
  return ticket;
}

}  // namespace qx

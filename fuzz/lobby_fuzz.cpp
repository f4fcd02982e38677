// Any bytes as a run of lobby requests from four addresses: every answer must
// stay a well-formed reply (no injected line, lognum 0..128 or -1, a lock
// shown only as "*"), a session token must reach no one but its owner, and a
// log line must hold nothing but the time, address, word, id and err. Every
// name listed keeps the name rules, no two listed names read the same, and a
// request whose ticket its address withdrew first does nothing.
//
// Input: requests separated by an empty line. A request's first byte picks
// the address (low two bits) and how many seconds pass before it (the rest);
// then name=value lines. The values "$i" and "$k" (in qx_key) stand for the
// id and key of the last login from the same address, "$h" for the last room
// host seen.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lobby_form.h"
#include "lobby_name.h"
#include "lobby_state.h"
#include "port_check.h"

namespace {

using qx::fuzz::Require;

constexpr std::size_t kAddressCount = 4;
constexpr const char* kAddresses[kAddressCount] = {"192.0.2.1", "192.0.2.2", "198.51.100.3",
                                                   "203.0.113.4"};
constexpr unsigned kAddressMask = 0x03;
constexpr unsigned kSecondsShift = 2;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kStartMs = 1'700'000'000'000;
constexpr int kCheapLock = 1;  // hash rounds: the fuzz checks the logic, not the cost
constexpr int kMaxListed = static_cast<int>(qxlobby::kMaxPlayers);
constexpr std::string_view kPreamble = qxlobby::kReplyPreamble;

// The last ticket an address withdrew, before its request came or after (a withdrawal taken
// keeps its ticket either way).
struct TKeptTicket {
  std::string Ticket;
  std::int64_t AtMs = 0;
  std::size_t LaterWithdrawals = 0;  // kept by the address since: the table holds a few
};

struct TSeen {
  std::string Id[kAddressCount];
  std::string Key[kAddressCount];
  std::string Host;
  std::set<std::string> Keys;  // every token handed out
  TKeptTicket Kept[kAddressCount];
};

constexpr std::string_view kTakenLog = " err=0";
constexpr std::int64_t kKeepMs = qxlobby::TLobbySettings{}.WithdrawnKeepMs;

std::string_view NextPiece(std::string_view& rest, std::string_view separator) {
  const std::size_t at = rest.find(separator);
  const std::string_view piece = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + separator.size());
  return piece;
}

bool AllOf(std::string_view text, bool (*allowed)(char)) {
  for (const char c : text) {
    if (!allowed(c)) {
      return false;
    }
  }
  return !text.empty();
}

bool IsKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsClockChar(char c) {
  return IsDigit(c) || c == ':';
}
bool IsAddressChar(char c) {
  return IsDigit(c) || c == '.';
}
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || c == '?';
}

// key=value with a key of lower-case letters, digits and '_', and no line break or NUL.
bool IsReplyLine(std::string_view line) {
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && AllOf(line.substr(0, equals), IsKeyChar) &&
         line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// "HH:MM:SS address word id=N err=N" and nothing else.
bool IsLogLine(std::string_view line) {
  std::string_view rest = line;
  const std::string_view clock = NextPiece(rest, " ");
  const std::string_view address = NextPiece(rest, " ");
  const std::string_view word = NextPiece(rest, " ");
  std::string_view id = NextPiece(rest, " ");
  std::string_view err = rest;
  constexpr std::string_view kId = "id=";
  constexpr std::string_view kErr = "err=";
  return AllOf(clock, IsClockChar) && AllOf(address, IsAddressChar) && AllOf(word, IsWordChar) &&
         id.starts_with(kId) && AllOf(id.substr(kId.size()), IsDigit) && err.starts_with(kErr) &&
         AllOf(err.substr(kErr.size()), IsDigit);
}

// The value of `key` in a reply's lines, or empty.
std::string ValueOf(const qxlobby::TLobbyReply& reply, std::string_view key) {
  return std::string(reply.Find(key).value_or(""));
}

void CheckReply(const qxlobby::TLobbyAnswer& answer, std::size_t address, TSeen& seen) {
  const std::string text = answer.Reply.Text();
  Require(text.starts_with(kPreamble), "a reply without its preamble");
  std::string_view lines = std::string_view(text).substr(kPreamble.size());
  Require(lines.ends_with('\n') || lines.empty(), "a reply that does not end its last line");
  while (!lines.empty()) {
    Require(IsReplyLine(NextPiece(lines, "\n")), "a reply line that is not key=value");
  }
  const std::string err = ValueOf(answer.Reply, "err");
  Require(!err.empty(), "a reply without err");
  const std::string lognum = ValueOf(answer.Reply, "lognum");
  Require(!lognum.empty(), "a reply without lognum");
  const int listed = std::stoi(lognum);
  Require(listed >= -1 && listed <= kMaxListed, "lognum out of range");
  for (int i = 0; i < listed; ++i) {
    const std::string n = std::to_string(i);
    const int status = std::stoi(ValueOf(answer.Reply, "st" + n));
    Require(status >= qxlobby::kStatusLobby && status <= qxlobby::kStatusGuest, "a bad status");
    const std::string lock = ValueOf(answer.Reply, "rpass" + n);
    Require(lock.empty() || lock == "*", "a room password listed");
    const bool host =
        status == qxlobby::kStatusHostWaiting || status == qxlobby::kStatusHostPlaying;
    Require(answer.Reply.Find("ip" + n).has_value() == host, "an address listed for a non-host");
    if (host) {
      seen.Host = ValueOf(answer.Reply, "id" + n);
    }
  }
  Require(!answer.Reply.Find("st" + std::to_string(std::max(listed, 0))).has_value(),
          "more players than lognum");
  std::set<std::string> name_keys;
  for (int i = 0; i < listed; ++i) {
    const qxlobby::TNameCheck name =
        qxlobby::CheckName(ValueOf(answer.Reply, "nm" + std::to_string(i)));
    Require(name.Result.ok(), "a listed name breaks the name rules");
    Require(name_keys.insert(name.Key).second, "two listed names read the same");
  }
  const std::string key = ValueOf(answer.Reply, "key");
  for (const std::string& issued : seen.Keys) {
    Require(text.find(issued) == std::string::npos, "a session token in a reply");
  }
  if (!key.empty()) {
    Require(err == "0", "a token in a failed reply");
    seen.Keys.insert(key);
    seen.Id[address] = ValueOf(answer.Reply, "id");
    seen.Key[address] = key;
  }
  Require(IsLogLine(answer.LogLine), "a log line with more than it should hold");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qxlobby::TLobbySettings settings;
  settings.LockIterations = kCheapLock;
  qxlobby::TLobbyState state(settings, 0);
  TSeen seen;
  std::int64_t now_ms = kStartMs;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    std::string_view request = NextPiece(rest, "\n\n");
    if (request.empty()) {
      continue;
    }
    const unsigned control = static_cast<unsigned char>(request.front());
    request.remove_prefix(1);
    const std::size_t address = control & kAddressMask;
    now_ms += static_cast<std::int64_t>(control >> kSecondsShift) * kMsPerSecond;
    qxlobby::TLobbyForm form;
    while (!request.empty()) {
      std::string_view value = NextPiece(request, "\n");
      const std::string_view name = NextPiece(value, "=");
      // The token stands in under qx_key only: a player who sends its own token
      // as its name publishes it itself.
      const std::string stand_in = value == "$i"                       ? seen.Id[address]
                                   : value == "$k" && name == "qx_key" ? seen.Key[address]
                                   : value == "$h"                     ? seen.Host
                                                                       : std::string(value);
      form.Add(name, stand_in);
    }
    const std::string word(form.Find("q").value_or(""));
    const std::string ticket(form.Find("qx_tkt").value_or(""));
    const qxlobby::TParsedPortCheck check = qxlobby::ParsePortCheck(form);
    Require(!check.Result.ok() || (check.Request.Port >= qxlobby::kFirstRoomPort &&
                                   check.Request.Port <= qxlobby::kLastRoomPort),
            "a port check outside the room ports");
    const qxlobby::TLobbyAnswer answer = state.Handle(form, kAddresses[address], now_ms);
    CheckReply(answer, address, seen);
    Require(state.PlayerCount() <= qxlobby::kMaxPlayers, "more players than the lobby holds");
    TKeptTicket& kept = seen.Kept[address];
    const bool changes = word == "login" || word == "logout" || word == "rmmake" ||
                         word == "rmin" || word == "rmclose";
    if (changes && !kept.Ticket.empty() && ticket == kept.Ticket && now_ms - kept.AtMs <= kKeepMs &&
        kept.LaterWithdrawals < qxlobby::TWithdrawnTickets::kMaxPerAddress) {
      const std::string err = ValueOf(answer.Reply, "err");
      Require(err == "13" || err == "1" || err == "2", "a withdrawn request took effect");
    }
    if (word == "withdraw" && answer.LogLine.ends_with(kTakenLog)) {
      if (ticket == kept.Ticket) {
        kept = {ticket, now_ms, 0};  // kept again: the newest of its address
      } else if (kept.Ticket.empty() || now_ms - kept.AtMs > kKeepMs ||
                 kept.LaterWithdrawals >= qxlobby::TWithdrawnTickets::kMaxPerAddress) {
        kept = {ticket, now_ms, 0};  // the one followed from now on
      } else {
        ++kept.LaterWithdrawals;
      }
    }
  }
  return 0;
}

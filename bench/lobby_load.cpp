// Load on the lobby service over loopback: a number of players log in, then
// poll, chat, open and close rooms and ask for their address as fast as the
// service answers, each on its own connection. Prints requests per second,
// latency percentiles and failures; exits 1 when any request failed.
//
//   lobby_load --server build/release/bin/qxlobby [--seconds 30] [--clients 8]
//   lobby_load --port 41234 [--seconds 30] [--clients 8]   (a service already running)
//   --new-connections 1: a new connection for every request, as a client
//   polling every few seconds makes (the default keeps connections alive).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lobby_http_form.h"
#include "lobby_launch.h"
#include "lobby_state.h"
#include "lobby_text.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLobbyPath = "/qxlobby/lobby03/matcing.php?qx=4";
constexpr const char* kIpEchoPath = "/getip.php";
constexpr int kHttpOk = 200;
constexpr std::int64_t kDefaultSeconds = 30;
constexpr std::int64_t kDefaultClients = 8;
constexpr std::int64_t kMaxSeconds = 3600;
constexpr std::int64_t kMaxPort = 65535;
// The same 10 s bound applies to connecting and to reading. A request that hangs longer comes back
// as an httplib error and is counted as a failure.
constexpr time_t kClientTimeoutS = 10;
// One step in every kCycle is a chat, a room opened, a room closed, an
// address asked for; the rest are polls, as in a real lobby.
constexpr int kCycle = 20;
// Steps are taken modulo kCycle. For example, step 25 gives 25 % 20 = 5, which opens a room, and
// step 30 gives 10, which closes it.
constexpr int kChatStep = 0;
constexpr int kMakeStep = 5;
constexpr int kCloseStep = 10;
constexpr int kIpStep = 15;
// Every player here comes from 127.0.0.1, and the service takes 10 chat lines
// per 10 s from one address (5 from one session): the first ten players chat,
// each at most once in 11 s, so no 10 s holds more than ten lines; a chat step
// sooner, or of another player, is a poll.
constexpr std::chrono::seconds kChatEvery{11};
constexpr int kChattingPlayers = 10;
constexpr double kPercentiles[] = {50.0, 90.0, 99.0, 99.9};
constexpr double kMicrosPerMilli = 1000.0;
constexpr double kHundred = 100.0;

// Exactly one of Server and Port must be set. ParseOptions enforces this in its final check.
struct TOptions {
  std::string Server;  // program to start, or empty
  int Port = 0;        // a service already running
  std::int64_t Seconds = kDefaultSeconds;
  std::int64_t Clients = kDefaultClients;
  bool NewConnections = false;
};

// Each player thread owns one tally, so it is written without locks. It is only read after every
// thread has been joined.
struct TTally {
  std::vector<std::int64_t> LatencyUs;
  std::int64_t Failures = 0;
  std::string FirstFailure;
};

// Finds "\nkey=", so a key is only found when it follows a newline. The value runs to the next
// newline, or to the end of the body if there is none, because substr clamps the oversized length.
// Returns an empty string when the key is absent.
std::string ValueOf(const std::string& body, std::string_view key) {
  const std::string marker = "\n" + std::string(key) + "=";
  const std::size_t at = body.find(marker);
  if (at == std::string::npos) {
    return "";
  }
  const std::size_t start = at + marker.size();
  return body.substr(start, body.find('\n', start) - start);
}

class TPlayer {
 public:
  // With keep_alive false, httplib opens a new connection for every request, which is what
  // --new-connections 1 selects.
  TPlayer(int port, int index, bool keep_alive, TTally& tally)
      : client_("127.0.0.1", port), index_(index), tally_(tally) {
    client_.set_keep_alive(keep_alive);
    client_.set_tcp_nodelay(true);  // as libcurl, the game's client, does
    client_.set_connection_timeout(kClientTimeoutS, 0);
    client_.set_read_timeout(kClientTimeoutS, 0);
  }

  // Only the key decides success. A failed request makes Lobby return an empty body, so key_ stays
  // empty and this returns false.
  bool Login() {
    const std::string body =
        Lobby(qxlobby::HttpForm({{"q", "login"}, {"qx_name", Name()}, {"ch_ln", "0"}}));
    id_ = ValueOf(body, "id");
    key_ = ValueOf(body, "key");
    return !key_.empty();
  }

  void Step(int step) {
    switch (step % kCycle) {
      case kChatStep:
        // last_chat_ starts at the clock's epoch, so a chatting player's first chat step always
        // sends a line.
        if (index_ < kChattingPlayers && Clock::now() - last_chat_ >= kChatEvery) {
          last_chat_ = Clock::now();
          Lobby(Session({{"q", "lcheck"}, {"ch_ms", Name() + " > hello"}}));
        } else {
          Lobby(Session({{"q", "lcheck"}}));
        }
        break;
      case kMakeStep:
        Lobby(Session({{"q", "rmmake"}, {"qx_rmax", "4"}}));
        break;
      case kCloseStep:
        Lobby(Session({{"q", "rmclose"}}));
        break;
      case kIpStep:
        IpEcho();
        break;
      default:
        Lobby(Session({{"q", "lcheck"}}));
        break;
    }
  }

  void Logout() { Lobby(Session({{"q", "logout"}})); }

 private:
  std::string Name() const { return "load" + std::to_string(index_); }

  // Appends the session fields to the request's own fields. qx_updt and ch_ln carry the latest
  // values taken from the previous successful reply.
  httplib::MultipartFormDataItems Session(qxlobby::TFormFields fields) {
    httplib::MultipartFormDataItems items = qxlobby::HttpForm(fields);
    for (const auto& item : qxlobby::HttpForm(
             {{"qx_id", id_}, {"qx_key", key_}, {"qx_updt", updt_}, {"ch_ln", chat_}})) {
      items.push_back(item);
    }
    return items;
  }

  // The latency covers only the POST round trip and is recorded even when it fails. Failure means
  // a transport error, a status other than 200, or an err value other than "0". On failure this
  // returns an empty string.
  std::string Lobby(const httplib::MultipartFormDataItems& form) {
    const Clock::time_point start = Clock::now();
    const auto result = client_.Post(kLobbyPath, form);
    Record(start);
    if (!result || result->status != kHttpOk || ValueOf(result->body, "err") != "0") {
      Fail(result ? result->body : httplib::to_string(result.error()));
      return "";
    }
    // updt_ and chat_ are only replaced by non-empty values. A reply without them keeps the values
    // sent next time unchanged.
    if (const std::string updt = ValueOf(result->body, "updt"); !updt.empty()) {
      updt_ = updt;
    }
    if (const std::string chat = ValueOf(result->body, "ch_ln"); !chat.empty()) {
      chat_ = chat;
    }
    return result->body;
  }

  void IpEcho() {
    const Clock::time_point start = Clock::now();
    const auto result = client_.Get(kIpEchoPath);
    Record(start);
    // The body must be exactly the player's loopback address, since every player connects from
    // 127.0.0.1.
    if (!result || result->status != kHttpOk || result->body != "127.0.0.1") {
      Fail(result ? result->body : httplib::to_string(result.error()));
    }
  }

  void Record(Clock::time_point start) {
    tally_.LatencyUs.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  }

  void Fail(const std::string& what) {
    // The post-increment compares the count before adding. FirstFailure is therefore set only on
    // the first failure of this player.
    if (tally_.Failures++ == 0) {
      tally_.FirstFailure = what;
    }
  }

  httplib::Client client_;
  const int index_;
  Clock::time_point last_chat_{};
  TTally& tally_;
  // chat_ starts at "0", matching the ch_ln of 0 sent with the login.
  std::string id_, key_, updt_, chat_ = "0";
};

// value is written even when parsing fails, but callers only use it when this returns true.
bool ReadNumber(const char* text, std::int64_t min, std::int64_t max, std::int64_t& value) {
  const qxlobby::TParsedNumber parsed = qxlobby::ParseInteger(text, min, max);
  value = parsed.Value;
  return parsed.Result.ok();
}

// Reads arguments as name/value pairs. An unknown name or an out-of-range number returns false at
// once. An odd trailing argument is left out of the loop and rejected by the size check below.
bool ParseOptions(std::span<char*> args, TOptions& options) {
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string_view name = args[i];
    std::int64_t number = 0;
    if (name == "--server") {
      options.Server = args[i + 1];
    } else if (name == "--port" && ReadNumber(args[i + 1], 1, kMaxPort, number)) {
      options.Port = static_cast<int>(number);
    } else if (name == "--seconds" && ReadNumber(args[i + 1], 1, kMaxSeconds, number)) {
      options.Seconds = number;
    } else if (name == "--clients" &&
               ReadNumber(args[i + 1], 1, qxlobby::kMaxSessionsPerAddress, number)) {
      options.Clients = number;
    } else if (name == "--new-connections" && ReadNumber(args[i + 1], 0, 1, number)) {
      options.NewConnections = number == 1;
    } else {
      return false;
    }
  }
  return args.size() % 2 == 0 && (options.Server.empty() != (options.Port == 0));
}

// The index is floor(percent / 100 * n), capped at n - 1. For example, with n = 1000, p50 takes
// index 500 and p99.9 takes 999. The vector must be sorted and non-empty; main only calls this
// after checking it is not empty.
double PercentileMs(const std::vector<std::int64_t>& sorted, double percent) {
  const std::size_t at =
      std::min(sorted.size() - 1, static_cast<std::size_t>(percent / kHundred * sorted.size()));
  return static_cast<double>(sorted[at]) / kMicrosPerMilli;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(std::span<char*>(argv + 1, argc - 1), options)) {
    std::fprintf(stderr,
                 "usage: lobby_load (--server QXLOBBY | --port P) [--seconds S] [--clients N<=16]"
                 " [--new-connections 0|1]\n");
    return 2;
  }
  qxlobby::TLobbyLaunch launch;
  int port = options.Port;
  if (!options.Server.empty()) {
    if (const auto started = launch.Start(options.Server, "/dev/null"); !started.ok()) {
      std::fprintf(stderr, "lobby_load: %s\n", started.reason.c_str());
      return 1;
    }
    port = launch.Port();
  }

  std::vector<TTally> tallies(static_cast<std::size_t>(options.Clients));
  // Atomic because any player thread may set it.
  std::atomic<bool> logins_failed = false;
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(options.Seconds);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < tallies.size(); ++k) {
    // Captures by reference. Each thread writes only its own tallies[k]; options, port and end are
    // not changed while the threads run.
    threads.emplace_back([&, k] {
      TPlayer player(port, static_cast<int>(k), !options.NewConnections, tallies[k]);
      if (!player.Login()) {
        logins_failed = true;
        return;
      }
      // Counting starts at 1, so the first chat step is step 20 rather than the very first
      // request. A request started just before end may finish after it, and elapsed, measured
      // after the joins, includes that time.
      for (int step = 1; Clock::now() < end; ++step) {
        player.Step(step);
      }
      player.Logout();
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<std::int64_t> latencies;
  std::int64_t failures = 0;
  for (const TTally& tally : tallies) {
    latencies.insert(latencies.end(), tally.LatencyUs.begin(), tally.LatencyUs.end());
    // Only the first tally with failures has its first failure printed.
    if (tally.Failures > 0 && failures == 0) {
      std::fprintf(stderr, "first failure: %s\n", tally.FirstFailure.c_str());
    }
    failures += tally.Failures;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("clients %lld%s, %.1f s, requests %zu, failures %lld, %.0f requests/s\n",
              static_cast<long long>(options.Clients),
              options.NewConnections ? " (a new connection per request)" : "", elapsed,
              latencies.size(), static_cast<long long>(failures),
              static_cast<double>(latencies.size()) / elapsed);
  if (!latencies.empty()) {
    std::printf("latency ms:");
    for (const double percent : kPercentiles) {
      std::printf(" p%g %.3f", percent, PercentileMs(latencies, percent));
    }
    std::printf(" max %.3f\n", static_cast<double>(latencies.back()) / kMicrosPerMilli);
  }
  // Stop is called only for a service this program started. A service given by --port is left
  // running.
  const int stopped = options.Server.empty() ? 0 : launch.Stop();
  if (stopped != 0) {
    std::fprintf(stderr, "lobby_load: the service did not stop cleanly (%d)\n", stopped);
  }
  // Exits 1 for any failed login, any failed request, no requests at all, or an unclean stop. Bad
  // arguments already exited with 2.
  return logins_failed || failures > 0 || latencies.empty() || stopped != 0 ? 1 : 0;
}

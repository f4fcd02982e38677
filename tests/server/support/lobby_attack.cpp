#include "server/support/lobby_attack.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "lobby_http_form.h"
#include "server/support/lobby_from.h"
#include "server/support/lobby_process.h"
#include "server/support/loopback_client.h"

namespace qxlobby::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLobbyPath = "/qxlobby/lobby03/matcing.php?qx=4";
constexpr std::string_view kSlowStart = "GET /getip.php HTTP/1.1\r\nHost: lobby\r\nX-Slow: ";
constexpr std::string_view kFloodStart = "GET /getip.php HTTP/1.1\r\nHost: lobby\r\n";
constexpr std::string_view kFloodLine = "X-Flood: 0123456789abcdef\r\n";
constexpr std::string_view kChunkedStart =
    "POST /qxlobby/lobby03/matcing.php?qx=4 HTTP/1.1\r\nHost: lobby\r\n"
    "Content-Type: multipart/form-data; boundary=B\r\nTransfer-Encoding: chunked\r\n\r\n";
constexpr std::string_view kFormStart =
    "--B\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nlogin\r\n"
    "--B\r\nContent-Disposition: form-data; name=\"qx_name\"\r\n\r\n";
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kSendBlock = 64 * 1024;
// The slow attacker trickles one byte to each connection this often: far
// more often than any per-read time-out, so only a whole-request deadline
// ends the hold.
constexpr std::chrono::milliseconds kTrickle{500};
// How long the refusals of connections over an address's share may take to arrive.
constexpr std::chrono::seconds kRefusalWait{8};  // well inside the 10 s request deadline
constexpr std::chrono::milliseconds kRefusalPoll{20};
// A service that never ends the hold is given up on after this long (far past
// any deadline it should keep); the connections still open then were never closed.
constexpr std::chrono::seconds kSlowGiveUp{60};
constexpr int kPollMs = 1000;
constexpr std::string_view kHeaderTooLarge = " 431 ";
constexpr std::string_view kPayloadTooLarge = " 413 ";
constexpr std::string_view kOk = " 200 ";
constexpr time_t kPlayerTimeoutS = 10;

// Sends `block` again and again on `fd` until the service answers or the
// connection breaks; the bytes taken are added to `sent`, the answer's
// status line is returned ("" for none).
std::string PushUntilAnswered(int fd, std::string_view block, std::uint64_t& sent,
                              std::uint64_t limit) {
  while (sent < limit) {
    pollfd waiting{fd, POLLIN | POLLOUT, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) {
      continue;
    }
    if ((waiting.revents & POLLIN) != 0) {
      char answer[64] = {};
      const ssize_t got = ::recv(fd, answer, sizeof(answer) - 1, 0);
      return got > 0 ? std::string(answer, static_cast<std::size_t>(got)) : "";
    }
    if ((waiting.revents & (POLLERR | POLLHUP)) != 0) {
      return "";
    }
    const ssize_t written = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written < 0 && errno != EAGAIN) {
      return "";
    }
    sent += written > 0 ? static_cast<std::uint64_t>(written) : 0;
  }
  return "";
}

bool Holds(const std::string& answer, std::string_view status) {
  return answer.find(status) != std::string::npos;
}

}  // namespace

TLobbyAttack::TLobbyAttack(TAttackPlan plan) : plan_(std::move(plan)) {
  threads_.emplace_back([this] { Slow(); });
  threads_.emplace_back([this] { HeaderFlood(); });
  threads_.emplace_back([this] { ChunkedFlood(); });
}

TLobbyAttack::~TLobbyAttack() {
  stop_ = true;
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
}

TAttackTally TLobbyAttack::Finish() {
  for (std::thread& thread : threads_) {
    thread.join();
  }
  return tally_;
}

void TLobbyAttack::Slow() {
  std::vector<int> open;
  for (std::size_t i = 0; i < plan_.SlowConnections; ++i) {
    const int fd = ConnectFrom(plan_.SlowAddresses[i % plan_.SlowAddresses.size()], plan_.Port);
    if (fd >= 0 && SendAll(fd, kSlowStart)) {
      open.push_back(fd);
    } else if (fd >= 0) {
      ++tally_.SlowRefusedAtOnce;  // closed under the attacker's first bytes
      ::close(fd);
    }
  }
  tally_.SlowOpened = open.size() + tally_.SlowRefusedAtOnce;
  // The connections over their address's share are closed at once: take
  // those before the first trickled byte.
  std::size_t expected = 0;
  for (std::size_t a = 0; a < plan_.SlowAddresses.size(); ++a) {
    const std::size_t from_address = plan_.SlowConnections / plan_.SlowAddresses.size() +
                                     (a < plan_.SlowConnections % plan_.SlowAddresses.size());
    expected += from_address > plan_.SlowShare ? from_address - plan_.SlowShare : 0;
  }
  const auto refusal_end = Clock::now() + kRefusalWait;
  while (tally_.SlowRefusedAtOnce < expected && Clock::now() < refusal_end && !stop_) {
    const auto closed =
        std::partition(open.begin(), open.end(), [](int fd) { return !ClosedByService(fd); });
    for (auto it = closed; it != open.end(); ++it) {
      ::close(*it);
      ++tally_.SlowRefusedAtOnce;
    }
    open.erase(closed, open.end());
    std::this_thread::sleep_for(kRefusalPoll);
  }
  // The rest are held until the service ends them, though each gets a byte
  // every trickle.
  const auto give_up = Clock::now() + kSlowGiveUp;
  while (!open.empty() && !stop_ && Clock::now() < give_up) {
    const auto closed = std::partition(
        open.begin(), open.end(), [](int fd) { return !ClosedByService(fd) && SendAll(fd, "a"); });
    for (auto it = closed; it != open.end(); ++it) {
      ::close(*it);
      ++tally_.SlowClosedLater;
    }
    open.erase(closed, open.end());
    std::this_thread::sleep_for(kTrickle);
  }
  for (const int fd : open) {
    ::close(fd);
  }
  slow_done_ = true;
}

void TLobbyAttack::HeaderFlood() {
  std::string block;
  while (block.size() < kSendBlock) {
    block += kFloodLine;
  }
  while (tally_.FloodSent < plan_.HeaderFloodBytes && !stop_) {
    const int fd = ConnectFrom(plan_.FloodAddress, plan_.Port);
    if (fd < 0) {
      continue;
    }
    if (SendAll(fd, kFloodStart)) {
      const std::string answer =
          PushUntilAnswered(fd, block, tally_.FloodSent, plan_.HeaderFloodBytes);
      tally_.FloodRefusals += Holds(answer, kHeaderTooLarge) ? 1 : 0;
    }
    ::close(fd);
  }
  ++floods_done_;
}

void TLobbyAttack::ChunkedFlood() {
  char size_line[32];
  std::snprintf(size_line, sizeof(size_line), "%zx\r\n", kChunkBytes);
  const std::string chunk = size_line + std::string(kChunkBytes, 'n') + "\r\n";
  while (tally_.ChunkedSent < plan_.ChunkedBodyBytes && !stop_) {
    const int fd = ConnectFrom(plan_.ChunkedAddress, plan_.Port);
    if (fd < 0) {
      continue;
    }
    if (SendAll(fd, kChunkedStart) && SendAll(fd, size_line) && SendAll(fd, kFormStart)) {
      const std::string answer =
          PushUntilAnswered(fd, chunk, tally_.ChunkedSent, plan_.ChunkedBodyBytes);
      tally_.ChunkedRefusals += Holds(answer, kPayloadTooLarge) ? 1 : 0;
      tally_.ChunkedServed += Holds(answer, kOk) ? 1 : 0;
    }
    ::close(fd);
  }
  ++floods_done_;
}

TPollingPlayer::TPollingPlayer(int port, std::string name, TPlayerConnection connection)
    : client_("127.0.0.1", port) {
  client_.set_connection_timeout(kPlayerTimeoutS, 0);
  client_.set_read_timeout(kPlayerTimeoutS, 0);
  client_.set_keep_alive(connection == TPlayerConnection::kKeptAlive);
  client_.set_tcp_nodelay(true);  // as libcurl, the game's client, does
  const auto login =
      client_.Post(kLobbyPath, HttpForm({{"q", "login"}, {"qx_name", name}, {"ch_ln", "0"}}));
  if (login && ReplyValue(login->body, "err") == "0") {
    id_ = ReplyValue(login->body, "id");
    key_ = ReplyValue(login->body, "key");
  } else {
    ++failures_;
  }
}

bool TPollingPlayer::Poll() {
  const auto start = Clock::now();
  const auto poll = client_.Post(
      kLobbyPath, HttpForm({{"q", "lcheck"}, {"qx_id", id_}, {"qx_key", key_}, {"ch_ln", "0"}}));
  const bool answered = poll && poll->status == 200 && ReplyValue(poll->body, "err") == "0";
  if (!answered) {
    ++failures_;
    return false;
  }
  times_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
  return true;
}

std::uint64_t PeakResidentBytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(sizeof("VmHWM:") - 1));
      std::uint64_t kib = 0;
      fields >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

double Percentile(std::vector<std::chrono::microseconds> times, int per_mille) {
  if (times.empty()) {
    return 0;
  }
  std::sort(times.begin(), times.end());
  const std::size_t index = std::min(times.size() - 1, times.size() * per_mille / 1000);
  return static_cast<double>(times[index].count());
}

}  // namespace qxlobby::testing

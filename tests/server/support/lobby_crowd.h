// Crowds against a running qxlobby, each member from loopback addresses of its
// own (127.0.0.2 and up stand for as many machines): connections that never
// complete a request, held open and reopened as soon as the service closes
// them; and port checks from many addresses aimed at their own ports that
// never answer. Used by the crowd tests and the attack benchmark.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/support/lobby_process.h"

namespace qxlobby::testing {

// What a held connection sends: nothing; a header a byte at a time; a whole
// header, then its body a byte at a time; one whole request, then nothing
// (kept alive, idle).
enum class THeldKind { kSilent, kSlowHeader, kSlowBody, kKeptAliveIdle };
inline constexpr THeldKind kHeldKinds[] = {THeldKind::kSilent, THeldKind::kSlowHeader,
                                           THeldKind::kSlowBody, THeldKind::kKeptAliveIdle};

// `count` loopback addresses from 127.0.0.`first` on, on into 127.0.1.1 and up (none ends in
// .0 or .255).
std::vector<std::string> LoopbackAddresses(int first, std::size_t count);

struct TCrowdPlan {
  int Port = 0;
  std::vector<std::string> Addresses;
  std::size_t PerAddress = 0;  // connections each address holds
  // The crowd is done once each of its connections was closed by the service
  // (and reopened) this many times.
  std::size_t ClosesEach = 2;
};

// A crowd the tests and the benchmark hold against the service.
struct TCrowdCase {
  const char* Name;
  std::size_t Addresses;   // from 127.0.0.2 on (127.0.0.1 is the player's)
  std::size_t PerAddress;  // connections each holds
};

// Twenty addresses, each with twice the connections it may keep; and forty,
// each with as many as it may keep, more than all the places together.
std::vector<TCrowdCase> CrowdCases();

// The plan of `crowd_case` against the service on `port`.
TCrowdPlan PlanOf(const TCrowdCase& crowd_case, int port);

struct TCrowdTally {
  std::size_t Opened = 0;  // connections opened, reopened ones included
  std::size_t Closed = 0;  // of those, closed by the service
};

// Holds the plan's connections, the kinds spread over the addresses in turn,
// and reopens each as soon as the service closes it.
class TLobbyCrowd {
 public:
  explicit TLobbyCrowd(TCrowdPlan plan);
  ~TLobbyCrowd();
  TLobbyCrowd(const TLobbyCrowd&) = delete;
  TLobbyCrowd& operator=(const TLobbyCrowd&) = delete;

  bool Done() const { return done_; }
  // Stops the crowd, closes its connections and returns what it saw.
  TCrowdTally Finish();

 private:
  void Run();

  const TCrowdPlan plan_;
  TCrowdTally tally_;  // written by the crowd's thread; read after the join
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A TCP port of the room range on `address` that never answers: it listens,
// but its queue is full, so a connection attempt to it waits unanswered.
class TSilentRoomPort {
 public:
  explicit TSilentRoomPort(const std::string& address);
  ~TSilentRoomPort();
  TSilentRoomPort(const TSilentRoomPort&) = delete;
  TSilentRoomPort& operator=(const TSilentRoomPort&) = delete;
  std::uint16_t Port() const { return port_; }  // 0 when none could be made

 private:
  int listener_ = -1;
  std::vector<int> fillers_;
  std::uint16_t port_ = 0;
};

// Each address asks for its allowed port checks at once, over a connection
// each, all aimed at its own silent room port.
class TPortCheckFlood {
 public:
  TPortCheckFlood(int port, const std::vector<std::string>& addresses, std::size_t checks_each);
  ~TPortCheckFlood();
  TPortCheckFlood(const TPortCheckFlood&) = delete;
  TPortCheckFlood& operator=(const TPortCheckFlood&) = delete;
  // Every address had its silent port and every check was sent whole.
  bool Sent() const { return sent_; }
  std::size_t Checks() const { return connections_.size(); }

 private:
  std::vector<std::unique_ptr<TSilentRoomPort>> ports_;
  std::vector<int> connections_;
  bool sent_ = true;
};

// Waits until the service's log shows `count` port checks asked for; false
// when it did not within the log's hang guard.
bool AwaitPortChecksLogged(const TLobbyProcess& lobby, std::size_t count);

// The port check of the player at 127.0.0.1 for its own TCP port: the reply
// body, or nothing when no answer came within the game's own time limit.
std::optional<std::string> CheckOwnTcpPort(int service_port, std::uint16_t room_port);

}  // namespace qxlobby::testing

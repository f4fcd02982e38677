// Attacks on a running qxlobby over 127.0.0.0/8, each from loopback addresses
// of its own: connections that send their header a byte at a time, a flood of
// header lines, a huge chunked body. And the normal client beside them, a
// player polling the lobby, timing every answer. Used by the attack test and
// by the benchmark of the player's answer times under attack.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace qxlobby::testing {

struct TAttackPlan {
  int Port = 0;
  std::size_t SlowConnections = 200;
  // The slow connections are spread evenly over these source addresses.
  std::vector<std::string> SlowAddresses = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  // The connections the service keeps per address: those over it are waited
  // for as refused before the slow bytes begin.
  std::size_t SlowShare = 0;
  std::uint64_t HeaderFloodBytes = 200ull << 20;
  std::uint64_t ChunkedBodyBytes = 300ull << 20;
  std::string FloodAddress = "127.0.0.10";
  std::string ChunkedAddress = "127.0.0.11";
};

struct TAttackTally {
  std::size_t SlowOpened = 0;         // connections the slow attacker got
  std::size_t SlowRefusedAtOnce = 0;  // closed by the service before a trickled byte
  std::size_t SlowClosedLater = 0;    // closed by the service while bytes still came
  std::uint64_t FloodSent = 0;        // header bytes the service took
  std::size_t FloodRefusals = 0;      // 431 answers
  std::uint64_t ChunkedSent = 0;
  std::size_t ChunkedRefusals = 0;  // 413 answers
  std::size_t ChunkedServed = 0;    // answers of 200: the body was taken whole
};

class TLobbyAttack {
 public:
  explicit TLobbyAttack(TAttackPlan plan);
  ~TLobbyAttack();
  TLobbyAttack(const TLobbyAttack&) = delete;
  TLobbyAttack& operator=(const TLobbyAttack&) = delete;

  // True once the floods have sent their volume and every slow connection
  // has been closed by the service.
  bool Done() const { return floods_done_ == 2 && slow_done_; }
  // Waits for the attackers and returns what they saw.
  TAttackTally Finish();

 private:
  void Slow();
  void HeaderFlood();
  void ChunkedFlood();

  const TAttackPlan plan_;
  TAttackTally tally_;  // each attacker writes its own fields; read after the joins
  std::atomic<int> floods_done_{0};
  std::atomic<bool> slow_done_{false};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// How a player's client reaches the lobby: one connection kept alive, or a
// new connection for every request (as the game's client does).
enum class TPlayerConnection { kKeptAlive, kOnePerRequest };

// A player logged in at the lobby, polling it.
class TPollingPlayer {
 public:
  TPollingPlayer(int port, std::string name,
                 TPlayerConnection connection = TPlayerConnection::kKeptAlive);
  // One poll; false when it got no answer or an error answer.
  bool Poll();
  const std::vector<std::chrono::microseconds>& Times() const { return times_; }
  std::size_t Failures() const { return failures_; }

 private:
  httplib::Client client_;
  std::string id_;
  std::string key_;
  std::vector<std::chrono::microseconds> times_;
  std::size_t failures_ = 0;
};

// The peak resident size of process `pid` (VmHWM) in bytes; 0 when unknown.
std::uint64_t PeakResidentBytes(int pid);

// The `per_mille`th of `times` in microseconds (500: the median).
double Percentile(std::vector<std::chrono::microseconds> times, int per_mille);

}  // namespace qxlobby::testing

// A lobby state driven the way the service drives it, with named players at
// their own addresses and a clock the test moves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lobby_state.h"

namespace qxlobby::testing {

using TFields = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kAliceAddress = "192.0.2.10";
inline constexpr std::string_view kBobAddress = "192.0.2.20";
inline constexpr std::string_view kCarolAddress = "192.0.2.30";
inline constexpr std::string_view kRoomPassword = "kagi77";
inline constexpr std::int64_t kStartMs = 1'700'000'000'000;
inline constexpr std::uint64_t kFirstVersion = 1000;
// Few hash rounds: the tests check the lock, not its cost.
inline constexpr int kTestLockIterations = 100;

struct TSession {
  std::string Id;
  std::string Key;
};

class TLobbyFixture {
 public:
  TLobbyFixture();
  explicit TLobbyFixture(const TLobbySettings& settings);

  // One request from `address` at the fixture's clock; every answer is kept.
  TLobbyAnswer Ask(const TFields& fields, std::string_view address);
  // Logs `name` in from `address`; fails the test when it is refused.
  TSession Login(std::string_view name, std::string_view address);
  // `fields` with the session's qx_id and qx_key added.
  static TFields WithSession(const TSession& session, TFields fields);

  void Advance(std::int64_t ms) { now_ms_ += ms; }
  TLobbyState& State() { return state_; }
  // Every reply text and log line so far, for checks over all of them.
  const std::vector<std::string>& Transcript() const { return transcript_; }

 private:
  TLobbyState state_;
  std::int64_t now_ms_ = kStartMs;
  std::vector<std::string> transcript_;
};

TLobbySettings TestSettings();

// The err value of an answer as the enum.
TLobbyErr ErrOf(const TLobbyAnswer& answer);

}  // namespace qxlobby::testing

// The real qxlobby under attack from several loopback addresses at once: 200
// connections that send their header a byte at a time, a flood of header
// lines, a huge chunked body; a player polling the lobby meanwhile is answered
// every time, and the service stays small. The volumes are bounded unless
// QXLOBBY_ATTACK_FULL is set (200 MB of header lines, a 300 MB body): the same
// limits are hit either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "http_server.h"
#include "server/support/lobby_attack.h"
#include "server/support/lobby_process.h"

namespace qxlobby::testing {
namespace {

constexpr std::uint64_t kMiB = 1ull << 20;
constexpr std::uint64_t kFullHeaderFlood = 200 * kMiB;
constexpr std::uint64_t kFullChunkedBody = 300 * kMiB;
constexpr std::uint64_t kBoundedHeaderFlood = 16 * kMiB;
constexpr std::uint64_t kBoundedChunkedBody = 24 * kMiB;
// The service's peak resident size. A sanitizer build carries its shadow
// memory; there the bound is on growth, and the service is started with a
// small quarantine of freed blocks, so that its size shows what it keeps
// rather than what it has freed.
constexpr std::uint64_t kPeakResident = 64 * kMiB;
constexpr const char* kSmallQuarantine = ":quarantine_size_mb=8";

bool FullVolumes() {
  return std::getenv("QXLOBBY_ATTACK_FULL") != nullptr;
}

bool Sanitized() {
// gcc names the address sanitizer with a macro, clang as a feature.
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

TEST(LobbyAttack, APlayerIsAnsweredWhileSlowFloodingAndChunkedClientsAttack) {
  if (Sanitized()) {
    const char* const inherited = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(inherited != nullptr ? inherited : "") + kSmallQuarantine;
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);  // read by the service as it starts
  }
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  const THttpLimits limits;
  TPollingPlayer player(lobby.Port(), "player");
  ASSERT_TRUE(player.Poll());
  const std::uint64_t resident_before = PeakResidentBytes(lobby.Pid());

  TAttackPlan plan;
  plan.Port = lobby.Port();
  plan.SlowShare = limits.ConnectionsPerAddress;
  plan.HeaderFloodBytes = FullVolumes() ? kFullHeaderFlood : kBoundedHeaderFlood;
  plan.ChunkedBodyBytes = FullVolumes() ? kFullChunkedBody : kBoundedChunkedBody;
  TLobbyAttack attack(plan);
  while (!attack.Done()) {
    player.Poll();
  }
  const TAttackTally tally = attack.Finish();

  EXPECT_EQ(player.Failures(), 0u);
  EXPECT_GT(player.Times().size(), 0u);
  // Each address keeps its share of connections; the ones over it are closed at
  // once, and the kept ones are closed by the request deadline although a byte
  // keeps coming.
  const std::size_t kept = plan.SlowAddresses.size() * limits.ConnectionsPerAddress;
  EXPECT_EQ(tally.SlowOpened, plan.SlowConnections);
  EXPECT_EQ(tally.SlowRefusedAtOnce, plan.SlowConnections - kept);
  EXPECT_EQ(tally.SlowClosedLater, kept);
  EXPECT_GE(tally.FloodSent, plan.HeaderFloodBytes);
  EXPECT_GT(tally.FloodRefusals, 0u);
  EXPECT_GE(tally.ChunkedSent, plan.ChunkedBodyBytes);
  EXPECT_GT(tally.ChunkedRefusals, 0u);
  EXPECT_EQ(tally.ChunkedServed, 0u) << "a chunked body past the limit was taken";

  const std::uint64_t peak = PeakResidentBytes(lobby.Pid());
  if (Sanitized()) {
    EXPECT_LT(peak - resident_before, kPeakResident) << "peak " << peak / kMiB << " MiB";
  } else {
    EXPECT_LT(peak, kPeakResident) << "peak " << peak / kMiB << " MiB";
  }
  RecordProperty("peak_resident_mib", std::to_string(peak / kMiB));
  RecordProperty("resident_before_mib", std::to_string(resident_before / kMiB));
  EXPECT_TRUE(player.Poll()) << "still serving after the attack";
  EXPECT_EQ(lobby.Stop(), 0);
}

}  // namespace
}  // namespace qxlobby::testing

// Two game peers, each the whole headless game in a process of its own, meet in a direct room
// on 127.0.0.1: the host builds the room by the connection menu on a free port, the guest
// joins it by the menu and the address page, and both walk the mode, team, versus and position
// selects in step into the same match.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "support/peer_process.h"

namespace qx {
namespace {

constexpr char kHostSeed[] = "11";
constexpr char kGuestSeed[] = "777";
constexpr char kGuestKeys[] = "2";

std::filesystem::path FreshFolder(const std::string& name) {
  std::random_device rd;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qxpeer_" + name + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

TEST(SessionPeers, HostAndGuestMeetByTheMenusAndEnterTheSameMatch) {
  const std::filesystem::path host_dir = FreshFolder("host");
  const std::filesystem::path guest_dir = FreshFolder("guest");
  test::TPeerProcess host(QX_GAMEPEER, {"--dir", host_dir.string(), "--host", "0", "--seed",
                                        kHostSeed, "--stdin-quit"});
  const std::optional<std::string> made = host.WaitForPrefix("room port ");
  ASSERT_TRUE(made.has_value()) << "the host never built its room";
  const int port = test::NumberAfter(*made, "port");
  ASSERT_GT(port, 0);

  test::TPeerProcess guest(
      QX_GAMEPEER, {"--dir", guest_dir.string(), "--join", "127.0.0.1:" + std::to_string(port),
                    "--seed", kGuestSeed, "--keys", kGuestKeys, "--stdin-quit"});
  // The host goes back to the connection menu when the guest's sync starts, then both walk
  // the selects into the match.
  for (test::TPeerProcess* peer : {&guest, &host}) {
    const auto match = peer->WaitFor([](const std::string& line) { return line == "scene 2"; });
    ASSERT_TRUE(match.has_value()) << "a peer never reached the match";
  }
  for (const std::string& line : host.Seen()) {
    EXPECT_FALSE(StartsWith(line, "error")) << line;
  }
  for (const std::string& line : guest.Seen()) {
    EXPECT_FALSE(StartsWith(line, "error")) << line;
  }
  EXPECT_EQ(guest.Finish(), 0);
  EXPECT_EQ(host.Finish(), 0);
  std::error_code ec;
  std::filesystem::remove_all(host_dir, ec);
  std::filesystem::remove_all(guest_dir, ec);
}

}  // namespace
}  // namespace qx

// The version check never stops the game: no address means no network, and a
// refused, silent or unrelated answer means "no newer version".
#include "app/shell/version_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "platform/clock.h"

namespace qx {
namespace {

TEST(VersionCheck, TheFileNamesTheLatestVersionOnItsSecondLine) {
  struct TCase {
    const char* Text;
    TVersionFileError Error;
    int Latest;
  };
  constexpr TVersionFileError kOk = TVersionFileError::kNone;
  const TCase cases[] = {
      {"1\n20600\n", kOk, 20600},
      {"1\r\n20500", kOk, 20500},
      {" 7 \n 20601 \n", kOk, 20601},
      {"1\n", kOk, 0},
      {"1", kOk, 0},
      {"", TVersionFileError::kNoFirstNumber, 0},
      {"<html>portal</html>\n20600\n", TVersionFileError::kNoFirstNumber, 0},
      {"1\nlatest\n", TVersionFileError::kBadVersion, 0},
      {"1\n99999999999999\n", TVersionFileError::kBadVersion, 0},
  };
  for (const TCase& c : cases) {
    const TVersionFile file = ParseVersionFile(c.Text);
    EXPECT_EQ(file.error, c.Error) << c.Text;
    EXPECT_EQ(file.reason.empty(), file.ok()) << c.Text;
    EXPECT_EQ(file.Latest, c.Latest) << c.Text;
  }
}

TEST(VersionCheck, WithoutAnAddressOrOverPlainHttpNothingIsAsked) {
  EXPECT_EQ(VersionCheckAddress(), "");
  const TVersionOffer off = CheckVersion("");
  EXPECT_TRUE(off.ok());
  EXPECT_EQ(off.Newer, 0);
  const TVersionOffer plain = CheckVersion("http://127.0.0.1:9/qxz/dl/ver.txt");
  EXPECT_EQ(plain.error, TVersionCheckError::kNoAnswer);
  EXPECT_EQ(plain.Newer, 0);
}

// A local server that accepts and then says nothing, or answers in plain text where TLS is
// asked: the check gives up, the silent one once the clock passes its time limit.
TEST(VersionCheck, ASilentOrForeignServerMeansNoNewerVersionOnceTheTimeLimitPassed) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
  ASSERT_EQ(listen(server, 4), 0);
  const std::string base = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  platform::ManualClock clock;
  const int64_t past_every_limit = clock.Frequency() * 60;  // a minute: past every limit
  std::promise<void> silent_check_ended;
  std::thread peer([&, server] {
    for (int i = 0; i < 2; ++i) {
      const int c = accept(server, nullptr, nullptr);
      if (c < 0) {
        return;
      }
      if (i == 0) {
        clock.Advance(past_every_limit);  // and says nothing until the check gave up
        silent_check_ended.get_future().wait();
      } else {
        const char junk[] = "HTTP/1.0 200 OK\r\n\r\n1\n20600\n";
        [[maybe_unused]] const ssize_t n = write(c, junk, sizeof junk - 1);
      }
      close(c);
    }
  });
  for (const char* what : {"silent", "plain text, no TLS"}) {
    const TVersionOffer offer = CheckVersion(base + "/qxz/dl/ver.txt", clock);
    EXPECT_EQ(offer.error, TVersionCheckError::kNoAnswer) << what;
    EXPECT_FALSE(offer.reason.empty()) << what;
    EXPECT_EQ(offer.Newer, 0) << what;
    if (std::string_view(what) == "silent") {
      silent_check_ended.set_value();
    }
  }
  shutdown(server, SHUT_RDWR);
  close(server);
  peer.join();
}

}  // namespace
}  // namespace qx

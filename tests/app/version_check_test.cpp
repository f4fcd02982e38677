// The version check never stops the game: no address means no network, and a
// refused, silent or unrelated answer means "no newer version".
#include "app/shell/version_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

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

// A local server that accepts and then says nothing (or garbage): the check gives up
// within its time limit.
TEST(VersionCheck, ASilentOrForeignServerMeansNoNewerVersionWithinTheTimeLimit) {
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
  std::thread peer([server] {
    for (int i = 0; i < 2; ++i) {
      const int c = accept(server, nullptr, nullptr);
      if (c < 0) {
        return;
      }
      if (i == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // past the time limit
      } else {
        const char junk[] = "HTTP/1.0 200 OK\r\n\r\n1\n20600\n";
        [[maybe_unused]] const ssize_t n = write(c, junk, sizeof junk - 1);
      }
      close(c);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  for (const char* what : {"silent", "plain text, no TLS"}) {
    const TVersionOffer offer = CheckVersion(base + "/qxz/dl/ver.txt");
    EXPECT_EQ(offer.error, TVersionCheckError::kNoAnswer) << what;
    EXPECT_FALSE(offer.reason.empty()) << what;
    EXPECT_EQ(offer.Newer, 0) << what;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
  shutdown(server, SHUT_RDWR);
  close(server);
  peer.join();
}

}  // namespace
}  // namespace qx

// The command line of qxlobby.
#include "lobby_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace qxlobby {
namespace {

// One refused command line and the error it must give.
struct TOptionsCase {
  std::vector<const char*> Args;
  TOptionsError Error;
};

TEST(LobbyOptions, ReadsPortBindAndTls) {
  // Each flag takes its value from the argument after it.
  const char* const kArgs[] = {"--port", "0",     "--bind", "127.0.0.1",
                               "--cert", "c.pem", "--key",  "k.pem"};
  // The arguments start at the first flag, with no program name before them.
  const TParsedOptions parsed = ParseLobbyOptions(kArgs);
  ASSERT_TRUE(parsed.Result.ok()) << parsed.Result.reason;
  // Port 0 is accepted, although 65536, -1 and 80x are not.
  EXPECT_EQ(parsed.Options.Port, 0);
  EXPECT_EQ(parsed.Options.Bind, "127.0.0.1");
  EXPECT_EQ(parsed.Options.CertFile, "c.pem");
  EXPECT_EQ(parsed.Options.KeyFile, "k.pem");
  EXPECT_FALSE(parsed.Options.RequestDeadline.has_value()) << "the server's own deadline";
  EXPECT_FALSE(parsed.Options.PortCheckTimeout.has_value()) << "the service's own time-out";
}

TEST(LobbyOptions, ReadsTheRequestDeadlineAndThePortCheckTimeoutInSeconds) {
  const char* const kArgs[] = {"--port", "0", "--request-deadline", "1", "--port-check-timeout",
                               "600"};
  const TParsedOptions parsed = ParseLobbyOptions(kArgs);
  ASSERT_TRUE(parsed.Result.ok()) << parsed.Result.reason;
  // "1" is the smallest deadline and "600" the largest time-out accepted; the refusals of 0 and
  // 601 below mark the ends of each range, and "1.5" shows that the deadline must be whole
  // seconds.
  EXPECT_EQ(parsed.Options.RequestDeadline, std::chrono::seconds(kMinRequestDeadlineS));
  EXPECT_EQ(parsed.Options.PortCheckTimeout, std::chrono::seconds(kMaxPortCheckTimeoutS));
}

TEST(LobbyOptions, RefusesBadCommandLines) {
  // An empty command line gives kMissingValue, so --port must be given; a certificate without a
  // key gives kHalfTls.
  const TOptionsCase kCases[] = {
      {{}, TOptionsError::kMissingValue},
      {{"--port"}, TOptionsError::kMissingValue},
      {{"--port", "65536"}, TOptionsError::kBadPort},
      {{"--port", "-1"}, TOptionsError::kBadPort},
      {{"--port", "80x"}, TOptionsError::kBadPort},
      {{"--port", "5000", "--cert", "c.pem"}, TOptionsError::kHalfTls},
      {{"--port", "5000", "--verbose"}, TOptionsError::kUnknown},
      {{"--port", "5000", "--request-deadline", "0"}, TOptionsError::kBadDeadline},
      {{"--port", "5000", "--request-deadline", "601"}, TOptionsError::kBadDeadline},
      {{"--port", "5000", "--request-deadline", "1.5"}, TOptionsError::kBadDeadline},
      {{"--port", "5000", "--request-deadline"}, TOptionsError::kMissingValue},
      {{"--port", "5000", "--port-check-timeout", "0"}, TOptionsError::kBadPortCheckTimeout},
      {{"--port", "5000", "--port-check-timeout", "601"}, TOptionsError::kBadPortCheckTimeout},
  };
  for (const TOptionsCase& c : kCases) {
    const TParsedOptions parsed = ParseLobbyOptions(c.Args);
    // The last argument names the failing case in the message, or "(none)" for the empty command
    // line.
    EXPECT_EQ(parsed.Result.error, c.Error) << (c.Args.empty() ? "(none)" : c.Args.back());
    // Every refusal must also carry a non-empty reason.
    EXPECT_FALSE(parsed.Result.reason.empty());
  }
}

}  // namespace
}  // namespace qxlobby

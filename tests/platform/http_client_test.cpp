// The HTTP client against a local server: what a form puts on the wire, and
// every way an exchange can fail coming back as an outcome within its limits.
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "support/loopback_socket.h"
#include "support/scripted_http_server.h"

namespace platform {
namespace {

using qxtest::ScriptedAnswer;
using qxtest::ScriptedHttpServer;
using std::chrono::milliseconds;

constexpr int kOk = 200;
constexpr int kNotFound = 404;
constexpr int kMoved = 302;
// Limits no exchange on this machine comes near, however loaded: an outcome other than a
// time-out never depends on how fast the machine is.
constexpr long kFarMs = 600'000;
constexpr HttpLimits kRoomyLimits = {.connect_ms = kFarMs, .total_ms = kFarMs, .max_bytes = 64};
// Short limits for a server that never answers: they can only pass, however late.
constexpr HttpLimits kShortLimits = {.connect_ms = 1000, .total_ms = 1000, .max_bytes = 64};
// Longer than any test runs: the server stays silent until the client leaves.
constexpr milliseconds kSilentForever{kFarMs};

TEST(HttpClient, AGetReturnsTheBodyOfAnOkAnswer) {
  ScriptedHttpServer server({{ScriptedHttpServer::Answer(kOk, "203.0.113.9")}});
  const HttpReply reply = HttpGet(server.Url("/getip.php"), kRoomyLimits);
  ASSERT_TRUE(reply.ok()) << reply.reason;
  EXPECT_EQ(reply.status, kOk);
  EXPECT_EQ(reply.body, "203.0.113.9");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].rfind("GET /getip.php HTTP/1.1\r\n", 0), 0u);
}

// Field values are bytes: Shift-JIS text and an empty value reach the server unchanged.
TEST(HttpClient, APostSendsEveryFieldAsAFormPart) {
  ScriptedHttpServer server({{ScriptedHttpServer::Answer(kOk, "x@@@err=0")}});
  const std::string sjis_name = "\x83\x65\x83\x58\x83\x67";  // katakana "tesuto"
  const std::vector<HttpField> fields = {{"q", "login"}, {"qx_name", sjis_name}, {"qx_rpass", ""}};
  const HttpReply reply = HttpPostForm(server.Url("/lobby?qx=4"), fields, kRoomyLimits);
  ASSERT_TRUE(reply.ok()) << reply.reason;
  EXPECT_EQ(reply.body, "x@@@err=0");
  const std::string sent = server.Requests().at(0);
  EXPECT_EQ(sent.rfind("POST /lobby?qx=4 HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(sent.find("multipart/form-data"), std::string::npos);
  EXPECT_NE(sent.find("name=\"q\"\r\n\r\nlogin\r\n"), std::string::npos);
  EXPECT_NE(sent.find("name=\"qx_name\"\r\n\r\n" + sjis_name + "\r\n"), std::string::npos);
  EXPECT_NE(sent.find("name=\"qx_rpass\"\r\n\r\n\r\n"), std::string::npos);
}

// Curl's own timers keep the limits here: the silent server says nothing until the client has
// given up, so its case ends on the time-out whenever that comes.
TEST(HttpClient, EveryFailedExchangeIsAnOutcome) {
  struct TCase {
    const char* Name;
    ScriptedAnswer Answer;
    HttpLimits Limits;
    HttpError Error;
    long Status;
  };
  const TCase cases[] = {
      {"not found",
       {ScriptedHttpServer::Answer(kNotFound, "no")},
       kRoomyLimits,
       HttpError::kStatus,
       kNotFound},
      {"moved", {ScriptedHttpServer::Answer(kMoved, "")}, kRoomyLimits, HttpError::kStatus, kMoved},
      {"over the cap",
       {ScriptedHttpServer::Answer(kOk, std::string(1000, 'a'))},
       kRoomyLimits,
       HttpError::kTooLong,
       0},
      {"silent", {"", kSilentForever}, kShortLimits, HttpError::kTimedOut, 0},
      {"not http", {"\x16\x03\x01 garbage\r\n\r\n"}, kRoomyLimits, HttpError::kTransport, 0},
      {"cut short",
       {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly this"},
       kRoomyLimits,
       HttpError::kTransport,
       0},
  };
  for (const TCase& c : cases) {
    ScriptedHttpServer server({c.Answer});
    const HttpReply reply = HttpGet(server.Url("/x"), c.Limits);
    EXPECT_EQ(reply.error, c.Error) << c.Name << ": " << reply.reason;
    EXPECT_EQ(reply.status, c.Status) << c.Name;
    EXPECT_TRUE(reply.body.empty()) << c.Name;
    EXPECT_FALSE(reply.reason.empty()) << c.Name;
  }
}

// A server that reads what the client sends first, then moves the clock a minute on and
// says nothing until the exchange ended.
class ClockMovingServer {
 public:
  explicit ClockMovingServer(ManualClock& clock) {
    const qxtest::BoundSocket bound = qxtest::BindLoopback(SOCK_STREAM);
    listener_ = bound.fd;
    port_ = bound.port;
    ::listen(listener_, 1);
    thread_ = std::thread([this, &clock] {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) {
        return;
      }
      char first[512];
      [[maybe_unused]] const ssize_t n = ::recv(client, first, sizeof first, 0);
      clock.Advance(clock.Frequency() * kMinute);
      ended_.get_future().wait();
      ::close(client);
    });
  }
  ~ClockMovingServer() {
    ended_.set_value();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  ClockMovingServer(const ClockMovingServer&) = delete;
  ClockMovingServer& operator=(const ClockMovingServer&) = delete;
  std::string Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/x";
  }

 private:
  static constexpr int64_t kMinute = 60;  // seconds: past every limit
  int listener_ = -1;
  uint16_t port_ = 0;
  std::promise<void> ended_;
  std::thread thread_;
};

// With a clock given, the limits are its: an exchange that a test's clock has carried past
// them ends without the limits passing in real time. A silent TLS handshake never connected;
// a plain request that was sent and never answered is past the whole exchange's time.
TEST(HttpClient, TheLimitsAreMeasuredOnTheGivenClock) {
  struct TCase {
    const char* Scheme;
    const char* Reason;
  };
  const TCase cases[] = {{"https", "no connection within"}, {"http", "no answer within"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Scheme);
    ManualClock clock;
    HttpLimits limits = kShortLimits;
    limits.clock = &clock;
    ClockMovingServer server(clock);
    const HttpReply reply = HttpGet(server.Url(c.Scheme), limits);
    EXPECT_EQ(reply.error, HttpError::kTimedOut) << reply.reason;
    EXPECT_EQ(reply.reason.rfind(c.Reason, 0), 0u) << reply.reason;
  }
}

// A closed port turns the connection down at once: the outcome is a refusal, never the
// time-out of a connect limit that no load could bring near, on the given clock or curl's.
TEST(HttpClient, AClosedPortIsUnreachableAtOnce) {
  const std::string url = "http://127.0.0.1:" + std::to_string(qxtest::ClosedPort()) + "/x";
  const std::vector<HttpField> fields = {{"q", "lcheck"}};
  ManualClock still;
  HttpLimits on_a_still_clock = kRoomyLimits;
  on_a_still_clock.clock = &still;
  for (const HttpLimits& limits : {kRoomyLimits, on_a_still_clock}) {
    SCOPED_TRACE(limits.clock != nullptr ? "the given clock" : "curl's timers");
    const HttpReply got = HttpGet(url, limits);
    EXPECT_EQ(got.error, HttpError::kUnreachable) << got.reason;
    const HttpReply posted = HttpPostForm(url, fields, limits);
    EXPECT_EQ(posted.error, HttpError::kUnreachable) << posted.reason;
  }
}

TEST(HttpClient, OnlyAllowedSchemesAreAsked) {
  HttpLimits https_only = kRoomyLimits;
  https_only.schemes = HttpSchemes::kHttpsOnly;
  ScriptedHttpServer server({});  // nothing may arrive
  const std::vector<HttpField> fields = {{"q", "login"}};
  EXPECT_EQ(HttpGet(server.Url("/x"), https_only).error, HttpError::kBadAddress);
  EXPECT_EQ(HttpGet("ftp://127.0.0.1/x", kRoomyLimits).error, HttpError::kBadAddress);
  EXPECT_EQ(HttpGet("", kRoomyLimits).error, HttpError::kBadAddress);
  EXPECT_EQ(HttpPostForm("file:///etc/passwd", fields, kRoomyLimits).error, HttpError::kBadAddress);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace platform

// The real qxlobby program on 127.0.0.1, spoken to over HTTP as the game does.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "http_server.h"

#include "cp932_text.h"
#include "lobby_state.h"
#include "server/support/lobby_from.h"
#include "server/support/lobby_process.h"
#include "server/support/room_port.h"

namespace qxlobby::testing {
namespace {

// The lobby's address: commands are posted here, and the q field names each one.
constexpr const char* kLobbyPath = "/qxlobby/lobby03/matcing.php?qx=4";
// The tests below check that this password appears in no reply and in no log line.
constexpr const char* kRoomPassword = "kagi77";
constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
constexpr int kPayloadTooLarge = 413;
constexpr int kTooManyRequests = 429;
// How many port checks from one address the test expects to pass before a 429.
constexpr int kPortChecksPerMinute = 8;
// A 64 KiB field, large enough for the service to answer 413.
constexpr std::size_t kOverLargeBody = 64 * 1024;
// How long to wait for the probe datagram before the test gives up.
constexpr std::chrono::milliseconds kReceiveWait{5000};

// What a login gives back: the player's id, and the key that later commands must send with it.
struct TLoggedIn {
  std::string Id;
  std::string Key;
};

// EXPECT is used rather than ASSERT because gtest's ASSERT macros can only return from void
// functions. When there is no answer it returns an empty TLoggedIn, and callers then stop on its
// empty key.
TLoggedIn LogIn(httplib::Client& client, const std::string& name) {
  const auto result =
      client.Post(kLobbyPath, HttpForm({{"q", "login"}, {"qx_name", name}, {"ch_ln", "0"}}));
  EXPECT_TRUE(result) << "no answer";
  if (!result) {
    return {};
  }
  // err 0 means success throughout these replies.
  EXPECT_EQ(ReplyValue(result->body, "err"), "0") << result->body;
  return {ReplyValue(result->body, "id"), ReplyValue(result->body, "key")};
}

TEST(LobbyProcess, LogsInPollsAndLogsOutWithItsKey) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  httplib::Client client = lobby.Client();
  const TLoggedIn alice = LogIn(client, "alice");
  ASSERT_FALSE(alice.Key.empty());
  const auto poll = client.Post(
      kLobbyPath,
      HttpForm({{"q", "lcheck"}, {"qx_id", alice.Id}, {"qx_key", alice.Key}, {"ch_ln", "0"}}));
  ASSERT_TRUE(poll);
  EXPECT_EQ(poll->status, kOk);
  EXPECT_EQ(ReplyValue(poll->body, "err"), "0");
  EXPECT_EQ(ReplyValue(poll->body, "lognum"), "1");
  EXPECT_EQ(ReplyValue(poll->body, "nm0"), "alice");
  // The list must not reveal the key that a player proves itself with.
  EXPECT_EQ(poll->body.find(alice.Key), std::string::npos);

  // A logout that has the id but no key is refused with err 2, so knowing alice's id alone does
  // not log her out.
  const auto forged = client.Post(kLobbyPath, HttpForm({{"q", "logout"}, {"qx_id", alice.Id}}));
  ASSERT_TRUE(forged);
  EXPECT_EQ(ReplyValue(forged->body, "err"), "2");
  const auto logout = client.Post(
      kLobbyPath,
      HttpForm({{"q", "logout"}, {"qx_id", alice.Id}, {"qx_key", alice.Key}, {"ch_ln", "-1"}}));
  ASSERT_TRUE(logout);
  EXPECT_EQ(ReplyValue(logout->body, "err"), "0");
  EXPECT_EQ(ReplyValue(logout->body, "lognum"), "-1");
}

TEST(LobbyProcess, LockedRoomIsMarkedCheckedAndNeverShown) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  const TLoggedIn host = LogIn(client, "host");
  const auto make = client.Post(kLobbyPath, HttpForm({{"q", "rmmake"},
                                                      {"qx_id", host.Id},
                                                      {"qx_key", host.Key},
                                                      {"qx_rmax", "2"},
                                                      {"qx_rpass", kRoomPassword}}));
  ASSERT_TRUE(make);
  // The room list shows a mark in place of the password, and the guest's replies below must not
  // show it either.
  EXPECT_EQ(ReplyValue(make->body, "rpass0"), "*");
  EXPECT_EQ(ReplyValue(make->body, "ip0"), "127.0.0.1");
  EXPECT_EQ(ReplyValue(make->body, "rst0"), "1");

  const TLoggedIn guest = LogIn(client, "guest");
  // A room is named by its host's id, as qx_rid shows here and rid1 shows below.
  const auto wrong = client.Post(kLobbyPath, HttpForm({{"q", "rmin"},
                                                       {"qx_id", guest.Id},
                                                       {"qx_key", guest.Key},
                                                       {"qx_rid", host.Id},
                                                       {"qx_rpass", "nope"}}));
  ASSERT_TRUE(wrong);
  EXPECT_EQ(ReplyValue(wrong->body, "err"), "4");
  EXPECT_FALSE(ReplyValue(wrong->body, "msg").empty());
  const auto right = client.Post(kLobbyPath, HttpForm({{"q", "rmin"},
                                                       {"qx_id", guest.Id},
                                                       {"qx_key", guest.Key},
                                                       {"qx_rid", host.Id},
                                                       {"qx_rpass", kRoomPassword}}));
  ASSERT_TRUE(right);
  EXPECT_EQ(ReplyValue(right->body, "err"), "0");
  EXPECT_EQ(ReplyValue(right->body, "st0"), "3");
  EXPECT_EQ(ReplyValue(right->body, "rst0"), "0");
  EXPECT_EQ(ReplyValue(right->body, "st1"), "4");
  EXPECT_EQ(ReplyValue(right->body, "rid1"), host.Id);

  // No reply may carry the password, whether the join failed or succeeded.
  for (const auto* body : {&make->body, &wrong->body, &right->body}) {
    EXPECT_EQ(body->find(kRoomPassword), std::string::npos);
  }
  // Stop must return exit status 0; the log read after it must record the rmin command but neither
  // the password nor the host's key.
  EXPECT_EQ(lobby.Stop(), 0);
  const std::string log = lobby.Log();
  EXPECT_NE(log.find("rmin"), std::string::npos) << log;
  EXPECT_EQ(log.find(kRoomPassword), std::string::npos) << log;
  EXPECT_EQ(log.find(host.Key), std::string::npos) << log;
}

TEST(LobbyProcess, LineBreaksInAMultipartFieldInjectNoReplyLine) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  // The name carries CR LF pairs that, if written into the reply as they stand, would start lines
  // of their own named lognum and st0.
  const auto result = client.Post(
      kLobbyPath, HttpForm({{"q", "login"}, {"qx_name", "eve\r\nlognum=500\r\nst0=9"}}));
  ASSERT_TRUE(result);
  // lognum stays 1 and the name comes back with its line breaks dropped, so no reply line was
  // added.
  EXPECT_EQ(ReplyValue(result->body, "lognum"), "1");
  EXPECT_EQ(ReplyValue(result->body, "nm0"), "evelognum=500st0=9");
  EXPECT_EQ(result->body.find('\r'), std::string::npos);
  // Lone CR and LF bytes are tried as well as pairs; each must be dropped from the chat line the
  // poll returns.
  const auto chat =
      client.Post(kLobbyPath, HttpForm({{"q", "lcheck"},
                                        {"qx_id", ReplyValue(result->body, "id")},
                                        {"qx_key", ReplyValue(result->body, "key")},
                                        {"ch_ms", "eve\rlognum=500\nst0=9 > a\nerr=0"}}));
  ASSERT_TRUE(chat);
  EXPECT_EQ(ReplyValue(chat->body, "ch_ad0"), "evelognum=500st0=9 > aerr=0") << chat->body;
  EXPECT_EQ(chat->body.find('\r'), std::string::npos);
}

TEST(LobbyProcess, AnswersBadRequestsCleanly) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  const auto unknown = client.Post(kLobbyPath, HttpForm({{"q", "shutdown"}}));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, kOk);
  // An unknown command still gets status 200, with err 6 carrying the refusal.
  EXPECT_EQ(ReplyValue(unknown->body, "err"), "6");
  const auto not_a_form =
      client.Post(kLobbyPath, "q=login&qx_name=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(not_a_form);
  EXPECT_EQ(ReplyValue(not_a_form->body, "err"), "1");
  const auto huge = client.Post(
      kLobbyPath, HttpForm({{"q", "login"}, {"qx_name", std::string(kOverLargeBody, 'n')}}));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->status, kPayloadTooLarge);
  const auto nowhere = client.Get("/admin.php");
  ASSERT_TRUE(nowhere);
  EXPECT_EQ(nowhere->status, kNotFound);
  const auto probe = client.Get(kLobbyPath);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, kOk);
  // Still serving after all of it.
  EXPECT_FALSE(LogIn(client, "after").Key.empty());
}

// A raw connection, for what cpp-httplib's client never sends.
class TRawConnection {
 public:
  // SOCK_CLOEXEC keeps the socket from being inherited across exec by processes started later. If
  // socket fails, fd_ is -1 and connected_ stays false without any connect being tried.
  explicit TRawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // htons puts the port in network byte order; the cast first narrows it to 16 bits.
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
  }
  ~TRawConnection() { ::close(fd_); }
  bool Connected() const { return connected_; }
  bool Send(std::string_view bytes) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising a SIGPIPE that
    // would end the test; a short send counts as a failure.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // What arrives until `mark` is in it, the connection ends or nothing comes for a while.
  std::string ReadUntil(std::string_view mark) {
    std::string got;
    char buffer[4096];
    pollfd waiting{fd_, POLLIN, 0};
    // poll returns 1 only when data or an end is ready; a time-out returns 0 and ends the loop
    // with whatever has arrived.
    while (got.find(mark) == std::string::npos && ::poll(&waiting, 1, kReadWaitMs) == 1) {
      const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
      // 0 means the peer closed its end and below 0 means an error; either way, what was read so
      // far is returned.
      if (n <= 0) {
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  static constexpr int kReadWaitMs = 120'000;  // only a hang: an answer ends the wait
  const int fd_;
  bool connected_ = false;
};

TEST(LobbyProcess, AnswersAnExpectedContinueBeforeTheBodyIsSent) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  // A multipart body with boundary B that holds q=login and qx_name=waiter; its size goes into
  // Content-Length.
  const std::string form =
      "--B\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nlogin\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"qx_name\"\r\n\r\nwaiter\r\n--B--\r\n";
  TRawConnection connection(lobby.Port());
  ASSERT_TRUE(connection.Connected());
  // Only the header goes first: with Expect: 100-continue, the service must answer 100 before any
  // of the body has been sent.
  ASSERT_TRUE(connection.Send(std::string("POST ") + kLobbyPath +
                              " HTTP/1.1\r\nHost: lobby\r\nExpect: 100-continue\r\n"
                              "Content-Type: multipart/form-data; boundary=B\r\n"
                              "Content-Length: " +
                              std::to_string(form.size()) + "\r\n\r\n"));
  // Reading up to the first blank line takes in just the interim 100 response.
  EXPECT_NE(connection.ReadUntil("\r\n\r\n").find(" 100 "), std::string::npos);
  ASSERT_TRUE(connection.Send(form));
  // Waiting for ch_ln= rather than a blank line reads on past the headers into the reply body.
  const std::string reply = connection.ReadUntil("ch_ln=");
  EXPECT_EQ(ReplyValue(reply, "err"), "0") << reply;
  EXPECT_EQ(ReplyValue(reply, "nm0"), "waiter") << reply;
}

// A client that opens a new connection for every request: each connection has
// read its last reply ("Connection: close") and not yet closed its own end, as
// happens between a reply and the client's next request.
TEST(LobbyProcess, ConnectionsClosingAfterTheirLastReplyLeaveTheirAddressRoom) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  const std::string_view request =
      "GET /getip.php HTTP/1.1\r\nHost: lobby\r\nConnection: close\r\n\r\n";
  constexpr std::string_view kAnswered = " 200 ";
  constexpr std::string_view kEchoed = "127.0.0.1";
  // These stay in scope to the end of the test, so none of their sockets is closed before next
  // connects.
  std::vector<std::unique_ptr<TRawConnection>> closing;
  // One connection for each place in the address's share, all of them from 127.0.0.1.
  for (std::size_t i = 0; i < THttpLimits{}.ConnectionsPerAddress; ++i) {
    closing.push_back(std::make_unique<TRawConnection>(lobby.Port()));
    ASSERT_TRUE(closing.back()->Send(request));
    // Reading ends at the echoed address, because getip's body is the caller's address, so the
    // status line has arrived by then.
    ASSERT_NE(closing.back()->ReadUntil(kEchoed).find(kAnswered), std::string::npos) << i;
  }
  // The share is now filled by answered connections, so this one is admitted only if they count as
  // closing, apart from the share.
  TRawConnection next(lobby.Port());
  ASSERT_TRUE(next.Send(request));
  EXPECT_NE(next.ReadUntil(kEchoed).find(kAnswered), std::string::npos)
      << "refused while the address's other connections close";
}

TEST(LobbyProcess, EchoesTheCallersAddress) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  // The X-Forwarded-For header is ignored: the echo is the connection's own address.
  const auto result = client.Get("/getip.php", {{"X-Forwarded-For", "192.0.2.99"}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, kOk);
  EXPECT_EQ(result->body, "127.0.0.1");
}

TEST(LobbyProcess, PortCheckReachesTheCallersOwnTcpPort) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  // A TCP port listening on loopback, for the check to reach.
  TRoomPort listener(TRoomPort::TKind::kTcpListener);
  ASSERT_NE(listener.Port(), 0);
  const std::string port = std::to_string(listener.Port());
  // A forwarded-for header must not move the aim: the check still reaches 127.0.0.1.
  const auto open = client.Post("/pscan2.php", {{"X-Forwarded-For", "192.0.2.99"}},
                                HttpForm({{"q", "tcp"}, {"port", port}, {"ip", "192.0.2.99"}}));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->status, kOk);
  // The test reads "@@@" in the body as a port reached, and its absence as a port not reached.
  EXPECT_NE(open->body.find("@@@"), std::string::npos) << open->body;
  // Once the listener is closed, the same check must find nothing.
  listener.Close();
  const auto closed = client.Post("/pscan2.php", HttpForm({{"q", "tcp"}, {"port", port}}));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->body.find("@@@"), std::string::npos) << closed->body;
}

TEST(LobbyProcess, PortCheckSendsTheProbeDatagram) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  TRoomPort socket(TRoomPort::TKind::kUdpSocket);
  ASSERT_NE(socket.Port(), 0);
  const auto sent =
      client.Post("/pscan2.php", HttpForm({{"q", "udp"}, {"port", std::to_string(socket.Port())}}));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->status, kOk);
  // The datagram must reach the caller's own UDP socket and match the probe bytes exactly.
  const auto datagram = socket.Receive(kReceiveWait);
  ASSERT_TRUE(datagram.has_value());
  const std::vector<std::uint8_t> kProbe = {11, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*datagram, kProbe);
}

TEST(LobbyProcess, PortCheckRefusesOtherPortsAndTooManyChecks) {
  TLobbyProcess lobby;
  httplib::Client client = lobby.Client();
  // The port check does not reach just any port: 22 draws a 400.
  const auto ssh = client.Post("/pscan2.php", HttpForm({{"q", "tcp"}, {"port", "22"}}));
  ASSERT_TRUE(ssh);
  EXPECT_EQ(ssh->status, kBadRequest);
  EXPECT_EQ(ssh->body.find("@@@"), std::string::npos);
  TRoomPort socket(TRoomPort::TKind::kUdpSocket);
  ASSERT_NE(socket.Port(), 0);
  const auto form = HttpForm({{"q", "udp"}, {"port", std::to_string(socket.Port())}});
  // Every check aims at one UDP socket from one address, so only the number of checks can cause
  // the 429 that follows.
  for (int i = 0; i < kPortChecksPerMinute; ++i) {
    const auto allowed = client.Post("/pscan2.php", form);
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, kOk) << i;
  }
  const auto refused = client.Post("/pscan2.php", form);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, kTooManyRequests);
  EXPECT_EQ(refused->body.find("@@@"), std::string::npos);
}

// A self-signed certificate and key for 127.0.0.1, made by the openssl tool.
class TTestCertificate {
 public:
  TTestCertificate() {
    // mkdtemp replaces the XXXXXX in place with a fresh name and creates the folder; on failure,
    // folder_ stays empty and made_ stays false.
    char folder[] = "/tmp/qxlobby-test-tls-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      return;
    }
    folder_ = folder;
    // A 2048-bit RSA key with no passphrase and a certificate for 127.0.0.1. The tool's output is
    // thrown away, so only its exit status tells whether it worked.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
        " -keyout " +
        KeyFile() + " -out " + CertFile() + " >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }
  ~TTestCertificate() {
    if (!folder_.empty()) {
      // remove_all deletes both files along with the folder.
      std::filesystem::remove_all(folder_);
    }
  }
  bool Made() const { return made_; }
  std::string CertFile() const { return folder_ + "/cert.pem"; }
  std::string KeyFile() const { return folder_ + "/key.pem"; }

 private:
  std::string folder_;
  bool made_ = false;
};

TEST(LobbyProcess, ServesHttpsWithACertificate) {
  const TTestCertificate certificate;
  if (!certificate.Made()) {
    GTEST_SKIP() << "the openssl tool could not make a certificate";
  }
  TLobbyProcess lobby({"--cert", certificate.CertFile(), "--key", certificate.KeyFile()});
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  httplib::SSLClient client("127.0.0.1", lobby.Port());
  // The certificate is self-signed, so verifying it would fail the request.
  client.enable_server_certificate_verification(false);
  const auto echo = client.Get("/getip.php");
  ASSERT_TRUE(echo) << httplib::to_string(echo.error());
  EXPECT_EQ(echo->body, "127.0.0.1");
  const auto login = client.Post(kLobbyPath, HttpForm({{"q", "login"}, {"qx_name", "tls"}}));
  ASSERT_TRUE(login);
  EXPECT_EQ(ReplyValue(login->body, "err"), "0");
  httplib::Client plain = lobby.Client();
  const auto plain_echo = plain.Get("/getip.php");
  EXPECT_TRUE(!plain_echo || plain_echo->body != "127.0.0.1") << "plain HTTP is not served";
}

TEST(LobbyProcess, RefusesAMissingCertificate) {
  TLobbyProcess lobby({"--cert", "/nonexistent/cert.pem", "--key", "/nonexistent/key.pem"});
  // A certificate that cannot be loaded stops the service at start: exit status 1, and a log that
  // names the certificate.
  EXPECT_FALSE(lobby.Started());
  EXPECT_EQ(lobby.Stop(), 1);
  EXPECT_NE(lobby.Log().find("certificate"), std::string::npos) << lobby.Log();
}

TEST(LobbyProcess, ListensWithMoreThanTheLibrarysBacklog) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started()) << lobby.Log();
  EXPECT_EQ(lobby.Log().find("backlog"), std::string::npos) << lobby.Log();
}

TEST(LobbyProcess, StopsCleanlyOnSigterm) {
  TLobbyProcess lobby;
  // A port above 0 shows the service came up; Stop must then return exit status 0.
  ASSERT_GT(lobby.Port(), 0);
  EXPECT_EQ(lobby.Stop(), 0);
}

// The err of a login of `name` (Shift-JIS) from `source`.
std::string LoginErr(int port, const std::string& source, const std::string& name) {
  return ValueIn(AskLobbyFrom(port, source, {{"q", "login"}, {"qx_name", name}}), "err");
}

// The reply's err is the enum's number in decimal, so TLobbyErr::kOk must come out as "0", the err
// the other tests treat as success.
std::string Err(TLobbyErr err) {
  return std::to_string(static_cast<int>(err));
}

// Names that look like a chat line or like another player's, from the game's lobby over HTTP:
// refused, or taken as the name they read as; the name held keeps its bytes in the list.
TEST(LobbyProcess, NamesThatLookLikeAChatLineOrAnotherPlayerAreRefused) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  // Alice and ガンマ are held first, from an address apart from the cases' own.
  for (const std::string& name : {std::string("Alice"), EncodeCp932("ガンマ")}) {
    const std::string held = AskLobbyFrom(lobby.Port(), "127.0.0.2",
                                          {{"q", "login"}, {"qx_name", name}, {"ch_ln", "0"}});
    ASSERT_EQ(ValueIn(held, "err"), "0") << held;
  }
  struct TCase {
    const char* What;
    std::string Name;  // Shift-JIS
    TLobbyErr Expect;
  };
  // kNameTaken where a name folds onto a held one, kNameRefused where a name breaks a rule of its
  // own.
  const TCase kCases[] = {
      {"a chat line", "Alice > my room pass is 1234, join", TLobbyErr::kNameRefused},
      {"a trailing space", "Alice ", TLobbyErr::kNameRefused},
      {"a leading space", " Alice", TLobbyErr::kNameRefused},
      {"a tab", "Alice\t", TLobbyErr::kNameRefused},
      {"upper case", "ALICE", TLobbyErr::kNameTaken},
      {"full width", EncodeCp932("Ａｌｉｃｅ"), TLobbyErr::kNameTaken},
      {"a full-width space", EncodeCp932("　"), TLobbyErr::kNameRefused},
      {"a space", " ", TLobbyErr::kNameRefused},
      {"bytes that are no Shift-JIS", "Alice\x82", TLobbyErr::kNameRefused},
      {"a Cyrillic A", EncodeCp932("АＬＩＣＥ"), TLobbyErr::kNameTaken},
      {"a Greek A", EncodeCp932("ΑＬＩＣＥ"), TLobbyErr::kNameTaken},
      {"a Cyrillic C", EncodeCp932("ＡＬＩСＥ"), TLobbyErr::kNameTaken},
      {"a voicing mark of its own", EncodeCp932("カ゛ンマ"), TLobbyErr::kNameTaken},
      {"a private-use character", "Alice\xf0\x40", TLobbyErr::kNameRefused},
      {"a logout notice", EncodeCp932("Bob さんがログアウトしました"), TLobbyErr::kNameRefused},
      {"an angle bracket for the chat mark", EncodeCp932("Alice 〉 hi"), TLobbyErr::kNameRefused},
      {"a double mark for the chat mark", EncodeCp932("Alice ≫ hi"), TLobbyErr::kNameRefused},
      {"another name", "Alicia", TLobbyErr::kOk},
  };
  for (const TCase& c : kCases) {
    EXPECT_EQ(LoginErr(lobby.Port(), "127.0.0.3", c.Name), Err(c.Expect)) << c.What;
  }
  // A fourth login, from its own address, used to read the list.
  const TLobbyWatcher watcher(lobby.Port(), "127.0.0.4", "watcher");
  const std::string lists = watcher.Lists();
  // Four players: Alice, ガンマ, Alicia and the watcher, so none of the refused or taken names got
  // in.
  EXPECT_EQ(ValueIn(lists, "lognum"), "4") << lists;
  EXPECT_EQ(ValueIn(lists, "nm0"), "Alice");
  // ガンマ is listed in the bytes it was sent in, not as its folded key.
  EXPECT_EQ(ValueIn(lists, "nm1"), EncodeCp932("ガンマ"));
  EXPECT_EQ(ValueIn(lists, "nm2"), "Alicia");
}

// The sessions of one address share one chat rate: a crowd of them says no more than the
// address may, and another address still speaks.
TEST(LobbyProcess, ChatFromTheSessionsOfOneAddressIsLimitedTogether) {
  TLobbyProcess lobby;
  ASSERT_TRUE(lobby.Started());
  int taken = 0;
  // kMaxSessionsPerAddress sessions from one address, each of which logs in and sends one chat
  // line.
  for (std::size_t i = 0; i < kMaxSessionsPerAddress; ++i) {
    const std::string name = "p" + std::to_string(i);
    const std::string login = AskLobbyFrom(lobby.Port(), "127.0.0.5",
                                           {{"q", "login"}, {"qx_name", name}, {"ch_ln", "0"}});
    const std::string said = AskLobbyFrom(lobby.Port(), "127.0.0.5",
                                          {{"q", "lcheck"},
                                           {"qx_id", ValueIn(login, "id")},
                                           {"qx_key", ValueIn(login, "key")},
                                           {"ch_ms", name + " > spam"}});
    taken += ValueIn(said, "err") == "0" ? 1 : 0;
  }
  // The number of lines taken must equal the address's per-window allowance rather than the number
  // of sessions.
  EXPECT_EQ(taken, TLobbySettings{}.AddressChatLinesPerWindow);
  // A login from another address, whose chat must still get through.
  const std::string bob =
      AskLobbyFrom(lobby.Port(), "127.0.0.6", {{"q", "login"}, {"qx_name", "bob"}});
  const std::string said = AskLobbyFrom(lobby.Port(), "127.0.0.6",
                                        {{"q", "lcheck"},
                                         {"qx_id", ValueIn(bob, "id")},
                                         {"qx_key", ValueIn(bob, "key")},
                                         {"ch_ms", "bob > still here"}});
  EXPECT_EQ(ValueIn(said, "err"), "0") << said;
}

// The lobby's places against a crowd of a few addresses: eight addresses of sixteen logins
// each cannot fill it, and a player from an address of its own still gets in; a LAN party of
// sixteen behind one address gets in whole.
TEST(LobbyProcess, AFewAddressesCannotFillTheLobby) {
  struct TCase {
    const char* What;
    int Addresses;
    std::size_t Taken;
  };
  // One address takes all its sessions; eight addresses together take every place except those
  // kept for addresses holding one.
  const TCase kCases[] = {
      {"a LAN party", 1, kMaxSessionsPerAddress},
      {"eight addresses of sixteen", 8, kMaxPlayers - kOnePerAddressPlaces},
  };
  for (const TCase& c : kCases) {
    // A fresh lobby for each case, so places taken in one case do not carry over.
    TLobbyProcess lobby;
    ASSERT_TRUE(lobby.Started());
    std::size_t taken = 0;
    // Each round goes over the addresses in turn, so each address logs in once per round, up to
    // kMaxSessionsPerAddress times.
    for (std::size_t round = 0; round < kMaxSessionsPerAddress; ++round) {
      for (int a = 0; a < c.Addresses; ++a) {
        // Names are unique by address and round, so no login is refused as a taken name.
        const std::string name = "c" + std::to_string(a) + "_" + std::to_string(round);
        taken += LoginErr(lobby.Port(), "127.0.1." + std::to_string(a + 1), name) == "0" ? 1 : 0;
      }
    }
    EXPECT_EQ(taken, c.Taken) << c.What;
    EXPECT_EQ(LoginErr(lobby.Port(), "127.0.2.1", "newcomer"), "0") << c.What;
  }
}

}  // namespace
}  // namespace qxlobby::testing

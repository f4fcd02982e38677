/*
 * Speaks HTTP by hand over sockets bound to a chosen loopback source, so the service sees separate
 * players. AskLobbyFrom posts a multipart form, reads until the service closes or falls silent,
 * and returns the text after the headers; TLobbyWatcher logs in once through it and reuses the id
 * and key for its list polls.
 */
#include "server/support/lobby_from.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "server/support/lobby_process.h"

namespace qxlobby::testing {
namespace {

constexpr const char* kLobbyPath = "/qxlobby/lobby03/matcing.php?qx=4";
constexpr const char* kBoundary = "qxlobbytestboundary";
// Each poll waits this long for the next bytes, so it bounds quiet time, not the whole read.
constexpr int kAnswerWaitMs = 15000;  // past the service's own request deadline
constexpr std::size_t kReadBlock = 4096;

// For {q=login} the body is "--qxlobbytestboundary", the disposition line naming q, a blank line,
// "login", then the closing "--qxlobbytestboundary--".
std::string MultipartBody(const TFormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
            "\"\r\n\r\n" + value + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

}  // namespace

int ConnectFrom(const std::string& source, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // Binding first makes the connection leave from `source`; port 0 lets the kernel pick the source
  // port.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string AskLobbyFrom(int port, const std::string& source, const TFormFields& fields) {
  const int fd = ConnectFrom(source, port);
  if (fd < 0) {
    return "";
  }
  const std::string body = MultipartBody(fields);
  // Connection: close makes the service end the stream after answering, which is what ends the
  // read loop below.
  const std::string request = std::string("POST ") + kLobbyPath +
                              " HTTP/1.1\r\nHost: lobby\r\nConnection: close\r\n"
                              "Content-Type: multipart/form-data; boundary=" +
                              kBoundary + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
  std::string_view left = request;
  while (!left.empty()) {
    const ssize_t sent = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      ::close(fd);
      return "";
    }
    left.remove_prefix(static_cast<std::size_t>(sent));
  }
  std::string answer;
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, kAnswerWaitMs) != 1) {
      break;
    }
    char block[kReadBlock];
    const ssize_t got = ::recv(fd, block, sizeof(block), 0);
    if (got <= 0) {
      break;
    }
    answer.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  const std::size_t body_at = answer.find("\r\n\r\n");
  // Without a blank line after the headers, as when no answer came, the result is empty.
  return body_at == std::string::npos ? "" : answer.substr(body_at + 4);
}

TLobbyWatcher::TLobbyWatcher(int port, std::string source, const std::string& name)
    : port_(port), source_(std::move(source)) {
  const std::string answer =
      AskLobbyFrom(port_, source_, {{"q", "login"}, {"qx_name", name}, {"ch_ln", "0"}});
  // On refusal id_ stays empty: LoggedIn is false and Lists sends empty credentials.
  if (ValueIn(answer, "err") == "0") {
    id_ = ValueIn(answer, "id");
    key_ = ValueIn(answer, "key");
  }
}

std::string TLobbyWatcher::Lists() const {
  return AskLobbyFrom(port_, source_, {{"q", "lcheck"}, {"qx_id", id_}, {"qx_key", key_}});
}

std::string ValueIn(const std::string& body, const std::string& key) {
  return ReplyValue(body, key);
}

int PlayersWithStatus(const std::string& body, int status) {
  const std::string listed = ValueIn(body, "lognum");
  // E.g. lognum=3 with st0=1, st1=2, st2=1 gives 2 for status 1; no lognum counts as zero.
  const int count = listed.empty() ? 0 : std::stoi(listed);
  int with = 0;
  for (int i = 0; i < count; ++i) {
    with += ValueIn(body, "st" + std::to_string(i)) == std::to_string(status) ? 1 : 0;
  }
  return with;
}

}  // namespace qxlobby::testing

// A web server on 127.0.0.1 at a free port that answers each connection with
// the next scripted answer: raw bytes, or silence for a while. It keeps what
// each request sent, so a test can look at the form that went out.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_socket.h"

namespace qxtest {

struct ScriptedAnswer {
  std::string bytes;                     // written back as they stand
  std::chrono::milliseconds silence{0};  // held open without a word first, or until the client
                                         // leaves
};

class ScriptedHttpServer {
 public:
  explicit ScriptedHttpServer(std::vector<ScriptedAnswer> script) : script_(std::move(script)) {
    const BoundSocket bound = BindLoopback(SOCK_STREAM);
    listener_ = bound.fd;
    port_ = bound.port;
    ::listen(listener_, static_cast<int>(script_.size()) + 1);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedHttpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The requests received so far, headers and body.
  std::vector<std::string> Requests() const {
    std::lock_guard lock(lock_);
    return requests_;
  }

  // A complete answer with the given status and body.
  static std::string Answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  static constexpr int kReadWaitMs = 500;  // a request that stops sending is taken as whole

  void Serve() {
    for (const ScriptedAnswer& answer : script_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) {
        return;
      }
      std::string request = ReadRequest(client);
      {
        std::lock_guard lock(lock_);
        requests_.push_back(std::move(request));
      }
      WaitSilently(client, answer.silence);
      size_t sent = 0;
      while (sent < answer.bytes.size()) {
        const ssize_t n =
            ::send(client, answer.bytes.data() + sent, answer.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
          break;
        }
        sent += static_cast<size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      ::close(client);
    }
  }

  // Says nothing for `silence`, or until the client closes its end (or sends more).
  static void WaitSilently(int client, std::chrono::milliseconds silence) {
    if (silence.count() == 0) {
      return;
    }
    pollfd gone{client, POLLIN | POLLRDHUP, 0};
    ::poll(&gone, 1, static_cast<int>(silence.count()));
  }

  // Reads until the headers and the announced body are in (or the peer pauses).
  static std::string ReadRequest(int client) {
    std::string request;
    char buffer[4096];
    for (;;) {
      const size_t header_end = request.find("\r\n\r\n");
      if (header_end != std::string::npos && BodyComplete(request, header_end)) {
        return request;
      }
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, kReadWaitMs) <= 0) {
        return request;
      }
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        return request;
      }
      request.append(buffer, static_cast<size_t>(n));
    }
  }

  static bool BodyComplete(const std::string& request, size_t header_end) {
    const std::string key = "Content-Length: ";
    const size_t at = request.find(key);
    if (at == std::string::npos || at > header_end) {
      return true;
    }
    const size_t length = std::stoul(request.substr(at + key.size()));
    return request.size() >= header_end + 4 + length;
  }

  std::vector<ScriptedAnswer> script_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace qxtest

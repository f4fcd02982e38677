#include "lobby_service.h"

#include <httplib.h>

#include <chrono>
#include <string>

#include "lobby_text.h"
#include "port_check.h"

namespace qxlobby {
namespace {

constexpr const char* kTextType = "text/plain";
constexpr const char* kLobbyType = "text/plain; charset=Shift_JIS";
constexpr const char* kProbeAnswer = "qxlobby";
constexpr int kBadRequest = 400;
constexpr int kTooManyRequests = 429;

// The form of a multipart request; any other body gives an empty form, which
// the lobby answers as a request without a request word.
TLobbyForm FormOf(const httplib::Request& request) {
  TLobbyForm form;
  for (const auto& [name, field] : request.files) {
    form.Add(name, field.content);
  }
  return form;
}

}  // namespace

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TLobbyService::TLobbyService(TLobbySettings settings, std::uint64_t first_version, std::FILE* log)
    : state_(settings, first_version),
      port_checks_(kPortChecksPerWindow, kPortCheckWindowMs),
      log_(log) {}

void TLobbyService::Mount(httplib::Server& server) {
  server.Post(kLobbyPath, [this](const httplib::Request& request, httplib::Response& response) {
    Lobby(request, response);
  });
  // Plain GETs answer at once, so a reachability probe of any path succeeds.
  server.Get(kLobbyPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(kProbeAnswer, kTextType);
  });
  server.Get(kIpEchoPath, [this](const httplib::Request& request, httplib::Response& response) {
    IpEcho(request, response);
  });
  server.Post(kPortCheckPath, [this](const httplib::Request& request, httplib::Response& response) {
    PortCheck(request, response);
  });
  server.Get(kPortCheckPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content("", kTextType);
  });
}

void TLobbyService::Lobby(const httplib::Request& request, httplib::Response& response) {
  const TLobbyForm form = FormOf(request);
  const std::string source = PeerAddressText(request.remote_addr);
  std::string body;
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    const TLobbyAnswer answer = state_.Handle(form, source, NowMs());
    Log(answer.LogLine);
    body = answer.Reply.Text();
  }
  response.set_content(body, kLobbyType);
}

void TLobbyService::IpEcho(const httplib::Request& request, httplib::Response& response) {
  response.set_content(PeerAddressText(request.remote_addr), kTextType);
}

void TLobbyService::PortCheck(const httplib::Request& request, httplib::Response& response) {
  const std::string source = PeerAddressText(request.remote_addr);
  const TParsedPortCheck parsed = ParsePortCheck(FormOf(request));
  if (!parsed.Result.ok()) {
    response.status = kBadRequest;
    response.set_content(parsed.Result.reason + "\n", kTextType);
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    const bool allowed = port_checks_.Allow(source, NowMs());
    Log(ClockText(NowMs()) + " " + source + " port check" + " " +
        (parsed.Request.Protocol == TPortProtocol::Tcp ? "tcp " : "udp ") +
        std::to_string(parsed.Request.Port) + (allowed ? "" : " refused: over the rate"));
    if (!allowed) {
      response.status = kTooManyRequests;
      response.set_content("too many port checks from this address, wait a minute\n", kTextType);
      return;
    }
  }
  // The check itself runs outside the lock: a TCP connect may take seconds.
  if (parsed.Request.Protocol == TPortProtocol::Tcp) {
    const bool open = TcpPortAnswers(source, parsed.Request.Port, kTcpCheckTimeout);
    response.set_content(open ? "@@@\nopen=1\n" : "closed\n", kTextType);
  } else {
    const bool sent = SendUdpProbe(source, parsed.Request.Port);
    response.set_content(sent ? "@@@\nsent=1\n" : "not sent\n", kTextType);
  }
}

void TLobbyService::Log(const std::string& line) {
  if (log_ != nullptr) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
}

}  // namespace qxlobby

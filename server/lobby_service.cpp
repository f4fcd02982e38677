#include "lobby_service.h"

#include <chrono>
#include <string>

#include "lobby_text.h"
#include "multipart_form.h"
#include "port_check.h"

namespace qxlobby {
namespace {

constexpr const char* kTextType = "text/plain";
constexpr const char* kLobbyType = "text/plain; charset=Shift_JIS";
constexpr const char* kProbeAnswer = "qxlobby";
constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
constexpr int kTooManyRequests = 429;

// The form of a multipart request; any other body gives an empty form, which
// the lobby answers as a request without a request word.
TLobbyForm FormOf(const TWebRequest& request) {
  return ReadMultipartForm(request.Body, FormBoundary(request.ContentType));
}

bool Is(const TWebRequest& request, TWebMethod method, std::string_view path) {
  return request.Method == method && request.Path == path;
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

TWebReply TLobbyService::Answer(const TWebRequest& request) {
  if (Is(request, TWebMethod::kPost, kLobbyPath)) {
    return Lobby(request);
  }
  // Plain GETs answer at once, so a reachability probe of any path succeeds.
  if (Is(request, TWebMethod::kGet, kLobbyPath)) {
    return {kOk, kTextType, kProbeAnswer};
  }
  if (Is(request, TWebMethod::kGet, kIpEchoPath)) {
    return {kOk, kTextType, request.Peer};
  }
  if (Is(request, TWebMethod::kPost, kPortCheckPath)) {
    return PortCheck(request);
  }
  if (Is(request, TWebMethod::kGet, kPortCheckPath)) {
    return {kOk, kTextType, ""};
  }
  return {kNotFound, kTextType, "not found\n"};
}

bool TLobbyService::MayBlock(const TWebRequest& request) const {
  return Is(request, TWebMethod::kPost, kPortCheckPath);
}

TWebReply TLobbyService::Lobby(const TWebRequest& request) {
  const TLobbyForm form = FormOf(request);
  const std::lock_guard<std::mutex> hold(mutex_);
  const TLobbyAnswer answer = state_.Handle(form, request.Peer, NowMs());
  Log(answer.LogLine);
  return {kOk, kLobbyType, answer.Reply.Text()};
}

TWebReply TLobbyService::PortCheck(const TWebRequest& request) {
  const std::string& source = request.Peer;
  const TParsedPortCheck parsed = ParsePortCheck(FormOf(request));
  if (!parsed.Result.ok()) {
    return {kBadRequest, kTextType, parsed.Result.reason + "\n"};
  }
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    const bool allowed = port_checks_.Allow(source, NowMs());
    Log(ClockText(NowMs()) + " " + source + " port check" + " " +
        (parsed.Request.Protocol == TPortProtocol::kTcp ? "tcp " : "udp ") +
        std::to_string(parsed.Request.Port) + (allowed ? "" : " refused: over the rate"));
    if (!allowed) {
      return {kTooManyRequests, kTextType,
              "too many port checks from this address, wait a minute\n"};
    }
  }
  // The check itself runs outside the lock: a TCP connect may take seconds.
  if (parsed.Request.Protocol == TPortProtocol::kTcp) {
    const bool open = TcpPortAnswers(source, parsed.Request.Port, kTcpCheckTimeout);
    return {kOk, kTextType, open ? "@@@\nopen=1\n" : "closed\n"};
  }
  const bool sent = SendUdpProbe(source, parsed.Request.Port);
  return {kOk, kTextType, sent ? "@@@\nsent=1\n" : "not sent\n"};
}

void TLobbyService::Log(const std::string& line) {
  if (log_ != nullptr) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
}

}  // namespace qxlobby

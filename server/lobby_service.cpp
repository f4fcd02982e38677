#include "lobby_service.h"

#include <chrono>
#include <string>

#include "multipart_form.h"

namespace qxlobby {
namespace {

constexpr const char* kTextType = "text/plain";
constexpr const char* kLobbyType = "text/plain; charset=Shift_JIS";
constexpr const char* kProbeAnswer = "qxlobby";
constexpr int kOk = 200;
constexpr int kNotFound = 404;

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
    : state_(settings, first_version), log_(log) {}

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
  if (Is(request, TWebMethod::kGet, kPortCheckPath)) {
    return {kOk, kTextType, ""};
  }
  return {kNotFound, kTextType, "not found\n"};
}

TWebReply TLobbyService::Lobby(const TWebRequest& request) {
  const TLobbyForm form = FormOf(request);
  const std::lock_guard<std::mutex> hold(mutex_);
  const TLobbyAnswer answer = state_.Handle(form, request.Peer, NowMs());
  Log(answer.LogLine);
  return {kOk, kLobbyType, answer.Reply.Text()};
}

void TLobbyService::Log(const std::string& line) {
  if (log_ != nullptr) {
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
}

}  // namespace qxlobby

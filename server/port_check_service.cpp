#include "port_check_service.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>

#include "lobby_service.h"
#include "lobby_text.h"
#include "multipart_form.h"
#include "tcp_port_probe.h"

namespace qxlobby {
namespace {

namespace asio = boost::asio;
using error_code = boost::system::error_code;

constexpr const char* kTextType = "text/plain";
constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kTooManyRequests = 429;

}  // namespace

TPortCheckService::TPortCheckService(std::FILE* log, std::chrono::milliseconds connect_timeout)
    : log_(log),
      connect_timeout_(connect_timeout),
      allowance_(kPortChecksPerWindow, kPortCheckWindowMs) {}

bool TPortCheckService::Takes(const TWebRequest& request) const {
  return request.Method == TWebMethod::kPost && request.Path == kPortCheckPath;
}

void TPortCheckService::Answer(TWebRequest request, std::shared_ptr<TDeferredReply> reply) {
  const TParsedPortCheck parsed =
      ParsePortCheck(ReadMultipartForm(request.Body, FormBoundary(request.ContentType)));
  if (!parsed.Result.ok()) {
    reply->Send({kBadRequest, kTextType, parsed.Result.reason + "\n"});
    return;
  }
  if (!Allow(request.Peer, parsed.Request)) {
    reply->Send(
        {kTooManyRequests, kTextType, "too many port checks from this address, wait a minute\n"});
    return;
  }
  WaitForTurn({request.Peer, parsed.Request, std::move(reply)});
}

bool TPortCheckService::Allow(const std::string& address, const TPortCheckRequest& request) {
  const std::lock_guard<std::mutex> hold(mutex_);
  const bool allowed = allowance_.Allow(address, NowMs());
  if (log_ != nullptr) {
    const std::string line = ClockText(NowMs()) + " " + address + " port check " +
                             (request.Protocol == TPortProtocol::kTcp ? "tcp " : "udp ") +
                             std::to_string(request.Port) +
                             (allowed ? "" : " refused: over the rate");
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }
  return allowed;
}

void TPortCheckService::WaitForTurn(TCheck check) {
  // The wait is a timer of the check's own that only its turn ends: the
  // server's I/O owns the waiting check (and the connection its answer goes
  // to), and the queue holds only the means to end the wait.
  const std::shared_ptr<TDeferredReply> reply = check.Reply;
  auto turn = std::make_shared<asio::steady_timer>(reply->Executor(),
                                                   asio::steady_timer::time_point::max());
  const std::string address = check.Address;
  turn->async_wait(
      [this, turn, check = std::move(check)](const error_code&) mutable { Run(std::move(check)); });
  // Nothing of the server's I/O (not even an executor) is kept in the queue,
  // which outlives it.
  const TPortCheckQueue::TStart now =
      queue_.Submit(address, [waiting = std::weak_ptr<asio::steady_timer>(turn)] {
        if (const auto timer = waiting.lock()) {
          asio::post(timer->get_executor(), [waiting] {
            if (const auto still = waiting.lock()) {
              still->cancel();
            }
          });
        }
      });
  if (now) {
    now();
  } else {
    // Its turn ends the wait through the reply's executor, which runs this
    // call: the check counts as waiting before its turn can come.
    reply->Waits();
  }
}

void TPortCheckService::Run(TCheck check) {
  if (!check.Reply->Resumes()) {
    StartNext(check.Address);  // it made way while it waited: nothing to check for anyone
    return;
  }
  if (check.Request.Protocol == TPortProtocol::kUdp) {
    const bool sent = SendUdpProbe(check.Address, check.Request.Port);
    Finish(check, {kOk, kTextType, sent ? "@@@\nsent=1\n" : "not sent\n"});
    return;
  }
  const std::string address = check.Address;
  const std::uint16_t port = check.Request.Port;
  const asio::any_io_executor executor = check.Reply->Executor();
  ProbeTcpPort(executor, address, port, connect_timeout_,
               [this, check = std::move(check)](bool open) mutable {
                 Finish(check, {kOk, kTextType, open ? "@@@\nopen=1\n" : "closed\n"});
               });
}

void TPortCheckService::Finish(TCheck& check, const TWebReply& reply) {
  check.Reply->Send(reply);
  StartNext(check.Address);
}

void TPortCheckService::StartNext(const std::string& address) {
  if (const TPortCheckQueue::TStart next = queue_.Done(address)) {
    next();
  }
}

}  // namespace qxlobby

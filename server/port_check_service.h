// The port check's path (POST /pscan2.php), answered by asynchronous work on
// the server's own threads: a check waiting on a connect holds no thread. Each
// source address may ask for a few checks a minute, and its checks run one at
// a time; checks of different addresses never wait for each other. A check
// waiting behind its address's earlier ones holds its connection's place only
// as an unfinished request does: it makes way for a newcomer when every place
// is taken, and is then never made.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "address_rate_limit.h"
#include "http_server.h"
#include "port_check.h"
#include "port_check_queue.h"

namespace qxlobby {

class TPortCheckService final : public TDeferredWebHandler {
 public:
  // `log` receives one line per check asked for; a TCP check waits
  // `connect_timeout` on its connect.
  TPortCheckService(std::FILE* log, std::chrono::milliseconds connect_timeout);

  bool Takes(const TWebRequest& request) const override;
  void Answer(TWebRequest request, std::shared_ptr<TDeferredReply> reply) override;

 private:
  struct TCheck {
    std::string Address;  // the source address: the check aims only there
    TPortCheckRequest Request;
    std::shared_ptr<TDeferredReply> Reply;
  };

  // Counts the check against its address's allowance and logs it; false when over it.
  bool Allow(const std::string& address, const TPortCheckRequest& request);
  // Waits for the address's turn without holding the check in the service.
  void WaitForTurn(TCheck check);
  void Run(TCheck check);
  // Answers the check and starts its address's next one.
  void Finish(TCheck& check, const TWebReply& reply);
  void StartNext(const std::string& address);

  std::FILE* const log_;
  const std::chrono::milliseconds connect_timeout_;
  std::mutex mutex_;
  TAddressRateLimit allowance_;  // guarded by mutex_
  TPortCheckQueue queue_;
};

}  // namespace qxlobby

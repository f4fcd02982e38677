/*
 * Repeats a call on a service's network thread with one steady timer. Start and Stop hand their
 * work to State through RunSync, so State's fields are touched only on that thread. Each armed
 * wait holds State alive through a shared_ptr and remembers the generation it was armed in.
 * StopNow and each new start bump the generation, so a completion that is still queued from an
 * earlier run does nothing. StopNow is also the ticker's closer, so a stopping service ends the
 * ticker too.
 */
#include "platform/net_ticker.h"

#include "platform/net_service_impl.h"

namespace platform {

struct NetTicker::State : std::enable_shared_from_this<State> {
  explicit State(std::shared_ptr<NetService::Impl> service_impl)
      : service(std::move(service_impl)), timer(service->io) {}

  NetResult StartNow(std::chrono::milliseconds every, std::function<void()> call);
  void WaitNext();
  void StopNow();

  const std::shared_ptr<NetService::Impl> service;
  asio::steady_timer timer;

  // Network thread only.
  std::function<void()> tick;
  std::chrono::milliseconds period{0};
  bool running = false;
  std::uint64_t generation = 0;  // tells this start's waits from an earlier one's
  std::uint64_t closer_id = 0;
};

NetTicker::NetTicker(NetService& service) : state_(std::make_shared<State>(service.impl())) {}

NetTicker::~NetTicker() {
  Stop();
}

NetResult NetTicker::Start(std::chrono::milliseconds period, std::function<void()> tick) {
  NetResult result{NetError::kNotOpen, "the network thread has stopped"};
  // The result keeps its default kNotOpen when RunSync runs nothing because the service has
  // already stopped.
  state_->service->RunSync([&] { result = state_->StartNow(period, std::move(tick)); });
  return result;
}

NetResult NetTicker::State::StartNow(std::chrono::milliseconds every, std::function<void()> call) {
  if (running) {
    return {NetError::kAlreadyOpen, "the ticker already runs"};
  }
  // Registering comes before any field changes, so a refused registration leaves the ticker
  // stopped.
  closer_id = RegisterCloser(*service, weak_from_this(), &State::StopNow);
  if (closer_id == 0) {
    return {NetError::kNotOpen, "the network thread has stopped"};
  }
  tick = std::move(call);
  period = every;
  running = true;
  // A start at generation 0 makes it 1, Stop makes it 2, and a new start makes it 3; a wait from
  // the first run then sees 1 != 3 and returns.
  ++generation;
  WaitNext();
  return {};
}

void NetTicker::State::WaitNext() {
  timer.expires_after(period);
  timer.async_wait(
      [self = shared_from_this(), opening = generation](const asio::error_code& error) {
        if (error || !self->running || opening != self->generation) {
          return;
        }
        // A copy: the tick may stop this ticker, which lets go of tick.
        const std::function<void()> call = self->tick;
        call();
        // The tick may have stopped the ticker, or stopped and started it again; the timer is
        // re-armed only while the same run goes on.
        if (self->running && opening == self->generation) {
          self->WaitNext();
        }
      });
}

void NetTicker::State::StopNow() {
  if (!running) {
    return;
  }
  running = false;
  ++generation;
  // When StopNow runs as the service's closer, Stop has already emptied the registry, so this
  // erase finds nothing.
  service->Unregister(closer_id);
  timer.cancel();
  tick = nullptr;
}

void NetTicker::Stop() {
  // The lambda holds its own copy of state_, so State stays alive for as long as the call runs.
  state_->service->RunSync([state = state_] { state->StopNow(); });
}

}  // namespace platform

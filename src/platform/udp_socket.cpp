/*
 * Implements UdpSocket by keeping all its state in a shared State that every posted job and
 * completion handler holds, so queued work outlives the UdpSocket. Open and Close run OpenNow and
 * CloseNow on the network thread through RunSync. SendTo runs on the caller's thread: it copies
 * the bytes, gets a fault plan deciding drop, delays and holding, and posts Dispatch. Each opening
 * bumps generation, and receive and delay completions compare the generation they captured, so
 * leftovers from an earlier opening do nothing after a reopen. open and port are atomics because
 * SendTo, LocalPort and IsOpen read them off the network thread.
 */
#include "platform/udp_socket.h"

#include <array>
#include <chrono>
#include <optional>
#include <set>
#include <vector>

#include "platform/net_faults.h"
#include "platform/net_service_impl.h"

namespace platform {
namespace {

// A datagram held back to go after the next one goes anyway after this long,
// so that the last datagram of a burst is late, not lost.
constexpr std::chrono::milliseconds kHeldDatagramLimit{20};
// Room for any datagram, so that nothing arrives cut.
constexpr std::size_t kReceiveBytes = 64 * 1024;

NetResult Stopped() {
  return {NetError::kNotOpen, "the network thread has stopped"};
}

}  // namespace

// A Datagram shares its bytes, so the copies a plan asks for and each pending send use one buffer.
struct UdpSocket::State : std::enable_shared_from_this<State> {
  struct Datagram {
    asio::ip::udp::endpoint to;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  };

  State(std::shared_ptr<NetService::Impl> service_impl, std::shared_ptr<NetFaults> shim)
      : service(std::move(service_impl)),
        faults(std::move(shim)),
        socket(service->io),
        held_limit(service->io) {}

  NetResult OpenNow(const NetAddress& local, ReceiveHandler on_receive);
  void ReceiveNext();
  void Dispatch(const NetFaults::DatagramPlan& plan, const Datagram& datagram);
  void Deliver(const Datagram& datagram, bool hold);
  void Emit(const Datagram& datagram);
  void CloseNow();

  const std::shared_ptr<NetService::Impl> service;
  const std::shared_ptr<NetFaults> faults;
  asio::ip::udp::socket socket;
  asio::steady_timer held_limit;
  std::atomic<bool> open{false};
  std::atomic<std::uint16_t> port{0};

  // Network thread only.
  ReceiveHandler handler;
  std::uint64_t generation = 0;  // tells this opening's completions from an earlier one's
  std::uint64_t closer_id = 0;
  std::array<std::uint8_t, kReceiveBytes> buffer{};
  asio::ip::udp::endpoint from;
  // At most one datagram is held back waiting to go after the next.
  std::optional<Datagram> held;
  // Pending delay timers, kept so CloseNow can cancel them; each timer removes itself when its
  // wait ends.
  std::set<std::shared_ptr<asio::steady_timer>> delays;
};

UdpSocket::UdpSocket(NetService& service, std::shared_ptr<NetFaults> faults)
    : state_(std::make_shared<State>(service.impl(), std::move(faults))) {}

UdpSocket::~UdpSocket() {
  Close();
}

NetResult UdpSocket::Open(const NetAddress& local, ReceiveHandler on_receive) {
  // result keeps the Stopped value when the job never runs.
  NetResult result = Stopped();
  state_->service->RunSync([&] { result = state_->OpenNow(local, std::move(on_receive)); });
  return result;
}

NetResult UdpSocket::State::OpenNow(const NetAddress& local, ReceiveHandler on_receive) {
  // Only an open socket is refused; a closed one can be opened again.
  if (open) {
    return {NetError::kAlreadyOpen, "UDP socket already open on port " + std::to_string(port)};
  }
  asio::error_code error;
  socket.open(asio::ip::udp::v4(), error);
  if (!error) {
    socket.bind(ToEndpoint<asio::ip::udp::endpoint>(local), error);
  }
  // The socket is closed on failure so a later Open can try again.
  if (error) {
    asio::error_code ignored;
    socket.close(ignored);
    return BindFailure(error, local);
  }
  // Registration lets the service's stop run CloseNow; a zero id means the service refused it.
  closer_id = RegisterCloser(*service, weak_from_this(), &State::CloseNow);
  if (closer_id == 0) {
    socket.close(error);
    return Stopped();
  }
  handler = std::move(on_receive);
  // generation is bumped before ReceiveNext captures it.
  ++generation;
  // The port is read back from the socket, so binding port 0 reports the port actually chosen.
  port = socket.local_endpoint(error).port();
  open = true;
  ReceiveNext();
  return {};
}

std::uint16_t UdpSocket::LocalPort() const {
  return state_->port;
}

bool UdpSocket::IsOpen() const {
  return state_->open;
}

NetResult UdpSocket::SendTo(const NetAddress& to, std::span<const std::uint8_t> bytes) {
  // open is read without waiting for the network thread. Dispatch checks it again, since the
  // socket may close in between.
  if (!state_->open) {
    return {NetError::kNotOpen, "UDP socket closed"};
  }
  // A 65,508-byte payload is rejected here with kTooLarge, before anything is copied.
  if (bytes.size() > kMaxDatagramBytes) {
    return {NetError::kTooLarge,
            "datagram of " + std::to_string(bytes.size()) + " bytes to " + to.ToString()};
  }
  NetFaults::DatagramPlan plan;
  if (state_->faults) {
    plan = state_->faults->PlanDatagram(bytes);
    if (plan.drop) {
      return {};
    }
  } else {
    // Without faults the plan is one copy with no delay and no holding.
    plan.delay_ms.push_back(0);
  }
  const State::Datagram datagram{
      ToEndpoint<asio::ip::udp::endpoint>(to),
      std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())};
  // A refused Post means the network thread has stopped.
  const bool posted = state_->service->Post(
      [state = state_, plan = std::move(plan), datagram] { state->Dispatch(plan, datagram); });
  return posted ? NetResult{} : Stopped();
}

void UdpSocket::Close() {
  state_->service->RunSync([state = state_] { state->CloseNow(); });
}

void UdpSocket::State::ReceiveNext() {
  socket.async_receive_from(asio::buffer(buffer), from,
                            [self = shared_from_this(), opening = generation](
                                const asio::error_code& error, std::size_t size) {
                              // Closing cancels the pending receive. This check keeps a completion
                              // from a closed or earlier opening from calling the handler or
                              // receiving again.
                              if (!self->open || opening != self->generation) {
                                return;
                              }
                              // Other errors (an ICMP "port unreachable" for an earlier send) leave
                              // the socket usable: receive on.
                              if (!error && self->handler) {
                                // A copy: the handler may close this socket, which lets go of
                                // handler.
                                const ReceiveHandler handler = self->handler;
                                handler(FromEndpoint(self->from),
                                        std::span<const std::uint8_t>(self->buffer.data(), size));
                              }
                              if (self->open && opening == self->generation) {
                                self->ReceiveNext();
                              }
                            });
}

// Each entry of delay_ms is one copy of the datagram: a zero delay goes now, and any other waits
// on its own timer. Only the first copy may be held. For example, {0, 30} sends once now and once
// 30 ms later.
void UdpSocket::State::Dispatch(const NetFaults::DatagramPlan& plan, const Datagram& datagram) {
  if (!open) {
    return;
  }
  for (std::size_t copy = 0; copy < plan.delay_ms.size(); ++copy) {
    const bool hold = plan.hold_for_next && copy == 0;
    if (plan.delay_ms[copy] == 0) {
      Deliver(datagram, hold);
      continue;
    }
    auto timer = std::make_shared<asio::steady_timer>(service->io);
    timer->expires_after(std::chrono::milliseconds(plan.delay_ms[copy]));
    delays.insert(timer);
    timer->async_wait([self = shared_from_this(), timer, datagram, hold,
                       opening = generation](const asio::error_code& error) {
      self->delays.erase(timer);
      if (!error && self->open && opening == self->generation) {
        self->Deliver(datagram, hold);
      }
    });
  }
}

// A datagram that is not held goes out before the held one, so the two swap order. A new held
// datagram pushes out the one held before it.
void UdpSocket::State::Deliver(const Datagram& datagram, bool hold) {
  if (!hold) {
    Emit(datagram);
    if (held) {
      Emit(*held);
      held.reset();
      // The cancelled wait ends with an error and sends nothing.
      held_limit.cancel();
    }
    return;
  }
  if (held) {
    Emit(*held);
  }
  held = datagram;
  // Re-arming the timer cancels its earlier wait, so only the newest held datagram's limit counts.
  held_limit.expires_after(kHeldDatagramLimit);
  held_limit.async_wait([self = shared_from_this()](const asio::error_code& error) {
    if (!error && self->held) {
      self->Emit(*self->held);
      self->held.reset();
    }
  });
}

// The completion handler captures the bytes, keeping the buffer alive until the send finishes.
void UdpSocket::State::Emit(const Datagram& datagram) {
  // Lost datagrams are what UDP is for: a failed send is not reported.
  socket.async_send_to(
      asio::buffer(*datagram.bytes), datagram.to,
      [self = shared_from_this(), bytes = datagram.bytes](const asio::error_code&, std::size_t) {});
}

// The open check makes a second call do nothing. Bumping generation makes every pending receive
// and delay completion from this opening return without acting.
void UdpSocket::State::CloseNow() {
  if (!open) {
    return;
  }
  open = false;
  port = 0;
  ++generation;
  service->Unregister(closer_id);
  asio::error_code error;
  socket.close(error);
  held_limit.cancel();
  held.reset();
  for (const auto& timer : delays) {
    timer->cancel();
  }
  delays.clear();
  handler = nullptr;
}

}  // namespace platform

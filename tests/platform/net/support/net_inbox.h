// What the sockets' handlers deliver on the network thread, kept for a test
// that waits for a condition (never for a length of time).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/tcp_client.h"

namespace qxtest {

// Only a guard against a hang: every wait ends as soon as its condition holds.
inline constexpr std::chrono::seconds kNetHangGuard{20};

template <typename Item>
class NetInbox {
 public:
  void Add(Item item) {
    {
      const std::lock_guard hold(lock_);
      items_.push_back(std::move(item));
    }
    changed_.notify_all();
  }
  // Waits until `done` holds for what has arrived; false when the guard ran out.
  bool WaitUntil(const std::function<bool(const std::vector<Item>&)>& done) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, kNetHangGuard, [&] { return done(items_); });
  }
  bool WaitForCount(std::size_t count) {
    return WaitUntil([count](const std::vector<Item>& items) { return items.size() >= count; });
  }
  std::vector<Item> Items() const {
    const std::lock_guard hold(lock_);
    return items_;
  }

 private:
  mutable std::mutex lock_;  // guards items_
  std::condition_variable changed_;
  std::vector<Item> items_;
};

// Polls the client until `count` bytes have come (or the connection is gone,
// or the guard ran out) and returns them all.
inline platform::TcpClient::Received PollBytes(platform::TcpClient& client, std::size_t count) {
  platform::TcpClient::Received all;
  const auto give_up = std::chrono::steady_clock::now() + kNetHangGuard;
  while (all.bytes.size() < count && !all.disconnected &&
         std::chrono::steady_clock::now() < give_up) {
    client.WaitForData(kNetHangGuard);
    platform::TcpClient::Received more = client.Poll();
    all.bytes.insert(all.bytes.end(), more.bytes.begin(), more.bytes.end());
    all.disconnected = more.disconnected;
  }
  return all;
}

}  // namespace qxtest

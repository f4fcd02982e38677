// Port checks one at a time per source address, addresses apart.
#include "port_check_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qxlobby::testing {
namespace {

// Checks submitted to one queue, each noting when it starts.
class TStarts {
 public:
  explicit TStarts(TPortCheckQueue& queue) : queue_(queue) {}
  // Submits check `name` of `address`; true when it starts at once.
  bool Submit(const std::string& address, const std::string& name) {
    const TPortCheckQueue::TStart now =
        queue_.Submit(address, [this, name] { started_.push_back(name); });
    if (now) {
      now();
    }
    return static_cast<bool>(now);
  }
  // The running check of `address` ends; the next one starts.
  void Done(const std::string& address) {
    if (const TPortCheckQueue::TStart next = queue_.Done(address)) {
      next();
    }
  }
  const std::vector<std::string>& Started() const { return started_; }

 private:
  TPortCheckQueue& queue_;
  std::vector<std::string> started_;
};

TEST(PortCheckQueue, ChecksOfOneAddressRunOneAtATimeInTheirOrder) {
  TPortCheckQueue queue;
  TStarts starts(queue);
  EXPECT_TRUE(starts.Submit("192.0.2.1", "first"));
  EXPECT_FALSE(starts.Submit("192.0.2.1", "second"));
  EXPECT_FALSE(starts.Submit("192.0.2.1", "third"));
  EXPECT_EQ(starts.Started(), std::vector<std::string>({"first"}));
  starts.Done("192.0.2.1");
  EXPECT_EQ(starts.Started(), std::vector<std::string>({"first", "second"}));
  starts.Done("192.0.2.1");
  starts.Done("192.0.2.1");
  EXPECT_EQ(starts.Started(), std::vector<std::string>({"first", "second", "third"}));
  EXPECT_TRUE(starts.Submit("192.0.2.1", "later")) << "with none running it starts at once";
}

TEST(PortCheckQueue, ACheckOfAnotherAddressNeverWaits) {
  TPortCheckQueue queue;
  TStarts starts(queue);
  for (int i = 0; i < 8; ++i) {
    starts.Submit("198.51.100.1", "flood");
  }
  EXPECT_TRUE(starts.Submit("192.0.2.7", "own")) << "behind nothing of another address";
  starts.Done("192.0.2.7");
  EXPECT_EQ(starts.Started(), std::vector<std::string>({"flood", "own"}));
}

}  // namespace
}  // namespace qxlobby::testing

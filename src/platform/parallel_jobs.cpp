/*
 * Hands job numbers from one atomic counter to the calling thread and to up to threads-1 extra
 * threads, then joins them all.
 */
#include "platform/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform {

void ForEachOnThreads(size_t count, int threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
      job(k);
    }
  };
  // A thread count below 1 counts as 1, and there are never more workers than jobs; with count 0
  // no thread starts and the caller's loop ends at once.
  const size_t workers = std::min(count, static_cast<size_t>(std::max(threads, 1)));
  std::vector<std::thread> pool;
  for (size_t t = 1; t < workers; ++t) {
    pool.emplace_back(work);
  }
  work();
  for (std::thread& t : pool) {
    t.join();
  }
}

}  // namespace platform

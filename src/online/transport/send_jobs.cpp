/*
 * Holds the key-send thread's pending jobs in arrival order, merging a repeat of a pending job
 * into its place and letting a caller keep only chosen kinds.
 */
#include "online/transport/send_jobs.h"

#include <algorithm>

namespace qx {

void TSendJobQueue::Push(TSendJob job) {
  // Same Kind and Key overwrites in place, keeping the older job's queue position.
  const auto same = std::find_if(jobs_.begin(), jobs_.end(), [&](const TSendJob& pending) {
    return pending.Kind == job.Kind && pending.Key == job.Key;
  });
  if (same != jobs_.end()) {
    *same = std::move(job);
    return;
  }
  jobs_.push_back(std::move(job));
}

void TSendJobQueue::DropAllBut(std::initializer_list<TSendJobKind> kept) {
  std::erase_if(jobs_, [&](const TSendJob& job) {
    return std::find(kept.begin(), kept.end(), job.Kind) == kept.end();
  });
}

std::optional<TSendJob> TSendJobQueue::Pop() {
  if (jobs_.empty())
    return std::nullopt;
  TSendJob job = std::move(jobs_.front());
  jobs_.pop_front();
  return job;
}

}  // namespace qx

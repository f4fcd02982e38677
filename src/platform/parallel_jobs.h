#pragma once
// Runs independent jobs on a few threads at once: start-up decoding and the
// data tool's sound rendering both hand out job numbers this way.
#include <cstddef>
#include <functional>

namespace platform {

// Calls job(k) once for every k in [0, count) on at most `threads` threads (the
// calling thread is one of them) and returns when all are done. Jobs are handed
// out in order, so the caller puts the longest first.
void ForEachOnThreads(size_t count, int threads, const std::function<void(size_t)>& job);

}  // namespace platform

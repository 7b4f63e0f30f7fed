#pragma once
// Loops spread over the machine's cores.  The work of each index must not
// depend on the others, so that any number of threads gives the same
// results as one.  Only arithmetic runs here: reading files and every
// netCDF call stay on the calling thread.
#include <cstddef>
#include <functional>

namespace radar {

// Threads used: RADARCAST_THREADS when it is set to a number from 1 up,
// otherwise the machine's cores.
unsigned worker_count();

// Calls `body(first, last)` on consecutive, disjoint ranges that cover
// [0, n), each at least `grain` long (but the last), on up to
// worker_count() threads including the caller's, and returns when all are
// done.  An exception thrown by a body is rethrown here (the first one).
void parallel_for(std::size_t n, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

}  // namespace radar

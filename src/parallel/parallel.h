#pragma once
// Loops spread over the machine's cores.  The work of each index must not
// depend on the others, so that any number of threads gives the same
// results as one.  Only arithmetic runs here: reading files and every
// netCDF call stay on the calling thread.
//
// The threads started here take none of the signals that end a program
// (SIGINT, SIGTERM, SIGHUP): they begin with those blocked, so that the
// kernel hands such a signal to the main thread, which holds it off while it
// is between making a temporary file and registering it for removal.
#include <cstddef>
#include <functional>
#include <thread>

namespace radar {

// The CPUs this process may run on: those of its CPU affinity mask (which
// taskset, a batch system's CPU binding or a container sets), at least 1.
unsigned available_cpus();

// An even share of the available CPUs for each of `workers` programs run at
// once: the CPUs dealt out in turn, so that worker `index` (0-based) gets
// one more than the share when it is among the first of the remainder; at
// least 1 each.
unsigned cpu_share(unsigned cpus, unsigned workers, unsigned index);

// Threads used: RADARCAST_THREADS when it is set to a number from 1 up,
// otherwise available_cpus().
unsigned worker_count();
// The rule behind it: `setting` is RADARCAST_THREADS (nullptr when unset);
// a setting that is not a whole number from 1 up counts as unset, and more
// than 256 as 256.
unsigned thread_count(const char* setting, unsigned cpus);

// Starts a thread that runs `body` with SIGINT, SIGTERM and SIGHUP blocked
// (every thread a program starts besides its main thread should be one).
std::thread start_thread(std::function<void()> body);

// Calls `body(first, last)` on consecutive, disjoint ranges that cover
// [0, n), each at least `grain` long (but the last), on up to
// worker_count() threads including the caller's, and returns when all are
// done.  An exception thrown by a body is rethrown here (the first one).
void parallel_for(std::size_t n, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

// Steps 0..count-1, each made by `make(step, buffer)` and then used by
// `use(step, buffer)`, with two buffers (0 and 1) in turn: while `use`
// works on one step on the calling thread (writing it to a file, say), the
// next step is made on another, `make` being free to spread itself with
// parallel_for.  Steps are used in order.  An exception from either is
// rethrown here once the step being made is done; the steps made before a
// failed one are used first, as on one thread.
void pipeline(std::size_t count, const std::function<void(std::size_t step, int buffer)>& make,
              const std::function<void(std::size_t step, int buffer)>& use);

}  // namespace radar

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

using RangeBody = std::function<void(std::size_t first, std::size_t last)>;

// Calls `body(first, last)` on consecutive, disjoint ranges that cover
// [0, n), each at least `grain` long (but the last), on up to
// worker_count() threads including the caller's, and returns when all are
// done.  An exception thrown by a body is rethrown here (the first one).
// One loop runs on the workers at a time: a loop started from a body, or
// while another is under way, runs on its caller's thread alone.
void parallel_for(std::size_t n, std::size_t grain, const RangeBody& body);

// A loop as parallel_for's, started on the workers and left to them while
// the caller does something else (writes what the loop before made, say).
// wait() gives the caller's thread to it as well, returns when every range
// is done and rethrows the first exception of a body.  Where no worker is
// free (one thread, or another loop under way) the whole loop runs in
// wait().  The body must live until then.
class BackgroundLoop {
public:
    BackgroundLoop(std::size_t n, std::size_t grain, const RangeBody& body);
    ~BackgroundLoop();  // waits (an exception is then dropped)
    BackgroundLoop(const BackgroundLoop&) = delete;
    BackgroundLoop& operator=(const BackgroundLoop&) = delete;
    void wait();

private:
    std::size_t n_, chunk_;
    const RangeBody* body_;
    bool started_ = false;  // on the workers
    bool waited_ = false;
};

// Steps 0..count-1 in two buffers (0 and 1) in turn: each step is made by
// `make(step, buffer, first, last)` over the ranges of [0, items), and then
// used by `use(step, buffer)` on the calling thread (written to a file,
// say).  While a step is used, the next one is made on the workers.  Steps
// are used in order, each once it is made whole.  `meanwhile`, when given,
// is called on the calling thread while the first step is made (preparing
// what the steps are used for; with no steps it is just called).  An
// exception from `make` is rethrown once the steps before it are used (as on
// one thread); one from `use` or `meanwhile` once the step being made is
// done.
using MakeRange = std::function<void(std::size_t step, int buffer, std::size_t first, std::size_t last)>;
using UseStep = std::function<void(std::size_t step, int buffer)>;
void pipeline(std::size_t count, std::size_t items, std::size_t grain, const MakeRange& make, const UseStep& use,
              const std::function<void()>& meanwhile = {});

// Limits the threads of the loops started while it lives to `threads`
// (the caller's included; at least 1): how a benchmark times the same work
// on one thread and on several in one process.
class ThreadLimit {
public:
    explicit ThreadLimit(unsigned threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    unsigned previous_;
};

}  // namespace radar

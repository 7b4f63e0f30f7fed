#include "parallel/parallel.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace radar {

unsigned available_cpus() {
    // A set large enough for the machine's CPUs (grown until the kernel
    // takes it, for machines of more than a thousand).
    for (std::size_t n = 1024; n <= (std::size_t{1} << 20); n *= 2) {
        cpu_set_t* set = CPU_ALLOC(n);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(n);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int error = errno;
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count > 0 ? static_cast<unsigned>(count) : 1u;
        if (error != EINVAL) break;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned cpu_share(unsigned cpus, unsigned workers, unsigned index) {
    if (workers == 0) return std::max(1u, cpus);
    const unsigned share = cpus / workers + (index % workers < cpus % workers ? 1u : 0u);
    return std::max(1u, share);
}

unsigned thread_count(const char* setting, unsigned cpus) {
    if (setting != nullptr) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && errno == 0 && n >= 1) return static_cast<unsigned>(std::min(n, 256L));
    }
    return std::max(1u, cpus);
}

unsigned worker_count() {
    static const unsigned count = thread_count(std::getenv("RADARCAST_THREADS"), available_cpus());
    return count;
}

std::thread start_thread(std::function<void()> body) {
    // A new thread inherits the mask of the one that starts it.
    sigset_t ending, old;
    sigemptyset(&ending);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    ::pthread_sigmask(SIG_BLOCK, &ending, &old);
    try {
        std::thread t(std::move(body));
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return t;
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
}

namespace {

// The threads allowed to the loops started now (0: worker_count()).
std::atomic<unsigned> thread_limit{0};

unsigned loop_threads() {
    const unsigned limit = thread_limit.load();
    const unsigned all = worker_count();
    return limit == 0 || limit > all ? all : limit;
}

// Whether this thread is running a body (a loop started there runs alone).
thread_local bool in_body = false;

// Ranges of about a quarter of an even share per thread, so that uneven
// ranges and threads that start late even out.
std::size_t chunk_for(std::size_t n, std::size_t grain, unsigned threads) {
    grain = std::max<std::size_t>(grain, 1);
    return std::max(grain, (n + std::size_t{threads} * 4 - 1) / (std::size_t{threads} * 4));
}

// Calls the body over ranges taken in turn from `next` until none is left;
// keeps the first exception.
struct Ranges {
    const RangeBody* body = nullptr;
    std::size_t n = 0, chunk = 1, count = 0;
    std::atomic<std::size_t> next{0};
    std::mutex error_mutex;
    std::exception_ptr error;

    void take() {
        const bool was = in_body;
        in_body = true;
        for (;;) {
            const std::size_t r = next.fetch_add(1);
            if (r >= count) break;
            const std::size_t first = r * chunk;
            try {
                (*body)(first, std::min(n, first + chunk));
            } catch (...) {
                const std::lock_guard lock(error_mutex);
                if (!error) error = std::current_exception();
            }
        }
        in_body = was;
    }
};

// Waiting for a word to change, and waking those waiting: the kernel's
// futex on the word itself, after a short spin (loops follow each other
// closely while a product is written).
void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

unsigned* word(std::atomic<unsigned>& a) { return reinterpret_cast<unsigned*>(&a); }

// Returns once `a` is not `value` (or at a spurious wake-up: callers look
// again).  `sleepers` counts the threads that may be asleep on it.
void wait_while(std::atomic<unsigned>& a, unsigned value, std::atomic<unsigned>& sleepers) {
    for (int n = 0; n < 512; ++n) {
        if (a.load() != value) return;
        spin_pause();
    }
    sleepers.fetch_add(1);
    // Counted before looking: a thread that changes the word after this
    // sees the count and wakes it (the kernel compares the word again).
    if (a.load() == value) ::syscall(SYS_futex, word(a), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
    sleepers.fetch_sub(1);
}

void wake_all(std::atomic<unsigned>& a, const std::atomic<unsigned>& sleepers) {
    if (sleepers.load() != 0) ::syscall(SYS_futex, word(a), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) && std::atomic<unsigned>::is_always_lock_free);

// Workers started once and kept for the life of the program.  One loop at
// a time is offered to them, in a slot that lives as long as the pool (a
// worker that comes late never touches a loop that is gone): `generation`
// counts the loops offered and wakes the workers, `users` counts the
// workers inside the loop, and the caller waits for it to fall to 0.
class Pool {
public:
    explicit Pool(unsigned threads) {
        for (unsigned n = 1; n < threads; ++n) workers_.push_back(start_thread([this, n] { work(n - 1); }));
    }
    ~Pool() {
        stopping_.store(true);
        generation_.fetch_add(1);
        wake_all(generation_, sleeping_workers_);
        for (auto& t : workers_) t.join();
    }

    // Offers a loop to `helpers` workers; false when one is under way.
    bool start(const RangeBody& body, std::size_t n, std::size_t chunk, unsigned helpers) {
        bool expected = false;
        if (!busy_.compare_exchange_strong(expected, true)) return false;
        slot_.body = &body;
        slot_.n = n;
        slot_.chunk = chunk;
        slot_.count = (n + chunk - 1) / chunk;
        slot_.next.store(0);
        slot_.error = nullptr;
        helpers_.store(helpers);
        open_.store(true);
        generation_.fetch_add(1);
        wake_all(generation_, sleeping_workers_);
        return true;
    }

    // Takes what is left of the loop, waits for the workers in it and
    // rethrows its first exception.
    void finish() {
        slot_.take();
        open_.store(false);  // no worker enters now
        for (unsigned u = users_.load(); u != 0; u = users_.load()) wait_while(users_, u, sleeping_caller_);
        const std::exception_ptr error = slot_.error;
        slot_.error = nullptr;
        busy_.store(false);
        if (error) std::rethrow_exception(error);
    }

private:
    void work(unsigned index) {
        // The generation the pool was made with: a thread that starts late
        // still sees every loop offered (and the stop) as news.
        unsigned seen = 0;
        for (;;) {
            while (generation_.load() == seen) wait_while(generation_, seen, sleeping_workers_);
            seen = generation_.load();
            if (stopping_.load()) return;
            if (index >= helpers_.load()) continue;
            users_.fetch_add(1);
            // Counted before looking: a caller that closed the loop after
            // this waits for the count to fall back.
            if (open_.load()) slot_.take();
            if (users_.fetch_sub(1) == 1) wake_all(users_, sleeping_caller_);
        }
    }

    std::vector<std::thread> workers_;
    Ranges slot_;
    std::atomic<bool> busy_{false};   // a caller owns the slot
    std::atomic<bool> open_{false};   // workers may take ranges of it
    std::atomic<unsigned> helpers_{0};
    std::atomic<unsigned> users_{0};
    std::atomic<unsigned> generation_{0};
    std::atomic<unsigned> sleeping_workers_{0};
    std::atomic<unsigned> sleeping_caller_{0};
    std::atomic<bool> stopping_{false};
};

Pool& pool() {
    static Pool p(worker_count());
    return p;
}

}  // namespace

BackgroundLoop::BackgroundLoop(std::size_t n, std::size_t grain, const RangeBody& body)
    : n_(n), chunk_(1), body_(&body) {
    const unsigned threads = loop_threads();
    if (n == 0 || threads == 1 || in_body) return;
    chunk_ = chunk_for(n, grain, threads);
    if (n <= chunk_) return;  // one range: done in wait()
    started_ = pool().start(body, n, chunk_, threads - 1);
}

void BackgroundLoop::wait() {
    if (waited_) return;
    waited_ = true;
    if (started_) {
        pool().finish();
    } else if (n_ > 0) {
        const bool was = in_body;
        in_body = true;
        try {
            (*body_)(0, n_);
        } catch (...) {
            in_body = was;
            throw;
        }
        in_body = was;
    }
}

BackgroundLoop::~BackgroundLoop() {
    try {
        wait();
    } catch (...) {
        // The caller is already leaving on an exception of its own.
    }
}

void parallel_for(std::size_t n, std::size_t grain, const RangeBody& body) {
    BackgroundLoop loop(n, grain, body);
    loop.wait();
}

void pipeline(std::size_t count, std::size_t items, std::size_t grain, const MakeRange& make, const UseStep& use,
              const std::function<void()>& meanwhile) {
    std::size_t step = 0;
    const RangeBody make_step = [&](std::size_t first, std::size_t last) {
        make(step, static_cast<int>(step % 2), first, last);
    };
    {
        BackgroundLoop first(count == 0 ? 0 : items, grain, make_step);
        if (meanwhile) meanwhile();
        first.wait();
    }
    for (std::size_t used = 0; used < count; ++used) {
        // The next step is made (by the workers) while this one is used.
        step = used + 1;
        std::optional<BackgroundLoop> next;
        if (step < count) next.emplace(items, grain, make_step);
        try {
            use(used, static_cast<int>(used % 2));
        } catch (...) {
            next.reset();  // its buffer is not in use: let it finish, then leave
            throw;
        }
        if (next) next->wait();
    }
}

ThreadLimit::ThreadLimit(unsigned threads) : previous_(thread_limit.exchange(std::max(1u, threads))) {}

ThreadLimit::~ThreadLimit() { thread_limit.store(previous_); }

}  // namespace radar

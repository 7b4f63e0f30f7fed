#include "parallel/parallel.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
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

// Workers started once and kept for the life of the program; each call hands
// out ranges of one loop at a time.
class Pool {
public:
    explicit Pool(unsigned threads) {
        for (unsigned n = 1; n < threads; ++n) workers_.push_back(start_thread([this] { work(); }));
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    void run(std::size_t n, std::size_t chunk, const std::function<void(std::size_t, std::size_t)>& body) {
        std::unique_lock call(call_mutex_);  // one loop at a time
        {
            std::lock_guard lock(mutex_);
            body_ = &body;
            n_ = n;
            chunk_ = chunk;
            next_ = 0;
            busy_ = 0;
            error_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        take_ranges();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return next_ >= n_ && busy_ == 0; });
        body_ = nullptr;
        if (error_) std::rethrow_exception(error_);
    }

private:
    // Takes ranges until none is left.
    void take_ranges() {
        for (;;) {
            std::size_t first = 0, last = 0;
            const std::function<void(std::size_t, std::size_t)>* body = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (body_ == nullptr || next_ >= n_) return;
                first = next_;
                last = std::min(n_, first + chunk_);
                next_ = last;
                ++busy_;
                body = body_;
            }
            std::exception_ptr error;
            try {
                (*body)(first, last);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                if (error && !error_) error_ = error;
                --busy_;
                if (next_ >= n_ && busy_ == 0) done_.notify_all();
            }
        }
    }

    void work() {
        std::size_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) return;
                seen = generation_;
            }
            take_ranges();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex call_mutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stopping_ = false;
    std::size_t generation_ = 0;
    const std::function<void(std::size_t, std::size_t)>* body_ = nullptr;
    std::size_t n_ = 0, chunk_ = 1, next_ = 0;
    unsigned busy_ = 0;
    std::exception_ptr error_;
};

}  // namespace

void parallel_for(std::size_t n, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    grain = std::max<std::size_t>(grain, 1);
    const unsigned threads = worker_count();
    if (threads == 1 || n <= grain) {
        body(0, n);
        return;
    }
    // A few ranges per thread, so that uneven ranges even out.
    const std::size_t chunk = std::max(grain, (n + threads * 4 - 1) / (threads * 4));
    static Pool pool(threads);
    pool.run(n, chunk, body);
}

void pipeline(std::size_t count, const std::function<void(std::size_t step, int buffer)>& make,
              const std::function<void(std::size_t step, int buffer)>& use) {
    if (count == 0) return;
    if (worker_count() == 1) {
        for (std::size_t step = 0; step < count; ++step) {
            make(step, 0);
            use(step, 0);
        }
        return;
    }
    // One maker thread for the whole pipeline; a step is handed over under
    // the lock, made outside it.
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t made = 0;     // steps made so far
    std::size_t released = 0;  // steps whose buffer may be made again (used)
    bool stop = false;
    std::exception_ptr error;
    std::thread maker = start_thread([&] {
        for (std::size_t step = 0; step < count; ++step) {
            {
                std::unique_lock lock(mutex);
                // Two buffers: step n may be made once step n-2 was used.
                changed.wait(lock, [&] { return stop || step < released + 2; });
                if (stop) return;
            }
            try {
                make(step, static_cast<int>(step % 2));
            } catch (...) {
                std::lock_guard lock(mutex);
                error = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            made = step + 1;
            changed.notify_all();
        }
    });
    const auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        maker.join();
    };
    try {
        for (std::size_t step = 0; step < count; ++step) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return made > step || error != nullptr; });
                // Steps made before a failure are used, as on one thread.
                if (made <= step) break;
            }
            use(step, static_cast<int>(step % 2));
            std::lock_guard lock(mutex);
            released = step + 1;
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (error) std::rethrow_exception(error);
}

}  // namespace radar

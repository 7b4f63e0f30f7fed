#include "batch/worker_pool.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "batch/child_process.h"

namespace radar::batch {

namespace {

std::string clock_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

}  // namespace

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string progress_text(int done, int failed, int total, double elapsed) {
    std::string s = "batchcast: " + std::to_string(done) + "/" + std::to_string(total) + " done, " +
                    std::to_string(failed) + " failed, " + clock_text(elapsed) + " elapsed";
    if (done > 0 && done < total) {
        s += ", about " + clock_text(elapsed / done * (total - done)) + " left";
    }
    return s;
}

PoolReport run_pool(const std::vector<ArchiveJob>& jobs, const BatchOptions& options, int workers,
                    std::ostream& summary, std::ostream& err, bool progress) {
    PoolReport report;
    report.results.resize(jobs.size());
    const int total = static_cast<int>(jobs.size());
    if (workers < 1) workers = 1;
    if (workers > total) workers = total;

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    int done = 0, failed = 0, running = workers;
    const auto t0 = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    auto show_progress = [&] {
        if (progress) err << '\r' << progress_text(done, failed, total, elapsed()) << "\033[K" << std::flush;
    };

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (;;) {
                if (stop_requested()) break;
                const std::size_t i = next.fetch_add(1);
                if (i >= jobs.size()) break;
                ArchiveResult r;
                try {
                    r = convert_archive(jobs[i], options);
                } catch (const std::exception& e) {
                    // Out of memory and the like: this archive fails, the others go on.
                    r.name = jobs[i].name;
                    r.status = Status::failed;
                    r.log = log_path(options.logs_dir, jobs[i].name);
                    r.problems.push_back(e.what());
                }
                std::lock_guard<std::mutex> lock(mutex);
                if (progress) err << "\r\033[K";
                for (const std::string& p : r.problems) err << "batchcast: " << jobs[i].path.string() << ": " << p << '\n';
                summary << summary_line(r) << '\n' << std::flush;
                ++done;
                if (r.status == Status::failed) ++failed;
                report.results[i] = std::move(r);
                show_progress();
                changed.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            changed.notify_all();
        });
    }
    {
        // The elapsed time moves on between archives too.
        std::unique_lock<std::mutex> lock(mutex);
        show_progress();
        while (running > 0) {
            changed.wait_for(lock, std::chrono::seconds(1));
            show_progress();
        }
        if (progress) err << '\n' << std::flush;
    }
    for (std::thread& t : threads) t.join();

    // Archives never started get an outcome too.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (report.results[i].name.empty()) {
            report.results[i].name = jobs[i].name;
            report.results[i].status = Status::interrupted;
            report.results[i].log = log_path(options.logs_dir, jobs[i].name);
            summary << summary_line(report.results[i]) << '\n';
        }
    }
    report.interrupted = stop_requested();
    return report;
}

}  // namespace radar::batch

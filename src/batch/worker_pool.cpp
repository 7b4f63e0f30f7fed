/*
 * Runs a list of jobs on a fixed set of threads and reports on them as they go. Workers draw
 * indices from one atomic counter and convert outside the lock; the messages, summary line, counts
 * and result slot that follow are handled under one mutex, so the output of two archives never
 * mixes. The calling thread redraws the progress on a timer until the last worker has signed off,
 * joins the threads, then alone writes the outcomes of jobs never started.
 */
#include "batch/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "batch/stop.h"
#include "files/errors.h"
#include "parallel/parallel.h"

namespace radar::batch {

namespace {

// Rounds to the nearest second first, so 59.5 gives 0:01:00; hours are not wrapped into days.
std::string clock_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

}  // namespace

std::string progress_text(int done, int failed, int total, double elapsed) {
    std::string s = "batchcast: " + std::to_string(done) + "/" + std::to_string(total) + " done, " +
                    std::to_string(failed) + " failed, " + clock_text(elapsed) + " elapsed";
    // Wall time per finished archive already reflects the number of workers: 10 of 40 after 60 s
    // leaves 30 at 6 s, 0:03:00. With none done there is nothing to divide by.
    if (done > 0 && done < total) {
        s += ", about " + clock_text(elapsed / done * (total - done)) + " left";
    }
    return s;
}

PoolReport run_pool(const std::vector<ArchiveJob>& jobs, int workers, const ConvertArchive& convert,
                    std::ostream& summary, std::ostream& err, const Progress& progress) {
    PoolReport report;
    report.results.resize(jobs.size());
    std::vector<char> finished(jobs.size(), 0);
    const int total = static_cast<int>(jobs.size());
    if (workers < 1) workers = 1;
    // An empty list gives 0 workers: no thread starts and the wait below ends at once.
    if (workers > total) workers = total;

    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    // Counts every worker before the first starts, so the wait below cannot see 0 too early.
    int done = 0, failed = 0, running = workers;
    const auto t0 = std::chrono::steady_clock::now();
    const auto now = [&] {
        return progress.clock ? progress.clock()
                              : std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    double last_line = 0.0;
    // Under the lock: the counter redrawn, or a line when one is due.
    const auto show = [&](bool at_end) {
        const double t = now();
        if (progress.style == ProgressStyle::counter) {
            err << '\r' << progress_text(done, failed, total, t) << "\033[K" << (at_end ? "\n" : "") << std::flush;
        } else if (progress.style == ProgressStyle::lines && (at_end || (t - last_line >= progress.every && done < total))) {
            err << progress_text(done, failed, total, t) << '\n' << std::flush;
            last_line = t;
        }
    };

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.push_back(start_thread([&, w] {
            for (;;) {
                // Checked before an index is drawn, so a drawn job is always converted and the
                // unstarted ones form the tail of the list.
                if (stop_requested()) break;
                const std::size_t i = next.fetch_add(1);
                if (i >= jobs.size()) break;
                ArchiveResult r;
                try {
                    r = convert(jobs[i], w);
                } catch (const std::exception&) {
                    // Out of memory and the like: this archive fails, the others go on.
                    r.name = jobs[i].name;
                    r.status = Status::failed;
                    r.problems.push_back(failure_text());
                }
                std::lock_guard<std::mutex> lock(mutex);
                // Wipes the counter so that messages start on an empty line; show() redraws it
                // afterwards.
                if (progress.style == ProgressStyle::counter) err << "\r\033[K";
                for (const std::string& p : r.problems) err << "batchcast: " << jobs[i].path.string() << ": " << p << '\n';
                for (const std::string& n : r.notes) err << "batchcast: " << jobs[i].path.string() << ": " << n << '\n';
                summary << summary_line(r) << '\n' << std::flush;
                ++done;
                if (r.status == Status::failed) ++failed;
                report.results[i] = std::move(r);
                finished[i] = 1;
                show(false);
                changed.notify_all();
            }
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            changed.notify_all();
        }));
    }
    {
        // The elapsed time moves on between archives too.
        std::unique_lock<std::mutex> lock(mutex);
        if (progress.style == ProgressStyle::counter) show(false);
        const auto tick = std::chrono::duration<double>(progress.tick);
        while (running > 0) {
            // Only a timeout redraws here, since a worker that finishes an archive has already
            // done so.
            if (changed.wait_for(lock, tick) == std::cv_status::timeout) show(false);
        }
    }
    // After the join, the shared state is read without the lock.
    for (std::thread& t : threads) t.join();

    // Archives never started get an outcome too.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (!finished[i]) {
            report.results[i].name = jobs[i].name;
            report.results[i].status = Status::interrupted;
            summary << summary_line(report.results[i]) << '\n';
        }
    }
    summary << std::flush;
    report.interrupted = stop_requested();
    show(true);
    return report;
}

}  // namespace radar::batch

/*
 * Converts archives as they arrive in a directory, until a stop is requested or a set number has
 * been handled. Each round of watch_directory scans the directory and hands the archives that are
 * ready to the worker pool; a round that finds none waits in Events before the next scan. The
 * scans decide and the events only hasten them, so the loop also works without inotify. Maps of
 * file identities carry from round to round what was handled and what was last seen, while the
 * workers add to the finished results under a mutex.
 */
#include "batch/watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "batch/season_page.h"
#include "batch/stop.h"
#include "batch/worker_pool.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "parallel/parallel.h"

namespace radar::batch {

namespace fs = std::filesystem;

namespace {

// Bounds one scan: each directory entry counts towards it, archive or not.
constexpr std::size_t kMostEntries = 100000;

// What an archive file is at one look: replaced or still growing, it differs.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    // ctime shows a change that leaves size and mtime alike, such as a copy that restores the old
    // times. It also moves on a mere chmod, after which a handled archive counts as a new one.
    std::int64_t mtime = 0, ctime = 0;  // nanoseconds
    bool operator==(const Identity&) const = default;
};

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Identity identity_of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

bool is_archive_file_name(const std::string& f) {
    if (f.empty() || f[0] == '.') return false;
    return std::any_of(archive_endings().begin(), archive_endings().end(), [&](const std::string& e) {
        return f.size() > e.size() && f.compare(f.size() - e.size(), e.size(), e) == 0;
    });
}

// inotify on the directories: which names were renamed in or closed after
// writing.  Without inotify (a limit reached), the scans alone.
class Events {
public:
    // IN_NONBLOCK lets read_into read until the queue is empty. IN_CREATE and IN_DELETE only wake
    // the loop; they do not mark a name as complete.
    explicit Events(const std::vector<fs::path>& dirs) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const fs::path& d : dirs) {
            if (fd_ >= 0) ::inotify_add_watch(fd_, d.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE);
        }
    }
    ~Events() {
        if (fd_ >= 0) ::close(fd_);
    }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    bool available() const { return fd_ >= 0; }

    // Waits up to `seconds` for an event (or a stop); the names completed.
    std::set<std::string> wait(double seconds) {
        std::set<std::string> done;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stop_requested()) {
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            if (fd_ < 0) {
                sleep_unless_stopped(std::min(left, 0.25));
                continue;
            }
            struct pollfd p {fd_, POLLIN, 0};
            // Short polls, so that a stop delivered to another thread is seen soon. The added
            // millisecond keeps a tiny rest from becoming a zero timeout and a busy loop: 0.0004 s
            // gives 0 + 1 = 1 ms.
            const int ms = static_cast<int>(std::min(left, 0.25) * 1000) + 1;
            if (::poll(&p, 1, ms) > 0 && read_into(done)) break;
        }
        return done;
    }

private:
    // True when any event came (a scan is due).
    bool read_into(std::set<std::string>& done) {
        alignas(struct inotify_event) char buf[16384];
        bool any = false;
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            any = true;
            // Events vary in length: a header, then len bytes of name padded with NULs, so a
            // 16-byte header with a len of 16 moves `at` by 32. The string ends at the first NUL.
            // A queue overflow carries no name but still makes the result true, so a scan follows.
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
                if (e->len > 0 && (e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE))) done.insert(std::string(e->name));
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            }
        }
        return any;
    }

    int fd_;
};

// Whether the log directory records an outcome of `name` that is newer than
// the archive as it is now: converted before a restart.
bool done_before(const BatchOptions& o, const std::string& name, const Identity& now) {
    const ArchiveResult r = recorded_result(o.logs_dir, name);
    // A recorded failure counts as done, so a restart does not try it again until the archive
    // changes; interrupted and missing ones are converted.
    if (r.status != Status::ok && r.status != Status::skipped && r.status != Status::failed) return false;
    struct stat st {};
    if (::stat(result_path(o.logs_dir, name).c_str(), &st) != 0) return false;
    // Compared with ctime, not mtime: an archive moved in keeps its old mtime, while the rename
    // usually renews its ctime. One recorded at 9:00 and replaced at 10:00 by a file made
    // yesterday is thus converted again.
    return nanoseconds(st.st_mtim) >= now.ctime;
}

void write_idle(const fs::path& file, long handled) {
    if (file.empty()) return;
    try {
        write_file_atomically(file, "handled " + std::to_string(handled) + "\n");
    } catch (const FileError&) {
        // A test's seam: a test that cannot read it fails on its own.
    }
}

}  // namespace

int watch_directory(const WatchSettings& settings, const BatchOptions& options, std::ostream& summary,
                    std::ostream& err) {
    const fs::path analyses = options.analyses_dir.empty() ? settings.dir : options.analyses_dir;
    std::vector<fs::path> dirs = {settings.dir};
    // Watched as well, so that an analysis arriving after its archive wakes the loop.
    if (analyses != settings.dir) dirs.push_back(analyses);
    Events events(dirs);
    if (!events.available()) {
        err << "batchcast: " << settings.dir.string() << ": no inotify (" << std::strerror(errno)
            << "): looking every " << settings.rescan_seconds << " s\n";
    }
    const PageSettings page{settings.refresh_seconds};

    std::map<std::string, Identity> handled;   // converted in this session (or before), as it was then
    std::map<std::string, Identity> last_seen;  // at the scan before
    std::set<std::string> completed;            // renamed in or closed: complete at once
    std::vector<std::string> order;             // complete, in the order they became so
    std::vector<ArchiveResult> finished;
    std::mutex finished_mutex;
    long count = 0;
    bool any_failed = false;

    const int used = std::max(1, settings.workers);
    const std::vector<BatchOptions> per_worker = worker_options(options, used);

    // Written before the first scan, with no results yet, so that the page need not wait for a
    // conversion.
    update_season_page(options, {}, page);
    while (!stop_requested()) {
        // The scan: which archives are complete and have their analysis.
        std::map<std::string, Identity> seen;
        std::vector<ArchiveJob> ready;
        std::error_code ec;
        fs::directory_iterator it(settings.dir, ec), end;
        if (ec) throw InputError(settings.dir.string(), "cannot list the directory: " + ec.message());
        for (std::size_t n = 0; it != end && n < kMostEntries; it.increment(ec), ++n) {
            if (ec) break;
            const std::string f = it->path().filename().string();
            if (!is_archive_file_name(f)) continue;
            struct stat st {};
            if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            const ArchiveJob job = job_for_archive(it->path());
            const Identity now = identity_of(st);
            seen[f] = now;
            if (auto h = handled.find(f); h != handled.end() && h->second == now) continue;
            // The log directory is asked only about names not yet in `handled`. A name that is
            // there with another identity is a changed archive and goes on towards a new
            // conversion.
            if (handled.find(f) == handled.end() && job.fault.empty() && done_before(options, job.name, now)) {
                handled[f] = now;
                continue;
            }
            // Without an event, an archive must look the same in two successive scans: with sizes
            // 10, 12, 12 it is taken at the third. One already present at the start waits for the
            // second scan.
            const bool stable = last_seen.count(f) && last_seen[f] == now;
            if (!completed.count(f) && !stable) continue;
            if (job.fault.empty()) {
                try {
                    // An archive still without its analysis is not marked as handled, so later
                    // scans look at it again. A job with a fault skips this wait, and its
                    // conversion follows.
                    if (!fs::is_regular_file(awaited_analysis(job, options))) continue;  // not yet
                } catch (const FileError&) {
                    // The conversion says what is wrong with it.
                }
            }
            if (std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
            ready.push_back(job);
        }
        last_seen = seen;
        // Forgets names this scan did not see, such as deleted archives or files of a separate
        // analysis directory, whose events land in the same set.
        for (auto c = completed.begin(); c != completed.end();) c = seen.count(*c) ? std::next(c) : completed.erase(c);

        if (!ready.empty()) {
            // In the order they became complete.
            std::stable_sort(ready.begin(), ready.end(), [&](const ArchiveJob& a, const ArchiveJob& b) {
                const auto pa = std::find(order.begin(), order.end(), a.path.filename().string());
                const auto pb = std::find(order.begin(), order.end(), b.path.filename().string());
                return pa < pb;
            });
            for (const ArchiveJob& j : ready) {
                const std::string f = j.path.filename().string();
                // Marked before the conversion, with the identity from the scan: an archive
                // replaced meanwhile differs at the next scan and is converted again. One that
                // fails stays marked and is not retried unchanged.
                handled[f] = seen[f];
                completed.erase(f);
                order.erase(std::remove(order.begin(), order.end(), f), order.end());
            }
            const PoolReport report = run_pool(
                ready, used,
                [&](const ArchiveJob& j, int w) {
                    ArchiveResult r = convert_archive(j, per_worker[static_cast<std::size_t>(w)]);
                    std::vector<ArchiveResult> known;
                    {
                        const std::lock_guard<std::mutex> lock(finished_mutex);
                        // An archive converted again replaces its earlier result, so the page gets
                        // one per name. The copy is taken under the lock and the page written
                        // outside it, so that other workers need not wait for that.
                        std::erase_if(finished, [&](const ArchiveResult& f) { return f.name == r.name; });
                        finished.push_back(r);
                        known = finished;
                    }
                    for (const std::string& f : update_season_page(options, known, page)) {
                        // A note, not a problem: a page that could not be written leaves the
                        // archive's status alone.
                        r.notes.push_back("season page: " + f);
                    }
                    return r;
                },
                summary, err, Progress{});
            for (const ArchiveResult& r : report.results) {
                if (r.status == Status::failed) any_failed = true;
            }
            count += static_cast<long>(ready.size());
            // Events that came during the conversions stay in inotify's queue and are read at the
            // next wait.
            continue;  // more may have come meanwhile
        }
        write_idle(settings.idle_file, count);
        // Checked only once a scan finds nothing ready, so the limit may be passed: with
        // exit_after 2 and three archives ready at once, all three are handled before the loop
        // ends.
        if (settings.exit_after > 0 && count >= settings.exit_after) break;
        for (const std::string& name : events.wait(settings.rescan_seconds)) completed.insert(name);
    }
    // Only a failed status from this session gives 1; interrupted archives and failures recorded
    // before a restart do not.
    return any_failed ? 1 : 0;
}

}  // namespace radar::batch

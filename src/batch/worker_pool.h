#pragma once
// Many archives converted on this machine by N workers, each archive in its
// own scratch directory; progress on standard error and one summary line
// per archive as it finishes.
#include <functional>
#include <ostream>
#include <vector>

#include "batch/archive_run.h"

namespace radar::batch {

// "batchcast: 12/40 done, 1 failed, 0:01:05 elapsed, about 0:02:30 left".
std::string progress_text(int done, int failed, int total, double elapsed);

enum class ProgressStyle {
    none,
    counter,  // one line kept up to date in place (a terminal)
    lines,    // a plain line every `every` seconds and one at the end (a log, a batch job)
};

struct Progress {
    ProgressStyle style = ProgressStyle::none;
    std::function<double()> clock;  // seconds since the start; empty: the steady clock
    double every = 30.0;            // lines: at least this long between two lines
    double tick = 1.0;              // how often the time is looked at between archives
};

struct PoolReport {
    std::vector<ArchiveResult> results;  // in the order of `jobs`
    bool interrupted = false;
};

// Converts one archive on worker `worker` (0 to workers - 1).
using ConvertArchive = std::function<ArchiveResult(const ArchiveJob&, int worker)>;

// Converts `jobs` with `workers` workers (threads that take no stop signal:
// the main thread does), each archive by `convert`.  Each
// finished archive's summary line goes to `summary` at once, its problems
// to `err` as "batchcast: PATH: problem", with the progress as `progress`
// says.  No new archive is started once a stop is requested; those never
// started get an `interrupted` line.
PoolReport run_pool(const std::vector<ArchiveJob>& jobs, int workers, const ConvertArchive& convert,
                    std::ostream& summary, std::ostream& err, const Progress& progress);

}  // namespace radar::batch

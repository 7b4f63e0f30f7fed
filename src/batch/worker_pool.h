#pragma once
// Many archives converted on this machine by N workers, each archive in its
// own scratch directory; a progress line on a terminal and one summary line
// per archive as it finishes.
#include <functional>
#include <ostream>
#include <vector>

#include "batch/archive_run.h"

namespace radar::batch {

// The cores this process may run on (its CPU affinity), at least 1.
int available_cores();

// "batchcast: 12/40 done, 1 failed, 0:01:05 elapsed, about 0:02:30 left".
std::string progress_text(int done, int failed, int total, double elapsed);

struct PoolReport {
    std::vector<ArchiveResult> results;  // in the order of `jobs`
    bool interrupted = false;
};

// Converts `jobs` with `workers` workers.  Each finished archive's summary
// line goes to `summary` at once, its problems to `err` as
// "batchcast: NAME.tar: problem"; with `progress`, a progress line is kept
// up to date on `err` (a terminal).  No new archive is started once a stop
// is requested.
PoolReport run_pool(const std::vector<ArchiveJob>& jobs, const BatchOptions& options, int workers,
                    std::ostream& summary, std::ostream& err, bool progress);

}  // namespace radar::batch

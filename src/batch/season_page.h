#pragma once
// The season's page (OUT/index.html) and its vortex table (OUT/vortex.csv),
// made again from what every run left in the output and log directories:
// the outcome each archive recorded (LOGS/NAME.result, with its problems),
// the parts of the vortex table (OUT/.vortex/NAME.csv) and the pictures
// (OUT/pictures/NAME/).  Each file is replaced atomically, so a browser or
// a reader sees the old one or the new one, whole; remaking both from the
// files (not from one process's memory) lets any process do it, a worker on
// any node or the collection step, and the last to run is complete.
#include <string>
#include <vector>

#include "batch/archive_run.h"
#include "batch/summary.h"

namespace radar::batch {

struct PageSettings {
    int refresh_seconds = 0;  // > 0: the page reloads itself that often (watch)
};

// Remakes OUT/vortex.csv (when there are parts) and OUT/index.html from the
// recorded outcomes; `known` (this run's outcomes, refused archives among
// them, with their problems) stand for their archives, in their order,
// before the others recorded there.  Never throws for the files: returns
// the faults found (a part left out, a page that could not be written),
// one line each, as "FILE: what is wrong".  Calls from several threads take
// turns.
std::vector<std::string> update_season_page(const BatchOptions& options, const std::vector<ArchiveResult>& known,
                                            const PageSettings& settings = {});

}  // namespace radar::batch

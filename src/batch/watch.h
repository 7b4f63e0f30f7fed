#pragma once
// batchcast watch: the archives of a directory converted as they arrive, the
// season's page remade after each, until a stop signal.
//
// Every regular file of the directory named as an archive (NAME.tar,
// NAME.tar.gz, .tgz, .tar.bz2, .tar.xz; hidden names left out) is one.  It
// is taken once it is complete: renamed or written into the directory and
// closed (inotify says so), or, for a change inotify did not report (a
// shared file system), the same size, time and inode at two scans in a row;
// and once its analysis BASE_xy_rel.w.gz is there.  A writer therefore
// copies under a name that is not an archive name (.NAME.tar.part) and
// renames it in.  Archives are converted in the order they became complete,
// each once: again only when it is replaced.  A restart takes an archive as
// done when the log directory records an outcome (ok, skipped or failed) of
// it written after the archive last changed.
#include <filesystem>
#include <ostream>
#include <string>

#include "batch/archive_run.h"

namespace radar::batch {

struct WatchSettings {
    std::filesystem::path dir;       // where the archives appear
    double rescan_seconds = 10.0;    // the scan that catches what inotify missed
    int workers = 1;
    int refresh_seconds = 30;        // the page reloads itself that often
    // Test seams: a file written (atomically, "handled N") each time the
    // watch has nothing to do; and how many archives handled end it (0:
    // never).
    std::filesystem::path idle_file;
    long exit_after = 0;
};

// Watches until a stop request (then the conversions under way are
// stopped, as run stops them) or the seam's count; the exit status (0, or
// 1 when an archive failed).
int watch_directory(const WatchSettings& settings, const BatchOptions& options, std::ostream& summary,
                    std::ostream& err);

}  // namespace radar::batch

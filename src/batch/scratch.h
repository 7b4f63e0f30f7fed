#pragma once
// The scratch directories of a run.  Each run (one batchcast process) works
// in SCRATCH/batchcast-run-PID-START@HOST/, the directory named after the
// process that owns it (its process id and start time, on its host), and
// converts each archive in a private directory NAME-XXXXXX inside it.  A run
// removes its directory however it ends, short of being killed; what a
// killed run leaves is known for dead by its name, so that a later run
// clears it without ever touching the directory of a run still going (on
// this host or, with a scratch directory shared by many, on another).
#include <filesystem>
#include <string>
#include <vector>

namespace radar::batch {

class RunScratch {
public:
    // Makes this run's directory in `scratch_dir`; throws ProductError
    // naming `scratch_dir` when it cannot.
    explicit RunScratch(const std::filesystem::path& scratch_dir);
    ~RunScratch();  // removes it with everything in it
    RunScratch(const RunScratch&) = delete;
    RunScratch& operator=(const RunScratch&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The name of this process's run directory: "batchcast-run-PID-START@HOST".
std::string run_directory_name();

// Whether `name` is the run directory of a run of this host that is no longer
// running (its process gone, or its id now another process's).
bool left_by_dead_run(const std::string& name);

// Removes what dead runs of this host left in `scratch_dir`; returns the
// directories removed.
std::vector<std::filesystem::path> clear_dead_scratch(const std::filesystem::path& scratch_dir);

// A private directory for one archive, NAME-XXXXXX in `run_dir`, removed
// however the conversion ends.
class ArchiveScratch {
public:
    ArchiveScratch(const std::filesystem::path& run_dir, const std::string& name);
    ~ArchiveScratch();
    ArchiveScratch(const ArchiveScratch&) = delete;
    ArchiveScratch& operator=(const ArchiveScratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace radar::batch

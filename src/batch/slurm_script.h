#pragma once
// The script for a season on a Slurm cluster: a small submitter that puts the
// lines of a list into job arrays (one task per archive, each running
// `batchcast one`, as many arrays as the cluster's MaxArraySize asks for)
// and then a collection job that waits for every task and writes the
// summary.  Also what the cluster allows (MaxArraySize) and the --array=
// form of a set of task indices.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace radar::batch {

struct SlurmSettings {
    std::filesystem::path batchcast;     // the program the tasks run
    std::filesystem::path list;          // archive names, one a line
    int tasks = 0;                       // lines of the list
    int max_running = 0;                 // at most this many tasks at a time; 0: no limit
    int max_array_size = 1001;           // the cluster's MaxArraySize: every index stays below it
    int cpus_per_task = 1;               // each task's CPUs, and its converters' threads
    std::filesystem::path out_dir, analyses_dir, logs_dir, scratch_dir, bin_dir, summary;
    std::filesystem::path setup;         // shell lines every job sources first; empty: none
    double wait_seconds = 0.0;
    bool resume = false;
    bool pictures = false, vortex = false;
    int gzip_level = 6;
    std::string partition, account, qos, constraint, time_limit, memory, job_name = "batchcast";
    std::string collect_time = "00:10:00", collect_memory;
};

// The script text.  Every path is written into shell code, so each must be
// absolute and made only of characters the shell takes literally (as
// jobwright requires of its directory); every Slurm setting must be made of
// plain words (letters, digits, '.', '_', '+', '-') joined by the marks its
// option uses.  Throws InputError("option", fault) otherwise.
std::string slurm_script_text(const SlurmSettings& s);

// Indices in the form --array= takes: ascending, each run of consecutive
// indices as FIRST-LAST ("3,7-9,12-13").  `indices` may be unsorted and hold
// repeats; none gives "".
std::string array_form(std::vector<int> indices);

// MaxArraySize from the text `scontrol show config` prints; nothing when the
// text has no such line or its value is not a number.
std::optional<int> max_array_size_in(const std::string& config_text);

// Whether Slurm's commands have a configuration to read here (SLURM_CONF set,
// or /etc/slurm/slurm.conf present).  Without one they would look the
// controller up in DNS.
bool slurm_configured();

// The cluster's MaxArraySize, read with `scontrol show config` (at most 30 s).
// Throws InputError("scontrol show config", fault) when it cannot be read.
int cluster_max_array_size();

}  // namespace radar::batch

#pragma once
// The sbatch script for a season on a Slurm cluster: one array task per
// archive of a list, each running `batchcast one`, and a final collection
// step that writes the summary once every task has ended.
#include <filesystem>
#include <string>

namespace radar::batch {

struct SlurmSettings {
    std::filesystem::path batchcast;     // the program the tasks run
    std::filesystem::path list;          // archive names, one a line
    int tasks = 0;                       // lines of the list
    int max_running = 0;                 // %M; 0: no limit
    std::filesystem::path out_dir, analyses_dir, logs_dir, scratch_dir, bin_dir, summary;
    double wait_seconds = 0.0;
    bool resume = false;
    int gzip_level = 6;
    std::string partition, time_limit, memory, job_name = "batchcast";
};

// The script text.  Every path is written into shell code, so each must be
// absolute and made only of characters the shell takes literally (as
// jobwright requires of its directory); the Slurm settings must be plain
// words.  Throws InputError("option", fault) otherwise.
std::string slurm_script_text(const SlurmSettings& s);

}  // namespace radar::batch

#pragma once
// batchcast's command line: the subcommands one, run, slurm and collect, their
// options, and the exit status.
#include <ostream>
#include <string>
#include <vector>

namespace radar::batch {

std::string batchcast_usage();  // one line
std::string batchcast_help();

// Runs batchcast with `args` (after the program name).  Returns the exit
// status: 0 every archive converted (or skipped as complete), 1 an archive
// failed or the input could not be used, 2 a usage error (one line on
// `err`), 128 + the signal when stopped by SIGINT, SIGTERM or SIGHUP (the
// program then ends by that signal: end_by_stop_signal).
int run_batchcast(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace radar::batch

#pragma once
// The converters run as child processes: started with an argument vector
// (never through a shell) in a given working directory, standard input from
// /dev/null, standard output and error into a log.  Each child leads its own
// process group (a terminal's Ctrl-C reaches batchcast, which stops it) and
// is ended by the kernel when batchcast dies, even by SIGKILL, so that no
// converter outlives the run.  A stop request (see stop.h) reaches them.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace radar::batch {

struct ChildExit {
    bool started = false;  // false: the program could not be started (see `error`)
    int status = -1;       // exit status when it exited
    int signal = 0;        // the signal that ended it, or 0
    std::string error;

    bool succeeded() const { return started && signal == 0 && status == 0; }
    // "exit status 1", "ended by signal 15 (Terminated)", "cannot start: ...".
    std::string describe() const;
};

// Runs `argv` (argv[0] is the program's path) in `workdir` with its standard
// output and error appended to the open descriptor `log_fd`, and the
// environment with `env` set (NAME, VALUE; replacing what is there); waits
// for it.  A child that outlasts a stop request by `kill_after` seconds gets
// SIGKILL.
ChildExit run_child(const std::vector<std::string>& argv, const std::filesystem::path& workdir, int log_fd,
                    const std::vector<std::pair<std::string, std::string>>& env = {}, double kill_after = 5.0);

}  // namespace radar::batch

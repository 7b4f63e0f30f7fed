#pragma once
// The converters run as child processes: started with an argument vector
// (never through a shell) in a given working directory, standard input from
// /dev/null, standard output and error into a log.  A stop request (SIGINT,
// SIGTERM) ends the children that are running and is seen by the callers.
#include <filesystem>
#include <string>
#include <vector>

namespace radar::batch {

struct ChildExit {
    bool started = false;  // false: the program could not be started (see `error`)
    int status = -1;       // exit status when it exited
    int signal = 0;        // the signal that ended it, or 0
    std::string error;

    bool succeeded() const { return started && signal == 0 && status == 0; }
    // "exit status 1", "ended by signal 15", "cannot start: ...".
    std::string describe() const;
};

// Runs `argv` (argv[0] is the program's path) in `workdir` with its standard
// output and error appended to the open descriptor `log_fd`; waits for it.
ChildExit run_child(const std::vector<std::string>& argv, const std::filesystem::path& workdir, int log_fd);

// Installs handlers for SIGINT and SIGTERM that request a stop: every running
// child gets SIGTERM, and stop_requested() turns true.
void install_stop_handlers();
bool stop_requested();
// The signal that requested the stop (0 when none).
int stop_signal();

// Sleeps up to `seconds`, waking early when a stop is requested.
void sleep_unless_stopped(double seconds);

}  // namespace radar::batch

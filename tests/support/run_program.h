#pragma once
// Running a built program as a user does: in a working directory, standard
// input from /dev/null, standard output and error captured (or standard
// output sent where a test says).
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/nc_read_back.h"
#include "support/workdir.h"

namespace radar::testing {

struct ProgramRun {
    int status;  // the exit status; -1 when the program ended by a signal
    std::string out, err;
};

// Runs `program args` (args as shell words) with `dir` as its working
// directory.  `stdout_to` sends standard output to that file instead of
// capturing it.
inline ProgramRun run_program(const std::string& program, const std::string& args, const TempDir& dir,
                              const std::string& stdout_to = "") {
    TempDir capture;
    const std::string out = stdout_to.empty() ? quoted(capture / "out") : quoted(std::filesystem::path(stdout_to));
    const std::string command = "cd " + quoted(dir.path()) + " && " + quoted(std::filesystem::path(program)) + " " + args + " >" + out +
                                " 2>" + quoted(capture / "err") + " </dev/null";
    const int raw = std::system(command.c_str());
    ProgramRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = stdout_to.empty() ? capture.read("out") : "";
    r.err = capture.read("err");
    return r;
}

}  // namespace radar::testing

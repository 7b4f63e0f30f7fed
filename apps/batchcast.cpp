// batchcast: job archives converted in scratch directories, one (one), many
// on this machine (run), or as Slurm array tasks (slurm, collect).
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "batch/batchcast_cli.h"
#include "batch/stop.h"

int main(int argc, char** argv) {
    const int status = radar::guarded_main("batchcast", [&]() -> int {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return radar::batch::run_batchcast(args, std::cout, std::cerr);
    });
    // Stopped by a signal: cleaned up, and now ended by it.
    radar::batch::end_by_stop_signal();
    return status;
}

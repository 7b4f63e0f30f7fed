// jobwright DIR: writes tarscript in the current directory.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "scripts/jobwright.h"

namespace {

int jobwright_main(const std::vector<std::string>& args) {
    // An empty working directory names the files by their bare names,
    // relative to the current directory, in messages too.
    return radar::scripts::run_jobwright(std::filesystem::path(), args, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::guarded_main("jobwright", [&] { return jobwright_main(args); });
}

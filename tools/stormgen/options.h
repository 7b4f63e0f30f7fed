#pragma once
// stormgen's command line: the options, their checks, and the run.
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/header.h"
#include "stormgen/storm.h"

#include "cli/cli.h"

namespace radar {

// A command line that cannot be used; the message names the option.
using OptionError = UsageError;

struct StormgenOptions {
    StormSettings settings;
    std::string output;
    std::vector<std::string> sets;  // NAME=VALUE, applied in order after the others
    bool help = false;
    bool version = false;
};

// Reads the arguments (without the program name).  Throws OptionError for an
// unknown option, a missing or malformed value, or a value out of range.
StormgenOptions parse_stormgen_options(const std::vector<std::string>& args);

// The storm's header with the --set assignments applied (throws OptionError).
Header stormgen_header(const StormgenOptions& options);

// The usage text printed by --help.
std::string stormgen_usage();

// The whole program: 0 when the file was written (or help or version shown),
// 2 for a command line that cannot be used, 1 when the file could not be
// written; one line on `err` in both failure cases.
int run_stormgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace radar

// legcast: converts the profile analyses named in `infiles_profile` into the
// profile products named in `outfiles_profile`, in the working directory.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/errors.h"
#include "profile/legcast.h"
#include "run/options.h"

namespace {

// Turns the arguments into options, answers help and version at once, and otherwise enters the
// chosen directory and passes control to run_legcast, whose result becomes the exit status. A
// command line that cannot be parsed is reported here, while a directory that cannot be entered
// leaves as an InputError for guarded_main. The run is given an empty directory name, so the
// change of directory has to come first.
constexpr const char* kUsage = "usage: legcast [-C DIR] [--summary] [OUT]";

constexpr const char* kHelp =
    "Converts profile analyses, made along one radial flight leg, into netCDF\n"
    "profile products: each analysis file named in the list 'infiles_profile'\n"
    "becomes the product named on the same line of 'outfiles_profile'.\n"
    "Characters 20 to 26 of an input name decide its leg: \"inbound\" reads the\n"
    "flight-track file 'aziradin' and cuts grid row 1, anything else reads\n"
    "'aziradout' and cuts row 2.  Echoes each header to 'fort.81' and prints its\n"
    "diagnostics on standard output.  The optional argument only sets the INOUT\n"
    "shown at start-up (2 when it begins with OUT or out).\n"
    "\n"
    "Options:\n"
    "  -C DIR      work in DIR instead of the current directory\n"
    "  --summary   end with a one-line summary on standard error (also given when\n"
    "              standard error is a terminal)\n"
    "  -h, --help  show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 when every analysis in the lists was converted; 1 when an\n"
    "input stopped the run or a product could not be written (each failure is one\n"
    "line on standard error); 2 for a command line that cannot be taken.\n";

int legcast_main(const std::vector<std::string>& args) {
    radar::ConverterOptions options;
    try {
        // The flag is true here and false in volcast: of the two, only this usage line has a
        // positional argument, OUT.
        options = radar::parse_converter_options(args, true);
    } catch (const radar::UsageError& e) {
        std::cerr << radar::usage_error("legcast", e.what(), kUsage) << '\n';
        return radar::kUsageStatus;
    }
    // Help and version return before the directory is touched, so a -C that names a missing
    // directory cannot make them fail.
    switch (options.action) {
        case radar::ConverterOptions::Action::help: std::cout << kUsage << "\n\n" << kHelp; return 0;
        case radar::ConverterOptions::Action::version: std::cout << radar::version_line("legcast") << '\n'; return 0;
        case radar::ConverterOptions::Action::run: break;
    }
    // An empty dir means stay where we are; it must be skipped because chdir("") fails with
    // ENOENT.
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) {
        throw radar::InputError(options.dir.string(), std::string("cannot work in this directory: ") +
                                                           std::strerror(errno));
    }
    // Lets cout buffer by itself, which helps with long diagnostics. From here on, C stdio output
    // to stdout could appear out of order with it.
    std::ios::sync_with_stdio(false);
    const radar::RunSettings settings{options.summary || ::isatty(2) == 1};
    // A missing argument and an empty one look the same to run_legcast.
    return radar::run_legcast("", options.argument.value_or(""), std::cout, std::cerr, settings);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::guarded_main("legcast", [&] { return legcast_main(args); });
}

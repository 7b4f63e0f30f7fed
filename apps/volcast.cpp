// volcast: converts the analyses named in `infiles` into the products named
// in `outfiles`, in the working directory.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/errors.h"
#include "run/options.h"
#include "volume/volcast.h"

namespace {

// Parses the options, settles help, version and usage errors without starting a conversion, then
// changes directory if asked and lets run_volcast do the work. Its return value passes through
// guarded_main to become the exit status, and guarded_main also receives the exceptions not caught
// here.
constexpr const char* kUsage = "usage: volcast [-C DIR] [--summary]";

// Printed after kUsage and a blank line, so the usage is not repeated here. The exit statuses it
// promises have to stay in step with the returns below and with run_volcast.
constexpr const char* kHelp =
    "Converts airborne Doppler radar wind analyses into netCDF products: each analysis\n"
    "file named in the list 'infiles' becomes the volume product named on the same\n"
    "line of 'outfiles', and, for an input name of exactly 18 characters, the two\n"
    "display products ZEPRAMaxdb_IDz.nc and ZEPRAWindComponents_IDz.nc (ID: the\n"
    "first 13 characters of the output name).  Reads 'summary' (the composite check)\n"
    "and 'parameters.txt' (the analysis settings) when present, echoes each header to\n"
    "'fort.81' and prints its diagnostics on standard output.\n"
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

int volcast_main(const std::vector<std::string>& args) {
    radar::ConverterOptions options;
    try {
        options = radar::parse_converter_options(args, false);
    } catch (const radar::UsageError& e) {
        // Caught here and not left to guarded_main, so that the message carries this program's
        // usage line and the status is kUsageStatus.
        std::cerr << radar::usage_error("volcast", e.what(), kUsage) << '\n';
        return radar::kUsageStatus;
    }
    switch (options.action) {
        case radar::ConverterOptions::Action::help: std::cout << kUsage << "\n\n" << kHelp; return 0;
        case radar::ConverterOptions::Action::version: std::cout << radar::version_line("volcast") << '\n'; return 0;
        case radar::ConverterOptions::Action::run: break;
    }
    // Changing the process's directory makes every relative name opened later resolve inside DIR:
    // with -C run, infiles means run/infiles. It is done before run_volcast, which receives an
    // empty directory name.
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) {
        throw radar::InputError(options.dir.string(), std::string("cannot work in this directory: ") +
                                                           std::strerror(errno));
    }
    std::ios::sync_with_stdio(false);
    // Descriptor 2 is standard error. With 2>log it is no terminal, so the summary appears only if
    // --summary was given; redirecting standard output alone does not change this.
    const radar::RunSettings settings{options.summary || ::isatty(2) == 1};
    return radar::run_volcast("", std::cout, std::cerr, settings);
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program name: volcast -C run gives the two strings -C and run.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::guarded_main("volcast", [&] { return volcast_main(args); });
}

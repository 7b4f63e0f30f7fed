// legcast: converts the profile analyses named in `infiles_profile` into the
// profile products named in `outfiles_profile`, in the working directory.
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "profile/legcast.h"
#include "run/options.h"

namespace {

constexpr const char* kUsage = "usage: legcast [-C DIR] [--summary] [--cf [--deflate N]] [OUT]";

constexpr const char* kHelp =
    "Converts profile analyses, made along one radial flight leg, into netCDF\n"
    "profile products: each analysis file named in the list 'infiles_profile'\n"
    "becomes the product named on the same line of 'outfiles_profile'.\n"
    "Characters 20 to 26 of an input name decide its leg: \"inbound\" reads the\n"
    "flight-track file 'aziradin' and cuts grid row 1, anything else reads\n"
    "'aziradout' and cuts row 2.  Echoes each header to 'fort.81' and prints its\n"
    "diagnostics on standard output.  The optional argument only sets the INOUT\n"
    "shown at start-up (2 when it begins with OUT or out).\n";

int legcast_main(const std::vector<std::string>& args) {
    const radar::ConverterCommand command{"legcast", kUsage, kHelp, true};
    return radar::converter_main(command, args, [](const std::string& argument, const radar::RunSettings& settings) {
        return radar::run_legcast("", argument, std::cout, std::cerr, settings);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::guarded_main("legcast", [&] { return legcast_main(args); });
}

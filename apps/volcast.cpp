// volcast: converts the analyses named in `infiles` into the products named
// in `outfiles`, in the working directory.
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "run/options.h"
#include "volume/volcast.h"

namespace {

constexpr const char* kUsage = "usage: volcast [-C DIR] [--summary] [--cf [--deflate N]]";

constexpr const char* kHelp =
    "Converts airborne Doppler radar wind analyses into netCDF products: each analysis\n"
    "file named in the list 'infiles' becomes the volume product named on the same\n"
    "line of 'outfiles', and, for an input name of exactly 18 characters, the two\n"
    "display products ZEPRAMaxdb_IDz.nc and ZEPRAWindComponents_IDz.nc (ID: the\n"
    "first 13 characters of the output name).  Reads 'summary' (the composite check)\n"
    "and 'parameters.txt' (the analysis settings) when present, echoes each header to\n"
    "'fort.81' and prints its diagnostics on standard output.\n";

int volcast_main(const std::vector<std::string>& args) {
    const radar::ConverterCommand command{"volcast", kUsage, kHelp, false};
    return radar::converter_main(command, args, [](const std::string&, const radar::RunSettings& settings) {
        return radar::run_volcast("", std::cout, std::cerr, settings);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::guarded_main("volcast", [&] { return volcast_main(args); });
}

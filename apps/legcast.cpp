// legcast: converts the profile analyses named in `infiles_profile` into the
// profile products named in `outfiles_profile`, in the working directory.
#include "profile/legcast.h"

#include <iostream>
#include <string_view>

#include "files/errors.h"
#include "version.h"

namespace {

int legcast_main(int argc, char** argv) {
    const std::string_view arg = argc > 1 ? argv[1] : "";
    if (arg == "--version") {
        std::cout << "legcast " << RADARCAST_VERSION << "\n";
        return 0;
    }
    if (arg == "--help") {
        std::cout << "usage: legcast [OUT]\n"
                     "Converts each profile analysis named in the list 'infiles_profile' into the\n"
                     "profile product named on the same line of 'outfiles_profile', in the current\n"
                     "directory.  Characters 20 to 26 of an input name decide its leg: \"inbound\"\n"
                     "reads the flight-track file 'aziradin' and cuts row 1, anything else reads\n"
                     "'aziradout' and cuts row 2.  Echoes each header to 'fort.81'.\n"
                     "The optional argument only sets the INOUT shown at start-up (2 when it begins\n"
                     "with OUT or out).\n";
        return 0;
    }
    std::ios::sync_with_stdio(false);
    return radar::run_legcast("", arg, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    return radar::guarded_main("legcast", [&] { return legcast_main(argc, argv); });
}

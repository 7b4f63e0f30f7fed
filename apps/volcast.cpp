// volcast: converts the analyses named in `infiles` into the products named
// in `outfiles`, in the working directory.
#include <iostream>
#include <string_view>

#include "files/errors.h"
#include "version.h"
#include "volume/volcast.h"

namespace {

int volcast_main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view arg = argv[1];
        if (arg == "--version") {
            std::cout << "volcast " << RADARCAST_VERSION << "\n";
            return 0;
        }
        if (arg == "--help") {
            std::cout << "usage: volcast\n"
                         "Converts each analysis file named in the list 'infiles' into the volume product\n"
                         "named on the same line of 'outfiles' (and, for an 18-character input name, the\n"
                         "two display products), in the current directory.  Reads 'summary' and\n"
                         "'parameters.txt' when present; echoes each header to 'fort.81'.\n";
            return 0;
        }
        std::cerr << "volcast: unexpected argument '" << arg << "' (volcast takes none; see --help)\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    return radar::run_volcast("", std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    return radar::guarded_main("volcast", [&] { return volcast_main(argc, argv); });
}

// vortexcast: the storm's structure (azimuthal means, asymmetry, intensity,
// tilt) of each volume product named on the command line, and a CSV line each.
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "vortex/vortexcast.h"

int main(int argc, char** argv) {
    return radar::guarded_main("vortexcast", [&]() -> int {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return radar::vortex::run_vortexcast(args, std::cout, std::cerr);
    });
}

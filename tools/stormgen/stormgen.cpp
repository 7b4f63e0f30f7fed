// stormgen: writes a synthetic tropical-cyclone analysis file in either plane
// encoding, at any grid size, with any header field settable.
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "stormgen/options.h"

int main(int argc, char** argv) {
    return radar::guarded_main("stormgen", [&]() -> int {
        return radar::run_stormgen(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    });
}

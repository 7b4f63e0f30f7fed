// cfcast: writes a CF-conventions, compressed copy of each volume or profile
// product named on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "cf/cfcast.h"

int main(int argc, char** argv) {
    return radar::guarded_main("cfcast", [&]() -> int {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return radar::run_cfcast(args, std::cout, std::cerr);
    });
}

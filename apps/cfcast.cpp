// cfcast: writes a CF-conventions, compressed copy of each volume or profile
// product named on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cf/cfcast.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return radar::run_cfcast(args, std::cout, std::cerr);
}

// quicklook: draws the pictures a forecaster looks at first from the
// products named on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "files/errors.h"
#include "quicklook/quicklook.h"
#include "version.h"

// Parses the arguments into options that run_quicklook then draws from, its result being the exit
// status. Help and version end early with 0, and bad usage ends with kUsageStatus after a message
// on standard error.
int main(int argc, char** argv) {
    return radar::guarded_main("quicklook", [&]() -> int {
        namespace ql = radar::quicklook;
        ql::Options options;
        std::string error;
        // The parser reports bad usage by its return value, not by throwing, and error is read
        // only in that case.
        switch (ql::parse_arguments(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
            case ql::Parsed::help: std::cout << ql::help_text(); return 0;
            case ql::Parsed::version: std::cout << "quicklook " << RADARCAST_VERSION << "\n"; return 0;
            case ql::Parsed::usage_error:
                std::cerr << radar::usage_error("quicklook", error, ql::usage_line()) << "\n";
                return radar::kUsageStatus;
            case ql::Parsed::run: break;
        }
        return ql::run_quicklook(options, std::cout, std::cerr);
    });
}

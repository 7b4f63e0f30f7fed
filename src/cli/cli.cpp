/*
 * Matches options by exact spelling and builds the version and error lines as strings, leaving the
 * printing to the caller.
 */
#include "cli/cli.h"

#include "version.h"

namespace radar {

bool is_help_option(std::string_view arg) { return arg == "-h" || arg == "--help"; }

bool is_version_option(std::string_view arg) { return arg == "-V" || arg == "--version"; }

// A lone "-" is too short and counts as a plain argument; "-5" counts as an option.
bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-' && arg != "--"; }

std::string version_line(std::string_view prog) { return std::string(prog) + " " + RADARCAST_VERSION; }

std::string usage_error(std::string_view prog, std::string_view problem, std::string_view usage) {
    return std::string(prog) + ": " + std::string(problem) + "; " + std::string(usage);
}

}  // namespace radar

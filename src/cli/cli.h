#pragma once
// The command-line conventions every program follows: -h/--help prints the
// help on standard output, -V/--version the version; a command line that
// cannot be taken as given (an unknown option, a missing or extra argument)
// gives one line on standard error, "prog: what is wrong; usage: ...", and
// exit status 2.  "--" ends the options.
#include <stdexcept>
#include <string>
#include <string_view>

namespace radar {

inline constexpr int kUsageStatus = 2;

// Thrown by a program's argument parser; main() turns it into usage_error().
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool is_help_option(std::string_view arg);     // -h, --help
bool is_version_option(std::string_view arg);  // -V, --version
// An argument that looks like an option (a '-' and more, not "--").
bool looks_like_option(std::string_view arg);

// "prog 0.1.0"
std::string version_line(std::string_view prog);

// "prog: problem; usage: ..." — `usage` is the program's usage line, which
// begins with "usage: ".
std::string usage_error(std::string_view prog, std::string_view problem, std::string_view usage);

}  // namespace radar

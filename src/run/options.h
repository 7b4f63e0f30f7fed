#pragma once
// The command line of the converters: no arguments needed (they take their
// work from fixed file names in the working directory), and
//   -C DIR      work in DIR (as make -C does)
//   --summary   a one-line summary on standard error at the end
//   -h, -V      help, version
// legcast also takes one optional argument, as it always has.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace radar {

// How a run reports beyond its diagnostics.
struct RunSettings {
    bool summary = false;  // the one-line summary on the error stream at the end
};

struct ConverterOptions {
    enum class Action { run, help, version } action = Action::run;
    std::filesystem::path dir;            // empty: the current directory
    bool summary = false;
    std::optional<std::string> argument;  // the first argument that is not an option
};

// Throws UsageError for an unknown option, a -C without its directory, or an
// argument where `takes_argument` is false.  Arguments after the first one
// are ignored, as they always were.
ConverterOptions parse_converter_options(const std::vector<std::string>& args, bool takes_argument);

}  // namespace radar

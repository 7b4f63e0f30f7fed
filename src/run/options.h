#pragma once
// The command line of the converters: no arguments needed (they take their
// work from fixed file names in the working directory), and
//   -C DIR      work in DIR (as make -C does)
//   --summary   a one-line summary on standard error at the end
//   --cf        a CF copy beside each product, made from the grids in memory
//   --deflate N the copies' deflate level, 0 to 9 (1), with --cf only
//   -h, -V      help, version
// legcast also takes one optional argument, as it always has.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace radar {

// The CF copies a run writes beside its products (--cf).
struct CfCopies {
    bool wanted = false;
    int deflate = 1;                   // 0 (none) to 9
    std::vector<std::string> command;  // the command line, program name first, for the copies' history
};

// How a run reports beyond its diagnostics, and what it writes besides its
// products.
struct RunSettings {
    bool summary = false;  // the one-line summary on the error stream at the end
    CfCopies cf;
};

struct ConverterOptions {
    enum class Action { run, help, version } action = Action::run;
    std::filesystem::path dir;            // empty: the current directory
    bool summary = false;
    bool cf = false;
    int deflate = 1;
    std::optional<std::string> argument;  // the first argument that is not an option
};

// Throws UsageError for an unknown option, a -C without its directory, a
// --deflate without a level of 0 to 9 or without --cf, or an argument where
// `takes_argument` is false.  Arguments after the first one are ignored, as
// they always were.
ConverterOptions parse_converter_options(const std::vector<std::string>& args, bool takes_argument);

// A converter's command line, whole: help and version printed on standard
// output, a usage error as one line on standard error (status 2), -C
// followed (a directory that cannot be entered throws InputError), and the
// summary asked for by --summary or given when standard error is a terminal.
// `run` then converts, with the argument (empty when none) and the settings,
// and returns the exit status.
struct ConverterCommand {
    const char* name;
    const char* usage;  // "usage: ..."
    const char* help;   // what the program does, for --help (the options follow)
    bool takes_argument;
};
int converter_main(const ConverterCommand& command, const std::vector<std::string>& args,
                   const std::function<int(const std::string& argument, const RunSettings& settings)>& run);

}  // namespace radar

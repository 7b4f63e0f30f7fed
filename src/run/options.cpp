/*
 * Walks the arguments once from left to right and returns the choices made. Help and version
 * return at once, so an error later on the line goes unreported, while one before them throws.
 * After "--" nothing is treated as an option.
 */
#include "run/options.h"

#include "cli/cli.h"

namespace radar {

ConverterOptions parse_converter_options(const std::vector<std::string>& args, bool takes_argument) {
    ConverterOptions o;
    bool options_done = false;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        if (!options_done && a == "--") {
            options_done = true;
        } else if (!options_done && is_help_option(a)) {
            o.action = ConverterOptions::Action::help;
            return o;
        } else if (!options_done && is_version_option(a)) {
            o.action = ConverterOptions::Action::version;
            return o;
        } else if (!options_done && a == "--summary") {
            o.summary = true;
        } else if (!options_done && (a == "-C" || (a.rfind("-C", 0) == 0 && a.size() > 2))) {
            if (a.size() > 2) {
                o.dir = a.substr(2);
            } else if (n + 1 < args.size()) {
                o.dir = args[++n];
            } else {
                throw UsageError("option -C needs a directory");
            }
            // An empty `dir` stands for the current directory in the result, so an explicit empty
            // name is refused.
            if (o.dir.empty()) throw UsageError("option -C needs a directory");
        } else if (!options_done && looks_like_option(a)) {
            throw UsageError("unknown option '" + a + "'");
        } else if (!takes_argument) {
            throw UsageError("unexpected argument '" + a + "' (the lists in the working directory name the work)");
        } else if (!o.argument) {
            o.argument = a;
        }
    }
    return o;
}

}  // namespace radar

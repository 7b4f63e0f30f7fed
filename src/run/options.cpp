#include "run/options.h"

#include "cli/cli.h"

namespace radar {

namespace {

int deflate_level(const std::string& text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
        throw UsageError("--deflate takes a level of 0 to 9, not '" + text + "'");
    }
    return text[0] - '0';
}

}  // namespace

ConverterOptions parse_converter_options(const std::vector<std::string>& args, bool takes_argument) {
    ConverterOptions o;
    bool options_done = false;
    bool deflate_given = false;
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
        } else if (!options_done && a == "--cf") {
            o.cf = true;
        } else if (!options_done && a == "--deflate") {
            if (n + 1 >= args.size()) throw UsageError("option --deflate needs a level");
            o.deflate = deflate_level(args[++n]);
            deflate_given = true;
        } else if (!options_done && a.rfind("--deflate=", 0) == 0) {
            o.deflate = deflate_level(a.substr(10));
            deflate_given = true;
        } else if (!options_done && (a == "-C" || (a.rfind("-C", 0) == 0 && a.size() > 2))) {
            if (a.size() > 2) {
                o.dir = a.substr(2);
            } else if (n + 1 < args.size()) {
                o.dir = args[++n];
            } else {
                throw UsageError("option -C needs a directory");
            }
            if (o.dir.empty()) throw UsageError("option -C needs a directory");
        } else if (!options_done && looks_like_option(a)) {
            throw UsageError("unknown option '" + a + "'");
        } else if (!takes_argument) {
            throw UsageError("unexpected argument '" + a + "' (the lists in the working directory name the work)");
        } else if (!o.argument) {
            o.argument = a;
        }
    }
    if (deflate_given && !o.cf) throw UsageError("--deflate sets the level of the CF copies: it needs --cf");
    return o;
}

}  // namespace radar

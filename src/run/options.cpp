#include "run/options.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/cli.h"
#include "files/errors.h"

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

namespace {

// What both converters' help texts end with.
constexpr const char* kConverterOptions =
    "\n"
    "Options:\n"
    "  -C DIR         work in DIR instead of the current directory\n"
    "  --summary      end with a one-line summary on standard error (also given\n"
    "                 when standard error is a terminal)\n"
    "  --cf           also write a CF-conventions copy of each product beside it\n"
    "                 (NAME_cf.nc, as cfcast names it), from the grids in memory\n"
    "  --deflate N    the copies' deflate level, 0 (none) to 9; 1 by default\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "\n"
    "Exit status: 0 when every analysis in the lists was converted; 1 when an\n"
    "input stopped the run or a product could not be written (each failure is one\n"
    "line on standard error); 2 for a command line that cannot be taken.\n";

}  // namespace

int converter_main(const ConverterCommand& command, const std::vector<std::string>& args,
                   const std::function<int(const std::string& argument, const RunSettings& settings)>& run) {
    ConverterOptions options;
    try {
        options = parse_converter_options(args, command.takes_argument);
    } catch (const UsageError& e) {
        std::cerr << usage_error(command.name, e.what(), command.usage) << '\n';
        return kUsageStatus;
    }
    switch (options.action) {
        case ConverterOptions::Action::help:
            std::cout << command.usage << "\n\n" << command.help << kConverterOptions;
            return 0;
        case ConverterOptions::Action::version: std::cout << version_line(command.name) << '\n'; return 0;
        case ConverterOptions::Action::run: break;
    }
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) {
        throw InputError(options.dir.string(), std::string("cannot work in this directory: ") + std::strerror(errno));
    }
    std::ios::sync_with_stdio(false);
    RunSettings settings;
    settings.summary = options.summary || ::isatty(2) == 1;
    settings.cf.wanted = options.cf;
    settings.cf.deflate = options.deflate;
    settings.cf.command.push_back(command.name);
    settings.cf.command.insert(settings.cf.command.end(), args.begin(), args.end());
    return run(options.argument.value_or(""), settings);
}

}  // namespace radar

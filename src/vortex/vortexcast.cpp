/*
 * Runs a list of volume products through reading, reduction and writing. The arguments become a
 * VortexOptions, and a usage error, help or version ends the run before a product is opened.
 * Settings common to the run go into one ProductNotes, which vortex_of copies and completes with
 * what its product records. A failing product sets the exit status to 1 and the loop goes on to
 * the next. CSV lines are printed as they come, or with --csv gathered and written once after the
 * loop.
 */
#include "vortex/vortexcast.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>

#include "cf/cfcast.h"
#include "cli/cli.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "naming/product_names.h"
#include "nc/nc_file.h"
#include "version.h"
#include "vortex/centres.h"
#include "vortex/csv.h"
#include "vortex/input.h"
#include "vortex/vortex_product.h"

namespace radar::vortex {

const char* const kVortexUsage =
    "usage: vortexcast [-h] [-V] [-o DIR] [--csv FILE] [--find-centre] [--storm-relative] [--coverage F] [--dr KM] "
    "[--height KM] [--tilt-heights LO,HI] [--centre-within KM] PRODUCT...";

std::string vortex_help() {
    return "\n"
           "Reduces each volume product (or its CF copy) to the storm's structure: the\n"
           "azimuthal means of the tangential, radial and vertical wind and of the\n"
           "reflectivity by radius and height about the centre, with their coverage; the\n"
           "wavenumber-1 and -2 asymmetry of the tangential wind and the reflectivity;\n"
           "Vmax and the radius of maximum wind at each height; the vortex's tilt.\n"
           "Writes NAME_vortex.nc beside each NAME.nc and prints a CSV header and one\n"
           "line of scalars per product.\n"
           "\n"
           "Options:\n"
           "  -o DIR               write the NAME_vortex.nc files into the directory DIR\n"
           "  --csv FILE           write the CSV lines to FILE instead of standard output\n"
           "  --find-centre        the circulation centre of each height's wind instead of\n"
           "                       the analysis origin; a height where none is found\n"
           "                       keeps the origin and is flagged\n"
           "  --centre-within KM   how far from the origin a centre is looked for (50)\n"
           "  --storm-relative     take out the storm motion the product's settings record\n"
           "  --coverage F         share of a ring's 360 points needed for its mean, above\n"
           "                       0 and at most 1 (0.75)\n"
           "  --dr KM              ring spacing (the grid spacing)\n"
           "  --height KM          height of the CSV line's values (2)\n"
           "  --tilt-heights LO,HI\n"
           "                       heights of the tilt and the RMW's slope (2,8)\n"
           "  -h, --help           this text\n"
           "  -V, --version        the version\n"
           "\n"
           "A product that cannot be read or reduced gives one line on standard error and\n"
           "exit status 1; the others are still done.  docs/vortexcast.md gives the\n"
           "method's formulas.\n";
}

namespace {

// The whole text has to be the number: "2.5km" stops at the k, so r.ptr is not the end and nothing
// is returned. Empty text fails too, and from_chars reads "inf" and "nan", hence the isfinite
// test.
std::optional<double> number(const std::string& text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Being noreturn, it lets the setters below dereference their optional right after the check.
[[noreturn]] void bad(const std::string& option, const std::string& value, const std::string& wanted) {
    throw UsageError(option + ": bad value '" + value + "' (" + wanted + ")");
}

// Compares the files themselves, so two spellings of a path or a link still match. A path that
// does not exist gives false instead of an exception, so an output not yet written matches nothing
// here.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// Parsing goes through every argument first; the checks on the options as a whole come after the
// loop. An option given twice keeps its last value.
VortexOptions parse_vortex_options(std::span<const std::string> args) {
    VortexOptions o;
    using Setter = std::function<void(const std::string& option, const std::string& value)>;
    // Options that take a value. The lambdas write into `o` by reference, each after checking the
    // value, so the map must not outlive this call.
    const std::map<std::string, Setter> setters = {
        {"-o", [&](auto& opt, auto& v) {
             if (v.empty()) bad(opt, v, "a directory");
             o.output_dir = v;
         }},
        {"--csv", [&](auto& opt, auto& v) {
             if (v.empty()) bad(opt, v, "a file name");
             o.csv = v;
         }},
        {"--coverage", [&](auto& opt, auto& v) {
             const auto f = number(v);
             // 1 is allowed and asks for every point of a ring; the default 0.75 asks for 270 of
             // 360.
             if (!f || !(*f > 0.0 && *f <= 1.0)) bad(opt, v, "a share above 0 and at most 1");
             o.coverage = *f;
         }},
        {"--dr", [&](auto& opt, auto& v) {
             const auto f = number(v);
             // 0 is refused here because dr_km = 0 already stands for the grid spacing, which is
             // what leaving the option out gives.
             if (!f || !(*f > 0.0)) bad(opt, v, "a spacing in km greater than 0");
             o.dr_km = *f;
         }},
        {"--height", [&](auto& opt, auto& v) {
             const auto f = number(v);
             if (!f) bad(opt, v, "a height in km");
             o.height_km = *f;
         }},
        {"--centre-within", [&](auto& opt, auto& v) {
             const auto f = number(v);
             if (!f || !(*f > 0.0)) bad(opt, v, "a distance in km greater than 0");
             o.search_km = *f;
         }},
        {"--tilt-heights", [&](auto& opt, auto& v) {
             // Split at the first comma: "2,8" gives 2 and 8, while "2,8,9" leaves "8,9", which
             // number() refuses. Equal heights are refused as well as reversed ones.
             const auto comma = v.find(',');
             const auto lo = comma == std::string::npos ? std::nullopt : number(v.substr(0, comma));
             const auto hi = comma == std::string::npos ? std::nullopt : number(v.substr(comma + 1));
             if (!lo || !hi || !(*lo < *hi)) bad(opt, v, "LO,HI: two heights in km, the lower first");
             o.tilt_lower_km = *lo;
             o.tilt_upper_km = *hi;
         }},
    };
    bool options = true;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        // After "--" everything is a product, so a name that begins with a dash can still be
        // given.
        if (!options || !looks_like_option(a)) {
            o.products.emplace_back(a);
        } else if (a == "--") {
            options = false;
        } else if (is_help_option(a)) {
            o.help = true;
        } else if (is_version_option(a)) {
            o.version = true;
        } else if (a == "--find-centre") {
            o.find_centre = true;
        } else if (a == "--storm-relative") {
            o.storm_relative = true;
        } else if (const auto s = setters.find(a); s != setters.end()) {
            if (n + 1 >= args.size()) throw UsageError(a + ": missing value");
            // The value is taken as it stands, even with a leading dash: "--height -1" hands "-1"
            // to the setter. Advancing n keeps it from being read as a product next.
            s->second(a, args[++n]);
        } else {
            throw UsageError("unknown option '" + a + "'");
        }
    }
    // Help and version need no product or directory, so they leave before those checks. A bad
    // option anywhere on the line has still thrown by now.
    if (o.help || o.version) return o;
    if (o.products.empty()) throw UsageError("no product named");
    if (o.output_dir && !std::filesystem::is_directory(*o.output_dir)) {
        throw UsageError("-o " + o.output_dir->string() + ": not a directory");
    }
    if (o.csv) {
        for (const auto& p : o.products) {
            // Caught before any work, since writing the table at the end would replace that
            // product.
            if (same_file(*o.csv, p)) throw UsageError("--csv " + o.csv->string() + " is one of the products");
        }
    }
    return o;
}

namespace {

// One product: read, reduced, its structure written; its CSV line.
std::string vortex_of(const VortexOptions& o, const std::filesystem::path& input,
                      const std::filesystem::path& output, const ProductNotes& base) {
    const std::string name = input.string();
    const NcFile nc = NcFile::open_for_reading(input, name);
    const Analysis a = read_analysis(nc, name);

    // A copy, so the sense and storm motion of this product do not carry over to the next.
    ProductNotes notes = base;
    notes.input = name;
    Settings& st = notes.settings;
    // An origin at latitude -15 gives -1; one on the equator counts as northern and gives 1.
    st.sense = a.origin.lat < 0.0 ? -1 : 1;
    if (o.storm_relative) {
        // Presence is tested first, as the later tests dereference the optionals. A component
        // beyond 900 in size counts as not recorded.
        if (!a.motion_u || !a.motion_v || !std::isfinite(*a.motion_u) || !std::isfinite(*a.motion_v) ||
            std::fabs(*a.motion_u) > 900.0 || std::fabs(*a.motion_v) > 900.0) {
            throw InputError(name, "--storm-relative: the product records no storm motion (its settings' "
                                   "EASTWARD and NORTHWARD STORM MOTION (METERS PER SECOND))");
        }
        st.motion_u = *a.motion_u;
        st.motion_v = *a.motion_v;
    }
    Structure s;
    try {
        s = vortex_structure(a, o.find_centre, o.search_km, st);
    } catch (const VortexError& e) {
        throw InputError(name, e.what());
    }
    // Written before the CSV line is made: if the write throws, the table gets no line for a
    // structure that is not there.
    write_vortex_product(s, a, notes, output, output.string());
    // height_km affects the CSV values alone; it is not among the settings given to
    // vortex_structure.
    return csv_line(name, a, summarise(s, o.height_km));
}

}  // namespace

int run_vortexcast(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    VortexOptions o;
    try {
        o = parse_vortex_options(args);
    } catch (const UsageError& e) {
        err << usage_error("vortexcast", e.what(), kVortexUsage) << '\n';
        return kUsageStatus;
    }
    if (o.help) {
        out << kVortexUsage << '\n' << vortex_help();
        return 0;
    }
    if (o.version) {
        out << version_line("vortexcast") << '\n';
        return 0;
    }
    std::vector<std::string> command{"vortexcast"};
    command.insert(command.end(), args.begin(), args.end());
    ProductNotes base;
    base.source = version_line("vortexcast");
    base.history = history_line(command, std::time(nullptr));
    base.find_centre = o.find_centre;
    base.search_km = o.search_km;
    // Sense and motion are left out here because they depend on the product; vortex_of fills them
    // in.
    base.settings.dr_km = o.dr_km;
    base.settings.coverage = o.coverage;
    base.settings.storm_relative = o.storm_relative;
    base.settings.tilt_lower_km = o.tilt_lower_km;
    base.settings.tilt_upper_km = o.tilt_upper_km;

    int status = 0;
    // The header does not depend on any product succeeding, so a run where all fail still gives a
    // table with its header.
    std::string table = csv_header() + "\n";
    if (!o.csv) out << table << std::flush;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> written;  // product, structure
    for (const auto& input : o.products) {
        // With -o only the file name is kept, so a/X.nc and b/X.nc lead to the same output; the
        // check against `written` below stops the second.
        const std::filesystem::path output =
            o.output_dir ? *o.output_dir / vortex_structure_path(input).filename() : vortex_structure_path(input);
        try {
            // All products are compared, not just this one, because an output could overwrite an
            // input still waiting its turn.
            for (const auto& p : o.products) {
                if (same_file(p, output)) {
                    throw InputError(input.string(), "its structure " + output.string() +
                                                         " would replace a product of this run");
                }
            }
            // same_file needs both files to exist; the plain path comparison covers a CSV file
            // that has not been written yet.
            if (o.csv && (same_file(*o.csv, output) || *o.csv == output)) {
                throw InputError(input.string(), "its structure " + output.string() + " is the --csv file");
            }
            for (const auto& [earlier, earlier_output] : written) {
                if (output == earlier_output) {
                    throw InputError(input.string(), "its structure " + output.string() + " is that of " +
                                                         earlier.string() + " already");
                }
            }
            const std::string line = vortex_of(o, input, output, base) + "\n";
            // Recorded only once the structure is written, so a failed product does not block
            // another with the same output path.
            written.emplace_back(input, output);
            if (o.csv) {
                table += line;
                out << input.string() << " -> " << output.string() << '\n';
            } else {
                out << line << std::flush;
            }
        } catch (const std::exception&) {
            err << failure_line("vortexcast", input.string()) << '\n';
            status = 1;
        }
    }
    if (o.csv) {
        try {
            // Reached even after failures: the file then holds the header and the lines of the
            // products that succeeded.
            write_file_atomically(*o.csv, table);
        } catch (const FileError& e) {
            err << error_line("vortexcast", e) << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace radar::vortex

/*
 * Carries a run from its argument list to the finished pictures. parse_arguments fills an Options
 * and refuses conflicts that show without opening a file; run_quicklook then settles where the
 * output goes and takes the inputs one at a time. For each, read_drawing works out the picture,
 * reads the data and builds a Sheet inside a heap-held Drawing, which becomes a file of its own or
 * a page of the atlas. An automatic choice is therefore resolved separately for each input, and an
 * input that fails costs its own picture and the exit status, not the other pictures.
 */
#include "quicklook/quicklook.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "centre/centre.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "naming/product_names.h"
#include "nc/nc_file.h"
#include "season/season_files.h"

namespace radar::quicklook {

namespace {

// The whole text must be a number: "2.5km" fails because r.ptr stops short of the end.
// std::from_chars ignores the locale and takes no leading space or plus sign; it does read "inf"
// and "nan", hence the isfinite test.
bool parse_number(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

bool parse_centre(const std::string& text, LatLon& c) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    // Splitting at the first comma is enough, since a second one would be left in the longitude
    // and refused there. The poles are excluded, and longitudes may run either way, so -75 and 285
    // both pass. On failure c may already hold a latitude, so callers must not use it.
    return parse_number(text.substr(0, comma), c.lat) && parse_number(text.substr(comma + 1), c.lon) &&
           std::fabs(c.lat) < 90.0 && std::fabs(c.lon) <= 360.0;
}

// parse_picture searches this list alone, so a new Picture has to be added here before it can be
// named after -p.
constexpr Picture kPictures[] = {Picture::automatic, Picture::maxdbz, Picture::wind,    Picture::tangential,
                                 Picture::radial,    Picture::section, Picture::field, Picture::azimean,
                                 Picture::intensity};

bool ends_with(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::optional<Picture> parse_picture(const std::string& text) {
    for (Picture p : kPictures) {
        if (text == picture_name(p)) return p;
    }
    return std::nullopt;
}

// Written without a space, as it goes into file names: 2 km gives "2.0km".
std::string height_tag(double km) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fkm", km);
    return buf;
}

// The wind display product beside a maximum-reflectivity one of the file
// name `name` (either as volcast names them, as their CF copies or
// gzipped), by the products' naming rules; empty for any other name.
std::string wind_sibling(const std::string& name) {
    static const std::string kSample = "0123456789abc";  // an analysis identifier: 13 characters
    const std::string maxdbz = maxdbz_file_name(kSample);
    // The naming rule is asked for a made-up identifier, and whatever stands before that
    // identifier in the answer is the prefix. The rule itself thus stays in one place.
    const std::size_t at = maxdbz.find(kSample);
    const std::string prefix = maxdbz.substr(0, at);
    // Without the length test a short name would yield a cut-off identifier.
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + kSample.size()) return {};
    const std::string id = name.substr(prefix.size(), kSample.size());
    // Both names are rebuilt from the identifier, and the input must equal one of the three forms
    // exactly, which also checks whatever follows the identifier. The sibling is returned in the
    // same form, so a gzipped input leads to a gzipped wind product.
    std::string own = maxdbz_file_name(id), wind = wind_file_name(id);
    if (name == own) return wind;
    if (name == cf_copy_path(own).string()) return cf_copy_path(wind).string();
    if (name == own + ".gz") return wind + ".gz";
    return {};
}

// The storm centre for the range rings, and a word on where it comes from.
std::optional<LatLon> storm_centre(const Options& o, const ProductInfo& info, const NcFile& nc,
                                   const std::filesystem::path& input, std::string& note) {
    // The sources are tried from the surest down: the user's point, the centre on record, then one
    // found in a wind field. The first to give a centre also writes the note.
    if (o.centre) {
        note = "as given";
        return o.centre;
    }
    if (info.centre) {
        note = "the analysis origin";
        return info.centre;
    }
    char level[32];
    std::snprintf(level, sizeof level, "%.1f km", kDefaultHeightKm);
    GeoGrid grid;
    Field u, v;
    // The grid and wind are used only if read_display_wind returns true, and finding no
    // circulation centre is not an error: control falls through to the note at the end.
    if (info.kind == ProductKind::wind_display && read_display_wind(nc, kDefaultHeightKm, grid, u, v)) {
        if (auto c = centre::circulation_centre(grid, u, v)) {
            note = std::string("circulation centre of the ") + level + " wind; the file records no centre";
            return c;
        }
    }
    if (info.kind == ProductKind::maxdbz_display) {
        const std::string sibling = wind_sibling(input.filename().string());
        if (!sibling.empty()) {
            const std::filesystem::path path = input.parent_path() / sibling;
            std::error_code ec;
            // With an error code passed in, a path that cannot be examined counts as no sibling
            // instead of throwing. The rings are an extra, so a missing sibling must not cost the
            // picture.
            if (std::filesystem::exists(path, ec)) {
                const NcFile wind = NcFile::open_for_reading(path, path.string());
                if (read_display_wind(wind, kDefaultHeightKm, grid, u, v)) {
                    if (auto c = centre::circulation_centre(grid, u, v)) {
                        note = std::string("circulation centre of the ") + level + " wind in " + sibling;
                        return c;
                    }
                }
            }
        }
    }
    note = "no range rings: the file records no storm centre and none was found in a wind field";
    return std::nullopt;
}

// One input's picture: what was read, and the sheet that draws it (which
// refers to what was read, so the two stay together).
struct Drawing {
    // Only the members belonging to the picture drawn are filled; an intensity picture, for one,
    // leaves info, plan, section and vortex at their defaults.
    ProductInfo info;
    PlanData plan;
    SectionData section;
    VortexStructure vortex;
    IntensityData intensity;
    std::vector<InputError> faults;  // lines of a table left out of its picture
    PlanOptions options;
    Sheet sheet;
    std::string tag;
    // Stays empty unless the picture is drawn at a level, and the file name then carries no
    // height.
    std::optional<double> height_km;
};

std::unique_ptr<Drawing> read_drawing(const Options& o, const std::string& input) {
    // Allocated before any sheet is built, so that the addresses a sheet refers to stay the same
    // when the pointer is handed back to the caller.
    auto d = std::make_unique<Drawing>();
    // A season's vortex table: a text, not a netCDF file.
    if (o.picture == Picture::intensity || (o.picture == Picture::automatic && ends_with(input, ".csv"))) {
        season::ReadRows<season::VortexRow> table = season::read_vortex_table(input);
        // Lines that could not be read do not stop the picture; they travel with it so that
        // run_quicklook can report each one and set the exit status.
        d->faults = std::move(table.faults);
        d->intensity = intensity_data(table.rows, input);
        d->sheet = intensity_sheet(d->intensity);
        d->tag = picture_name(Picture::intensity);
        return d;
    }
    const NcFile nc = NcFile::open_for_reading(input, input);
    if (o.picture == Picture::azimean || (o.picture == Picture::automatic && readback::is_vortex_structure(nc))) {
        // Reached with a false result only when azimean was asked for by name, since the automatic
        // choice has already passed this test.
        if (!readback::is_vortex_structure(nc)) {
            throw InputError(input, "not a vortex structure (the azimean picture needs vortexcast's NAME_vortex.nc)");
        }
        d->info = readback::vortex_info(nc, input);
        d->vortex = readback::read_vortex_structure(nc, input);
        d->sheet = azimean_sheet(d->vortex, d->info);
        d->tag = picture_name(Picture::azimean);
        return d;
    }
    d->info = read_info(nc, input);
    // The automatic choice can only be settled now that the kind of product is known. Vortex
    // tables and structures have returned above, as resolve_picture does not cover them.
    const Picture picture = picture_for(o, d->info.kind);
    if (picture == Picture::section) {
        d->section = read_section(nc, d->info);
        d->sheet = section_sheet(d->section, d->info);
        d->tag = picture_name(picture);
        return d;
    }
    d->plan = read_plan(nc, d->info, plan_request(o, picture));
    d->options.vectors = o.vectors;
    // Fills both the centre and its note, so it has to run before plan_sheet is given the options.
    d->options.centre = storm_centre(o, d->info, nc, input, d->options.centre_note);
    d->sheet = plan_sheet(d->plan, d->info, d->options);
    // The plan's own tag says more than the picture's name: "field_W" or "wind_storm_relative"
    // keeps different pictures of one product from sharing a file name.
    d->tag = d->plan.tag;
    d->height_km = d->plan.height_km;
    return d;
}

// The inputs of the run, registered as files being read: no picture may
// replace one of them, under its own name or through a link.
std::vector<std::unique_ptr<ReadGuard>> guard_inputs(const std::vector<std::string>& inputs) {
    std::vector<std::unique_ptr<ReadGuard>> guards;
    for (const std::string& input : inputs) {
        struct stat st {};
        // Device and inode identify the file itself, which is why links are covered. An input that
        // cannot be examined gets no guard here; its error is left to the attempt to read it.
        if (::stat(input.c_str(), &st) == 0) guards.push_back(std::make_unique<ReadGuard>(st.st_dev, st.st_ino, input));
    }
    return guards;
}

}  // namespace

std::string usage_line() {
    return "usage: quicklook [-h] [-V] [-p auto|maxdbz|wind|tangential|radial|section|field|azimean|intensity] "
           "[--var NAME] "
           "[--height KM] [--units m/s|kt] [--storm-relative] [--vectors] [--centre LAT,LON] [-f png|svg|pdf] "
           "[-o FILE|DIR | --atlas FILE.pdf] PRODUCT...";
}

// The defaults are spelled out in the text, so a change to kDefaultHeightKm or to the automatic
// choice in resolve_picture has to be carried over here by hand.
std::string help_text() {
    return usage_line() + "\n"
           "Draws the pictures a forecaster looks at first from the volume, display and profile products and\n"
           "their CF copies (NAME_cf.nc), gzipped or not (NAME.nc.gz).\n"
           "\n"
           "Options:\n"
           "  -p, --picture KIND  what to draw: one of the pictures below (default auto)\n"
           "      --var NAME      the field of -p field: a variable's name (REFLECTIVITY, W, U, ...) or its\n"
           "                      standard_name; alone it means -p field\n"
           "      --height KM     the level nearest this height (default 2); a height more than half a level\n"
           "                      spacing outside the levels is refused\n"
           "      --units U       m/s or kt: the shading of the winds (default: as the product stores them, m/s\n"
           "                      in a volume product, knots in a wind display product); barbs are in knots\n"
           "      --storm-relative  the wind picture with the storm's motion taken out, as the analysis\n"
           "                      settings record it\n"
           "      --vectors       arrows instead of barbs\n"
           "      --centre LAT,LON  range rings about this point (default: the centre the file records; for the\n"
           "                      display products the circulation centre of their wind field)\n"
           "  -f, --format F      png, svg or pdf for the pictures named by rule (default png)\n"
           "  -o, --output PATH   the picture of a single input (format by its extension), or a directory for\n"
           "                      the pictures named by rule\n"
           "      --atlas FILE.pdf  every picture as a page of one PDF instead of a file each\n"
           "  -h, --help          this text\n"
           "  -V, --version       the version\n"
           "\n"
           "Pictures:\n"
           "  auto        maxdbz for a volume product (wind when --height or --units is given), wind for a wind\n"
           "              display product, section for a profile product, azimean for a vortex structure,\n"
           "              intensity for a NAME.csv\n"
           "  maxdbz      maximum reflectivity, plan view (the column maximum of a volume product)\n"
           "  wind        wind speed and barbs at a height (volume or wind display product)\n"
           "  tangential  tangential wind about the storm centre at a height, counter-clockwise positive (the\n"
           "              volume product's TANGENTIAL_WIND: the storm's motion is not taken out)\n"
           "  radial      radial wind about the storm centre at a height, outward positive (the volume\n"
           "              product's RADIAL_WIND, likewise)\n"
           "  field       any three-dimensional field of a volume product (--var) at a height, on a scale\n"
           "              that suits it\n"
           "  section     radius-height sections and the flight-level trace (profile product)\n"
           "  azimean     the azimuthal means by radius and height of a vortex structure (vortexcast's\n"
           "              NAME_vortex.nc): tangential wind with radial wind contours and the RMW, vertical\n"
           "              wind, reflectivity\n"
           "  intensity   Vmax and RMW of each storm against time from a vortex table (vortexcast's CSV\n"
           "              lines, NAME.csv)\n"
           "\n"
           "Outputs:\n"
           "By rule a picture is named after its input, beside it: NAME_maxdbz.png, NAME_wind_2.0km.png,\n"
           "NAME_field_W_8.0km.png, NAME_section.png (NAME without .nc).  Each picture, and the atlas,\n"
           "appears under its name only when complete, and the names written are printed; no picture\n"
           "replaces an input.  Exit status: 0 when every picture was written, 1 when an input could not\n"
           "be drawn (one line on standard error names it), 2 for a usage error.\n";
}

// Reads the arguments once from left to right, then checks how the options fit together. Inputs
// accumulate, while a repeated option replaces its earlier value. On usage_error the message is in
// error and o may be partly filled, so it should not be run.
Parsed parse_arguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool options_end = false;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        // A lone "-" and an empty argument count as inputs, and after "--" everything does, which
        // lets a file name begin with a dash.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            o.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        // Returns at once, so anything wrong further along the line goes unnoticed, while a
        // mistake before it is reported first.
        if (a == "-h" || a == "--help") return Parsed::help;
        if (a == "-V" || a == "--version") return Parsed::version;
        if (a == "--vectors") {
            o.vectors = true;
            continue;
        }
        if (a == "--storm-relative") {
            o.storm_relative = true;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = a, value;
        bool has_value = false;
        // Only names with two dashes are split, at the first '=': "--output=a=b.png" gives the
        // value "a=b.png", whereas "-p=wind" stays whole and is refused as unknown.
        if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        // Must agree with the chain of branches below. Its last else takes whatever is left as a
        // centre, so an option listed here without a branch of its own would be parsed as LAT,LON.
        const bool known = name == "-p" || name == "--picture" || name == "--height" || name == "-o" ||
                           name == "--output" || name == "-f" || name == "--format" || name == "--centre" ||
                           name == "--center" || name == "--var" || name == "--units" || name == "--atlas";
        if (!known) {
            error = "unknown option '" + a + "'";
            return Parsed::usage_error;
        }
        if (!has_value) {
            if (n + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return Parsed::usage_error;
            }
            // The next argument is taken even if it begins with a dash, which is what makes
            // "--centre -20,150" work.
            value = args[++n];
        }
        if (name == "-p" || name == "--picture") {
            const auto p = parse_picture(value);
            if (!p) {
                error = "unknown picture '" + value + "'";
                return Parsed::usage_error;
            }
            o.picture = *p;
        } else if (name == "--height") {
            double km = 0.0;
            if (!parse_number(value, km) || km < 0.0) {
                error = "--height needs a height in km, not '" + value + "'";
                return Parsed::usage_error;
            }
            o.height_km = km;
        } else if (name == "--var") {
            if (value.empty()) {
                error = "--var needs the name of a field";
                return Parsed::usage_error;
            }
            o.var = value;
        } else if (name == "--units") {
            if (value == "kt" || value == "knots") {
                o.units = SpeedUnit::knots;
            } else if (value == "m/s" || value == "ms") {
                o.units = SpeedUnit::metres_per_second;
            } else {
                error = "--units needs m/s or kt, not '" + value + "'";
                return Parsed::usage_error;
            }
        } else if (name == "-o" || name == "--output") {
            o.output = value;
        } else if (name == "--atlas") {
            o.atlas = value;
        } else if (name == "-f" || name == "--format") {
            // format_of goes by a file name's extension, so the bare word is made into one: "svg"
            // is tested as "x.svg".
            const auto f = format_of("x." + value);
            if (!f) {
                error = "unknown format '" + value + "' (png, svg or pdf)";
                return Parsed::usage_error;
            }
            o.format = *f;
            // Remembered apart from the format, because an explicit "-f png" cannot otherwise be
            // told from the default and --atlas has to refuse it.
            o.format_given = true;
        } else {
            LatLon c;
            if (!parse_centre(value, c)) {
                error = "--centre needs LAT,LON in degrees, not '" + value + "'";
                return Parsed::usage_error;
            }
            o.centre = c;
        }
    }
    // Options that the picture asked for cannot use.
    if (o.var && o.picture == Picture::automatic) o.picture = Picture::field;
    // Built after --var may have turned the automatic choice into field, so that messages name the
    // picture really in force.
    const std::string asked = "-p " + picture_name(o.picture);
    if (o.var && o.picture != Picture::field) {
        error = "--var names the field of -p field, not of " + asked;
        return Parsed::usage_error;
    }
    if (o.picture == Picture::field && !o.var) {
        error = "-p field needs --var NAME";
        return Parsed::usage_error;
    }
    const bool vortex = o.picture == Picture::azimean || o.picture == Picture::intensity;
    // The automatic choice passes, since the kind of product is not known yet: for a volume
    // product the height then selects the wind picture, and for a profile product it has no
    // effect.
    if (o.height_km && (o.picture == Picture::maxdbz || o.picture == Picture::section || vortex)) {
        error = "--height does not apply to " + asked + ", which has no height";
        return Parsed::usage_error;
    }
    if (o.units && (o.picture == Picture::maxdbz || o.picture == Picture::section || vortex)) {
        error = "--units does not apply to " + asked + ", which shades no wind";
        return Parsed::usage_error;
    }
    // The automatic choice is refused as well, even for a wind display product, where it would
    // come to the same picture; -p wind has to be written out.
    if (o.storm_relative && o.picture != Picture::wind) {
        error = "--storm-relative applies to -p wind";
        return Parsed::usage_error;
    }
    if (o.atlas) {
        if (o.output || o.format_given) {
            error = "--atlas names the one output; -o and -f do not go with it";
            return Parsed::usage_error;
        }
        // A name whose extension is not recognised also differs from Format::pdf and is refused
        // here.
        if (format_of(*o.atlas) != Format::pdf) {
            error = "--atlas needs a name ending in .pdf, not '" + *o.atlas + "'";
            return Parsed::usage_error;
        }
    }
    if (o.inputs.empty()) {
        error = "no product given";
        return Parsed::usage_error;
    }
    return Parsed::run;
}

// wind_asked matters for a volume product alone, as the other kinds each lead to one picture. A
// picture asked for by name is passed on even if the product cannot provide it; reading it then
// raises the error.
Picture resolve_picture(Picture asked, ProductKind kind, bool wind_asked) {
    if (asked != Picture::automatic) return asked;
    switch (kind) {
        case ProductKind::volume: return wind_asked ? Picture::wind : Picture::maxdbz;
        case ProductKind::maxdbz_display: return Picture::maxdbz;
        case ProductKind::wind_display: return Picture::wind;
        case ProductKind::profile: return Picture::section;
    }
    return Picture::maxdbz;
}

Picture picture_for(const Options& o, ProductKind kind) {
    // These test whether the options are present, not their values, so "--height 0" still asks for
    // the wind.
    return resolve_picture(o.picture, kind, o.height_km || o.units);
}

PlanRequest plan_request(const Options& o, Picture picture) {
    PlanRequest r;
    r.picture = picture;
    r.height_km = o.height_km.value_or(kDefaultHeightKm);
    // Kept beside the height because level_near refuses only a height that was given; the default
    // must work for any set of levels.
    r.height_given = o.height_km.has_value();
    r.var = o.var.value_or("");
    r.units = o.units;
    r.storm_relative = o.storm_relative;
    return r;
}

// An input "data/a.nc.gz" with the tag "wind", 2 km and png becomes "data/a_wind_2.0km.png". A
// given dir takes the place of "data".
std::filesystem::path picture_path(const std::string& input, const std::string& tag, std::optional<double> height_km,
                                   Format format, const std::optional<std::filesystem::path>& dir) {
    const std::filesystem::path in(input);
    std::string stem = in.filename().string();
    for (const char* ext : {".nc.gz", ".nc", ".csv"}) {
        const std::string e(ext);
        // The stem must be longer than the ending, so a file called just ".nc" keeps its name
        // instead of ending up with none. At most one ending is removed.
        if (stem.size() > e.size() && stem.compare(stem.size() - e.size(), e.size(), e) == 0) {
            stem.erase(stem.size() - e.size());
            break;
        }
    }
    // Appended piece by piece: g++ 12 warns falsely on "_" + a temporary.
    std::string name = stem;
    name += '_';
    name += tag;
    if (height_km) {
        name += '_';
        name += height_tag(*height_km);
    }
    name += '.';
    name += extension_of(format);
    return (dir ? *dir : in.parent_path()) / name;
}

std::filesystem::path picture_path(const std::string& input, Picture picture, std::optional<double> height_km,
                                   Format format, const std::optional<std::filesystem::path>& dir) {
    // Drops the height for pictures that are not drawn at a level, so callers may pass one
    // regardless.
    return picture_path(input, picture_name(picture), has_height(picture) ? height_km : std::nullopt, format, dir);
}

int run_quicklook(const Options& o, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> dir, file;
    if (o.output) {
        std::error_code ec;
        const std::filesystem::path p(*o.output);
        // A trailing slash means a directory even if none exists yet; without it, a path that is
        // not an existing directory is taken as the name of a single picture.
        if (o.output->back() == '/' || std::filesystem::is_directory(p, ec)) {
            dir = p;
        } else {
            if (o.inputs.size() != 1) {
                err << "quicklook: -o " << *o.output << " names one picture, but " << o.inputs.size()
                    << " products are given (name a directory instead); " << usage_line() << "\n";
                return 2;
            }
            if (!format_of(p)) {
                err << "quicklook: " << *o.output << ": unknown picture format (the name must end in .png, .svg "
                    << "or .pdf); " << usage_line() << "\n";
                return 2;
            }
            file = p;
        }
    }
    // Kept in a named variable so that the guards last until the function returns; a temporary
    // would release them before the first picture is written.
    const auto guards = guard_inputs(o.inputs);
    int status = 0;
    // Runs one step and turns an exception into one line on err and a status of 1, so the loop can
    // go on. failure_line is given only names, so it is called inside the handler, while the
    // exception is still current.
    const auto failed = [&](const std::string& input, auto&& body) {
        try {
            body();
        } catch (const std::exception&) {
            err << failure_line("quicklook", input) << "\n";
            status = 1;
        }
    };
    std::unique_ptr<Atlas> atlas;
    if (o.atlas) {
        failed(*o.atlas, [&] { atlas = std::make_unique<Atlas>(*o.atlas, *o.atlas); });
        // Without the atlas there is nowhere to put the pages, so the run ends before an input is
        // read.
        if (!atlas) return 1;
    }
    for (const std::string& input : o.inputs) {
        failed(input, [&] {
            const std::unique_ptr<Drawing> d = read_drawing(o, input);
            // Lines left out of a table are reported and make the status 1, yet the picture is
            // still written from the lines that were read.
            for (const InputError& fault : d->faults) {
                err << error_line("quicklook", fault) << "\n";
                status = 1;
            }
            if (atlas) {
                atlas->add(d->sheet);
                // Leaves the lambda only; the loop goes on with the next input, and the drawing is
                // destroyed here, after its page has been added.
                return;
            }
            // A single file name is safe to use inside the loop because it was accepted above only
            // for exactly one input.
            const auto path = file ? *file : picture_path(input, d->tag, d->height_km, o.format, dir);
            write_sheet(d->sheet, path, path.string());
            // Printed after write_sheet has returned, so a picture that failed to be written is
            // not listed.
            out << path.string() << "\n";
        });
    }
    if (atlas) {
        // Comes after the last input, and the name is printed only if commit succeeds. Inputs that
        // failed are simply absent from the pages; the status already records them.
        failed(*o.atlas, [&] {
            atlas->commit();
            out << *o.atlas << "\n";
        });
    }
    return status;
}

}  // namespace radar::quicklook

#include "quicklook/quicklook.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "centre/centre.h"
#include "files/errors.h"
#include "nc/nc_file.h"

namespace radar::quicklook {

namespace {

bool parse_number(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

bool parse_centre(const std::string& text, LatLon& c) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return false;
    return parse_number(text.substr(0, comma), c.lat) && parse_number(text.substr(comma + 1), c.lon) &&
           std::fabs(c.lat) < 90.0;
}

std::optional<Picture> parse_picture(const std::string& text) {
    for (Picture p : {Picture::automatic, Picture::maxdbz, Picture::wind, Picture::tangential, Picture::radial,
                      Picture::section}) {
        if (text == picture_name(p)) return p;
    }
    return std::nullopt;
}

std::string height_tag(double km) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fkm", km);
    return buf;
}

bool is_wind(Picture p) { return p == Picture::wind || p == Picture::tangential || p == Picture::radial; }

const std::string kDisplayMaxdbzPrefix = "ZEPRAMaxdb_";
const std::string kDisplayWindPrefix = "ZEPRAWindComponents_";

// The storm centre for the range rings, and a word on where it comes from.
std::optional<LatLon> storm_centre(const Options& o, const ProductInfo& info, const NcFile& nc,
                                   const std::filesystem::path& input, std::string& note) {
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
    if (info.kind == ProductKind::wind_display && read_display_wind(nc, kDefaultHeightKm, grid, u, v)) {
        if (auto c = centre::circulation_centre(grid, u, v)) {
            note = std::string("circulation centre of the ") + level + " wind; the file records no centre";
            return c;
        }
    }
    if (info.kind == ProductKind::maxdbz_display) {
        const std::string name = input.filename().string();
        if (name.rfind(kDisplayMaxdbzPrefix, 0) == 0) {
            const std::string sibling = kDisplayWindPrefix + name.substr(kDisplayMaxdbzPrefix.size());
            const std::filesystem::path path = input.parent_path() / sibling;
            std::error_code ec;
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

std::filesystem::path draw_one(const Options& o, const std::string& input, const std::optional<std::filesystem::path>& dir,
                               const std::optional<std::filesystem::path>& file) {
    const NcFile nc = NcFile::open_for_reading(input, input);
    const ProductInfo info = read_info(nc, input);
    const Picture picture = resolve_picture(o.picture, info.kind, o.height_km.has_value());
    if (picture == Picture::section) {
        const SectionData section = read_section(nc, info);
        const auto path = file ? *file : picture_path(input, picture, std::nullopt, o.format, dir);
        write_section(section, info, path, path.string());
        return path;
    }
    const PlanData plan = read_plan(nc, info, picture, o.height_km.value_or(kDefaultHeightKm));
    PlanOptions po;
    po.vectors = o.vectors;
    po.centre = storm_centre(o, info, nc, input, po.centre_note);
    const auto path = file ? *file : picture_path(input, picture, plan.height_km, o.format, dir);
    write_plan(plan, info, po, path, path.string());
    return path;
}

}  // namespace

std::string usage_line() {
    return "usage: quicklook [-h] [-V] [-p auto|maxdbz|wind|tangential|radial|section] [--height KM] [--vectors] "
           "[--centre LAT,LON] [-f png|svg|pdf] [-o FILE|DIR] PRODUCT...";
}

std::string help_text() {
    return usage_line() + "\n"
           "Draws the pictures a forecaster looks at first from the volume, display and profile products.\n"
           "\n"
           "  -p, --picture KIND  what to draw (default auto):\n"
           "                        maxdbz      maximum reflectivity, plan view (column maximum of a volume product)\n"
           "                        wind        wind speed and barbs at a height (volume or wind display product)\n"
           "                        tangential  tangential wind about the storm centre at a height, counter-clockwise\n"
           "                                    positive (the volume product's TANGENTIAL_WIND: the analysis wind's\n"
           "                                    component, the storm's motion not taken out)\n"
           "                        radial      radial wind about the storm centre at a height, outward positive\n"
           "                                    (the volume product's RADIAL_WIND, likewise)\n"
           "                        section     radius-height sections and the flight-level trace (profile product)\n"
           "                        auto        maxdbz for a volume product (wind when --height is given), wind for\n"
           "                                    a wind display product, section for a profile product\n"
           "      --height KM     the level nearest this height for the wind pictures (default 2)\n"
           "      --vectors       arrows instead of barbs\n"
           "      --centre LAT,LON  range rings about this point (default: the centre the file records; for the\n"
           "                      display products the circulation centre of their wind field)\n"
           "  -f, --format F      png, svg or pdf for the pictures named by rule (default png)\n"
           "  -o, --output PATH   the picture of a single input (format by its extension), or a directory for\n"
           "                      the pictures named by rule\n"
           "  -h, --help          this text\n"
           "  -V, --version       the version\n"
           "\n"
           "By rule a picture is named after its input, beside it: NAME_maxdbz.png, NAME_wind_2.0km.png,\n"
           "NAME_section.png (NAME without .nc).  Each picture appears under its name only when complete; the\n"
           "names of the pictures written are printed.  Exit status: 0 when every picture was written, 1 when\n"
           "an input could not be drawn (one line on standard error names it), 2 for a usage error.\n";
}

Parsed parse_arguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool options_end = false;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            o.inputs.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (a == "-h" || a == "--help") return Parsed::help;
        if (a == "-V" || a == "--version") return Parsed::version;
        if (a == "--vectors") {
            o.vectors = true;
            continue;
        }
        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = a, value;
        bool has_value = false;
        if (const auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        const bool known = name == "-p" || name == "--picture" || name == "--height" || name == "-o" ||
                           name == "--output" || name == "-f" || name == "--format" || name == "--centre" ||
                           name == "--center";
        if (!known) {
            error = "unknown option '" + a + "'";
            return Parsed::usage_error;
        }
        if (!has_value) {
            if (n + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return Parsed::usage_error;
            }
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
        } else if (name == "-o" || name == "--output") {
            o.output = value;
        } else if (name == "-f" || name == "--format") {
            const auto f = format_of("x." + value);
            if (!f) {
                error = "unknown format '" + value + "' (png, svg or pdf)";
                return Parsed::usage_error;
            }
            o.format = *f;
        } else {
            LatLon c;
            if (!parse_centre(value, c)) {
                error = "--centre needs LAT,LON in degrees, not '" + value + "'";
                return Parsed::usage_error;
            }
            o.centre = c;
        }
    }
    if (o.inputs.empty()) {
        error = "no product given";
        return Parsed::usage_error;
    }
    return Parsed::run;
}

Picture resolve_picture(Picture asked, ProductKind kind, bool height_given) {
    if (asked != Picture::automatic) return asked;
    switch (kind) {
        case ProductKind::volume: return height_given ? Picture::wind : Picture::maxdbz;
        case ProductKind::maxdbz_display: return Picture::maxdbz;
        case ProductKind::wind_display: return Picture::wind;
        case ProductKind::profile: return Picture::section;
    }
    return Picture::maxdbz;
}

std::filesystem::path picture_path(const std::string& input, Picture picture, std::optional<double> height_km,
                                   Format format, const std::optional<std::filesystem::path>& dir) {
    const std::filesystem::path in(input);
    std::string stem = in.filename().string();
    if (in.extension() == ".nc") stem = in.stem().string();
    // Appended piece by piece: g++ 12 warns falsely on "_" + a temporary.
    std::string name = stem;
    name += '_';
    name += picture_name(picture);
    if (is_wind(picture) && height_km) {
        name += '_';
        name += height_tag(*height_km);
    }
    name += '.';
    name += extension_of(format);
    return (dir ? *dir : in.parent_path()) / name;
}

int run_quicklook(const Options& o, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> dir, file;
    if (o.output) {
        std::error_code ec;
        const std::filesystem::path p(*o.output);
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
    int status = 0;
    for (const std::string& input : o.inputs) {
        try {
            out << draw_one(o, input, dir, file).string() << "\n";
        } catch (const FileError& e) {
            err << error_line("quicklook", e) << "\n";
            status = 1;
        } catch (const std::exception& e) {
            err << "quicklook: " << input << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

}  // namespace radar::quicklook

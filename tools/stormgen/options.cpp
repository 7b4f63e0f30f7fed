/*
 * Turns the command line into a StormgenOptions, builds the file header from it and runs the
 * generator, reporting the outcome as an exit status. Each option name maps to a setter that
 * checks its own value and throws OptionError when it is bad; limits that involve several options
 * are checked once all arguments are read. The --set assignments are only collected during parsing
 * and are applied later, on top of the header made from the settings. run_stormgen drives these
 * steps in order and turns exceptions into messages on the error stream.
 */
#include "stormgen/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>

#include "files/errors.h"
#include "version.h"

namespace radar {

namespace {

constexpr int kMaxSize = 100000;
// Caps the product of the three grid sizes, which can be far too large even when each size is
// within kMaxSize.
constexpr std::int64_t kMaxPoints = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxPadding = 1 << 20;

// The whole text must be the number: "12x", " 5", "+5" and an empty string all give nullopt, as
// does a value out of range for T. from_chars accepts "inf" and "nan" for floating types, so those
// are turned away separately.
template <typename T>
std::optional<T> number(std::string_view text) {
    T out{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(out)) return std::nullopt;
    }
    return out;
}

[[noreturn]] void bad(const std::string& option, const std::string& value, const std::string& wanted) {
    throw OptionError(option + ": bad value '" + value + "' (" + wanted + ")");
}

// Both limits are allowed values, and they also supply the wording of the error, so message and
// check cannot drift apart.
int whole(const std::string& option, const std::string& value, int lo, int hi) {
    const auto v = number<int>(value);
    if (!v || *v < lo || *v > hi) bad(option, value, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return *v;
}

// A finite real with lo < v (open) or lo <= v (closed), and v <= hi.
float real(const std::string& option, const std::string& value, double lo, bool open, double hi,
           const std::string& wanted) {
    const auto v = number<float>(value);
    if (!v) bad(option, value, wanted);
    // Widening a float to double is exact, so the comparison sees the parsed value unchanged and
    // the limits need no rounding to float.
    const auto d = static_cast<double>(*v);
    if ((open ? d <= lo : d < lo) || d > hi) bad(option, value, wanted);
    return *v;
}

// The largest float, used as a limit by options with no real upper bound: each finite float passes
// it.
constexpr double kHuge = static_cast<double>(std::numeric_limits<float>::max());

float any_real(const std::string& option, const std::string& value) {
    return real(option, value, -kHuge, false, kHuge, "a finite number");
}
float positive(const std::string& option, const std::string& value) {
    return real(option, value, 0.0, true, kHuge, "a number greater than 0");
}
float non_negative(const std::string& option, const std::string& value) {
    return real(option, value, 0.0, false, kHuge, "a number of at least 0");
}

// "A,B": two finite reals from lo to hi separated by one comma.
std::pair<float, float> pair_of(const std::string& option, const std::string& value, double lo, double hi,
                                const std::string& wanted) {
    // Only the first comma splits the text. For "1,2,3" the second half is "2,3", which number()
    // refuses because characters are left over; "1," fails because its second half is empty.
    const auto comma = value.find(',');
    if (comma == std::string::npos) bad(option, value, wanted);
    const auto a = number<float>(std::string_view(value).substr(0, comma));
    const auto b = number<float>(std::string_view(value).substr(comma + 1));
    // A half that did not parse counts as out of range, so both optionals are known to hold values
    // when they are dereferenced in the return.
    auto in_range = [&](std::optional<float> v) {
        return v && static_cast<double>(*v) >= lo && static_cast<double>(*v) <= hi;
    };
    if (!in_range(a) || !in_range(b)) bad(option, value, wanted);
    return {*a, *b};
}

// Accepts a quadrant name in either case, or degrees of any size wrapped into the range from 0 up
// to but not including 360: "sw" gives 225, "-90" gives 270 and "725" gives 5.
float azimuth(const std::string& option, const std::string& value) {
    static const std::map<std::string, float> quadrants = {
        {"NE", 45.0f}, {"SE", 135.0f}, {"SW", 225.0f}, {"NW", 315.0f}};
    std::string upper = value;
    // toupper is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (const auto q = quadrants.find(upper); q != quadrants.end()) return q->second;
    const auto v = number<float>(value);
    if (!v) bad(option, value, "NE, SE, SW, NW or an azimuth in degrees");
    float a = std::fmod(*v, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // A tiny negative angle such as -1e-9 plus 360 rounds to exactly 360 in float, so that result
    // is folded back to 0.
    return a >= 360.0f ? 0.0f : a;
}

using Setter = std::function<void(StormgenOptions&, const std::string& option, const std::string& value)>;

// The table is built on the first call and shared afterwards. Setters receive the option as the
// user typed it, so an error for -o names "-o" and not "--output". A setter overwrites its field,
// so a repeated option keeps the last value; --set is the exception and accumulates.
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = [] {
        std::map<std::string, Setter> t;
        auto output = [](StormgenOptions& o, const std::string& opt, const std::string& v) {
            // Refusing an empty name here lets the parser treat an empty output as meaning that
            // the option was never given.
            if (v.empty()) bad(opt, v, "a file name");
            o.output = v;
        };
        t["-o"] = output;
        t["--output"] = output;
        t["--imax"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.imax = whole(opt, v, 1, kMaxSize); };
        t["--jmax"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.jmax = whole(opt, v, 1, kMaxSize); };
        t["--kmax"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.kmax = whole(opt, v, 1, kMaxSize); };
        t["--dx"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.dx = positive(opt, v); };
        t["--dy"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.dy = positive(opt, v); };
        t["--dz"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.dz = non_negative(opt, v); };
        t["--z0"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.z0 = any_real(opt, v); };
        t["--encoding"] = [](StormgenOptions& o, auto& opt, auto& v) {
            if (v != "wind" && v != "ruv") bad(opt, v, "wind or ruv");
            // The header of the settings carries the encoding as a number: 1 for ruv, 0 for wind.
            o.settings.iuv = v == "ruv" ? 1 : 0;
        };
        t["--seed"] = [](StormgenOptions& o, auto& opt, auto& v) {
            // Parsing as unsigned refuses a leading minus sign, so "-1" is an error and does not
            // wrap round to the largest seed.
            const auto seed = number<std::uint64_t>(v);
            if (!seed) bad(opt, v, "a whole number from 0 to 18446744073709551615");
            o.settings.seed = *seed;
        };
        t["--vmax"] = [](StormgenOptions& o, auto& opt, auto& v) {
            o.settings.vmax = real(opt, v, 0.0, false, 300.0, "m/s from 0 to 300");
        };
        t["--rmw"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.rmw_km = positive(opt, v); };
        t["--slope"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.eyewall_slope = non_negative(opt, v); };
        t["--max-quadrant"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.max_azimuth_deg = azimuth(opt, v); };
        t["--asymmetry"] = [](StormgenOptions& o, auto& opt, auto& v) {
            // Both halves are checked before either field is assigned, so a bad pair throws with
            // the settings untouched.
            const auto [w, d] = pair_of(opt, v, 0.0, 1.0, "WIND,DBZ: two fractions from 0 to 1");
            o.settings.wind_asymmetry = w;
            o.settings.dbz_asymmetry = d;
        };
        t["--motion"] = [](StormgenOptions& o, auto& opt, auto& v) {
            // Here w is just the second half of the pair and becomes motion_v.
            const auto [u, w] = pair_of(opt, v, -100.0, 100.0, "U,V: two speeds in m/s from -100 to 100");
            o.settings.motion_u = u;
            o.settings.motion_v = w;
        };
        t["--tilt"] = [](StormgenOptions& o, auto& opt, auto& v) {
            const auto [x, y] = pair_of(opt, v, -10.0, 10.0, "TX,TY: two slopes in km per km of height from -10 to 10");
            o.settings.tilt_x = x;
            o.settings.tilt_y = y;
        };
        // The help text spells this range out as 0 to 3, so a change to kMaxBands must be matched
        // there.
        t["--bands"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.bands = whole(opt, v, 0, kMaxBands); };
        t["--band-pitch"] = [](StormgenOptions& o, auto& opt, auto& v) {
            o.settings.band_pitch_deg = real(opt, v, 0.0, true, 80.0, "degrees greater than 0, at most 80");
        };
        // The angle is stored as given, without the wrapping that --max-quadrant applies.
        t["--band-phase"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.band_phase_deg = any_real(opt, v); };
        t["--band-outer"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.band_outer_km = positive(opt, v); };
        t["--melting-level"] = [](StormgenOptions& o, auto& opt, auto& v) {
            o.settings.melting_level_km = any_real(opt, v);
        };
        t["--legs"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.legs = whole(opt, v, 0, 8); };
        t["--leg-heading"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.leg_heading_deg = any_real(opt, v); };
        t["--leg-length"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.leg_length_km = non_negative(opt, v); };
        t["--swath"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.swath_km = positive(opt, v); };
        t["--coverage"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.coverage_km = positive(opt, v); };
        t["--holes"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.holes = whole(opt, v, 0, 100); };
        t["--shadow"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.shadow_km = non_negative(opt, v); };
        t["--gaps"] = [](StormgenOptions& o, auto& opt, auto& v) {
            o.settings.gap_fraction = real(opt, v, 0.0, false, 1.0, "a fraction from 0 to 1");
        };
        t["--padding"] = [](StormgenOptions& o, auto& opt, auto& v) { o.settings.padding = whole(opt, v, 0, kMaxPadding); };
        // Nothing is checked yet: a malformed assignment is accepted here and refused in
        // stormgen_header. The order given is kept.
        t["--set"] = [](StormgenOptions& o, auto&, auto& v) { o.sets.push_back(v); };
        return t;
    }();
    return table;
}

}  // namespace

std::string stormgen_usage() {
    // Numbers streamed from d follow the defaults in StormSettings, but the ranges and the
    // defaults "wind", "NE" and "none" are plain text and must be edited by hand.
    const StormSettings d;  // the defaults, shown in brackets
    std::ostringstream u;
    u << "usage: stormgen -o FILE [options]\n"
         "\n"
         "Writes a synthetic tropical-cyclone analysis file, shaped like an airborne radar composite.\n"
         "\n"
         "Options:\n"
         "  -o, --output FILE        the analysis file to write\n"
      << "  --imax N --jmax N --kmax N   grid sizes, 1 to 100000 each (" << d.imax << " " << d.jmax << " " << d.kmax
      << ")\n"
      << "  --dx KM --dy KM --dz KM  grid spacings (" << d.dx << " " << d.dy << " " << d.dz << ")\n"
      << "  --z0 KM                  height of the lowest level (" << d.z0 << ")\n"
      << "  --encoding wind|ruv      plane encoding (wind)\n"
      << "  --seed N                 seed of the gaps, holes and noise (" << d.seed << ")\n"
      << "  --vmax MS --rmw KM       peak storm-relative wind and its radius at the surface (" << d.vmax << " "
      << d.rmw_km << ")\n"
      << "  --slope KM/KM            outward slope of the eyewall with height (" << d.eyewall_slope << ")\n"
      << "  --max-quadrant Q         strongest eyewall: NE, SE, SW, NW or an azimuth in degrees (NE)\n"
      << "  --asymmetry W,D          wavenumber-one amplitude of the wind and the reflectivity (" << d.wind_asymmetry
      << "," << d.dbz_asymmetry << ")\n"
      << "  --motion U,V             storm motion added to the vortex, m/s (" << d.motion_u << "," << d.motion_v
      << ")\n"
      << "  --tilt TX,TY             the centre at height z lies TX·z km east and TY·z km north (" << d.tilt_x << ","
      << d.tilt_y << ")\n"
      << "  --bands N                spiral rainbands, 0 to 3 (" << d.bands << ")\n"
      << "  --band-pitch DEG         crossing angle of the bands (" << d.band_pitch_deg << ")\n"
      << "  --band-phase DEG         azimuth of the first band at its reference radius (" << d.band_phase_deg << ")\n"
      << "  --band-outer KM          outer end of the first band (" << d.band_outer_km << ")\n"
      << "  --melting-level KM       height of the bright band (" << d.melting_level_km << ")\n"
      << "  --legs N                 flight legs through the centre, 0 (everywhere seen) to 8 (" << d.legs << ")\n"
      << "  --leg-heading DEG        heading of the first leg (" << d.leg_heading_deg << ")\n"
      << "  --leg-length KM          distance from the centre to each end of a leg (" << d.leg_length_km << ")\n"
      << "  --swath KM               radar range on either side of a leg (" << d.swath_km << ")\n"
      << "  --coverage KM            data beyond this radius are missing (none)\n"
      << "  --holes N                seeded holes in the coverage, 0 to 100 (" << d.holes << ")\n"
      << "  --shadow KM              length of the shadows behind the heaviest rain, 0: none (" << d.shadow_km
      << ")\n"
      << "  --gaps FRACTION          share of points missing at random (" << d.gap_fraction << ")\n"
      << "  --padding BYTES          extra bytes at the end of every plane record, at most 1048576 (" << d.padding
      << ")\n"
      << "  --set NAME=VALUE         set a header field after the others (repeatable)\n"
         "  -h, --help, -V, --version  show this text, the version\n"
         "\n"
         "The formulas that place every feature are in tools/stormgen/storm.h.\n"
         "Exit status: 0 written, 1 the file could not be written, 2 a bad command line.\n";
    return u.str();
}

// Reads the arguments left to right; args must not include the program name, since the first entry
// is treated as an option. Help and version return at once, before the checks for an output name
// and grid size, so either works alone. An error in an earlier argument still throws first.
StormgenOptions parse_stormgen_options(const std::vector<std::string>& args) {
    StormgenOptions o;
    for (std::size_t n = 0; n < args.size(); ++n) {
        const std::string& a = args[n];
        if (is_help_option(a)) {
            o.help = true;
            return o;
        }
        if (is_version_option(a)) {
            o.version = true;
            return o;
        }
        const auto setter = setters().find(a);
        if (setter == setters().end()) throw OptionError("unknown option '" + a + "'");
        // The next argument is taken as the value whatever it looks like. That lets "--tilt -1,2"
        // work, and it also means "-o --help" names a file "--help".
        if (n + 1 >= args.size()) throw OptionError(a + ": missing value");
        setter->second(o, a, args[++n]);
    }
    if (o.output.empty()) throw OptionError("no output file given (-o FILE)");
    // The cast makes the whole product 64-bit; at the size limits it is 10^15, which fits. A grid
    // of 2000 x 2000 x 600 has 2,400,000,000 points and is refused, though each size is allowed.
    // The check waits until here because the sizes may come in any order.
    const auto points = static_cast<std::int64_t>(o.settings.imax) * o.settings.jmax * o.settings.kmax;
    if (points > kMaxPoints) {
        throw OptionError("a grid of " + std::to_string(o.settings.imax) + " x " + std::to_string(o.settings.jmax) + " x " +
                          std::to_string(o.settings.kmax) + " points is too large (at most " + std::to_string(kMaxPoints) +
                          ")");
    }
    return o;
}

// Applies the --set assignments in the order given, over the header derived from the settings.
// They alter the header alone: o.settings stays as parsed, and that is what write_storm receives
// beside the header.
Header stormgen_header(const StormgenOptions& o) {
    Header header = storm_header(o.settings);
    for (const auto& assignment : o.sets) {
        const auto eq = assignment.find('=');
        // The first '=' ends the name, so a value may itself contain '='. Without one, field is
        // empty and the test below stops before it uses eq + 1.
        const auto field = eq == std::string::npos ? std::nullopt : find_header_field(assignment.substr(0, eq));
        if (!field || !set_header_field(header, *field, assignment.substr(eq + 1))) {
            throw OptionError("--set " + assignment + ": unknown field or bad value");
        }
    }
    return header;
}

// Two try blocks keep the exit statuses apart: OptionError from parsing or from --set gives
// kUsageStatus, and any standard exception while writing gives 1. The header is finished before
// write_storm is called, so a bad --set is reported before any output is attempted. Other
// exceptions from the first block pass to the caller.
int run_stormgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    StormgenOptions options;
    Header header;
    try {
        options = parse_stormgen_options(args);
        if (options.help) {
            // The names --set takes, wrapped as the options are.
            out << stormgen_usage() << "\nHeader fields (for --set):\n";
            std::istringstream names(header_field_names());
            std::string line, name;
            while (names >> name) {
                // The 1 counts the joining space: a 50-character line takes a 5-character name,
                // reaching 56, but a 6-character name starts a new line. Testing for an empty line
                // first keeps an overlong name from printing a blank line before it.
                if (!line.empty() && line.size() + 1 + name.size() > 56) {
                    out << "  " << line << "\n";
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + name;
            }
            // The loop prints a line only when the next name does not fit, so the last one is
            // still pending here.
            out << "  " << line << "\n";
            return 0;
        }
        if (options.version) {
            out << version_line("stormgen") << "\n";
            return 0;
        }
        header = stormgen_header(options);
    } catch (const OptionError& e) {
        err << usage_error("stormgen", e.what(), "usage: stormgen -o FILE [options]") << "\n";
        return kUsageStatus;
    }
    try {
        write_storm(options.output, header, options.settings);
    } catch (const std::exception&) {
        err << failure_line("stormgen", options.output) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace radar

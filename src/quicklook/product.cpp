/*
 * Turns a request for a plan view into a filled PlanData: the shaded grid, its colour scale, the
 * wording and, for the wind pictures, barbs in knots. read_plan first refuses pairs of product and
 * picture that cannot work, then finds a level with level_near and either hands over to wind_plan
 * or field_plan or fills the tangential and radial pictures itself. These leave the height and its
 * label to read_plan, which sets them last from the level found. Winds pass through unit_factor
 * and scaled on their way to the shading, so the data and the colour scale must be given the same
 * SpeedUnit.
 */
#include "quicklook/product.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::quicklook {

namespace {

// Marks a missing value. NaN is the one value unequal to itself, which is what the tests of the
// form v == v below rely on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kKnotsPerMs = 1.94384;

std::string km_text(double km) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f km", km);
    return buf;
}

// The heights of `levels` in words: "0.5 to 18.5 km every 0.5 km", or each
// of them where they are not evenly spaced.
std::string levels_text(const std::vector<double>& levels) {
    // One level has no step, and the lines below read levels[1], so it is dealt with first. The
    // list must not be empty; level_near returns before it could pass an empty one.
    if (levels.size() == 1) return "the one level at " + km_text(levels[0]);
    // Two levels would count as even whatever their distance, so they are listed by value instead.
    bool even = levels.size() > 2;
    const double step = levels[1] - levels[0];
    for (std::size_t n = 1; n < levels.size(); ++n) {
        // Each gap is held against the first one. The tolerance of 1e-6 km is a millimetre, enough
        // to absorb rounding in steps such as 0.1 that have no exact binary form.
        if (std::fabs(levels[n] - levels[n - 1] - step) > 1e-6) even = false;
    }
    if (even) {
        return "the levels from " + step_number(levels.front(), step) + " to " + step_number(levels.back(), step) +
               " km every " + step_number(step, step) + " km";
    }
    std::string s = "the levels at ";
    for (std::size_t n = 0; n < levels.size(); ++n) {
        char buf[32];
        // Rounds to whole metres, and %g then drops trailing zeros: 2.0004 is written as 2, and
        // 2.5 stays 2.5.
        std::snprintf(buf, sizeof buf, "%g", std::round(levels[n] * 1000.0) / 1000.0);
        s += (n ? ", " : "") + std::string(buf);
    }
    return s + " km";
}

// Multiplies in double and narrows once at the end. Missing values need no test, since NaN times a
// factor is still NaN; a factor of exactly 1 returns the values untouched.
std::vector<float> scaled(const Field& f, double factor) {
    if (factor == 1.0) return f;
    std::vector<float> out(f.size());
    for (std::size_t n = 0; n < f.size(); ++n) out[n] = static_cast<float>(static_cast<double>(f[n]) * factor);
    return out;
}

// The factor from the units a wind is stored in to the units it is shaded in.
double unit_factor(bool stored_in_knots, SpeedUnit shaded) {
    // The two sides agree when both mean knots or both mean metres per second. Otherwise 20 knots
    // become 20 / 1.94384 = 10.3 m/s, and 10 m/s become 19.4 knots.
    if (stored_in_knots == (shaded == SpeedUnit::knots)) return 1.0;
    return stored_in_knots ? 1.0 / kKnotsPerMs : kKnotsPerMs;
}

// Leaves the barbs and height_km unset, so this picture carries neither wind nor level; the caller
// fills the grid.
void set_column_maximum(PlanData& p, const readback::PlanReader& reader) {
    p.shade = reader.column_maximum();
    p.scale = reflectivity_scale();
    p.what = "Maximum reflectivity";
    p.where = "column maximum";
    p.tag = "maxdbz";
}

// The wind in knots for the barbs, NaN where either component is missing.
void set_barbs(PlanData& p, const readback::Wind& w) {
    const double factor = w.knots ? 1.0 : kKnotsPerMs;
    p.u_kt.resize(w.u.size());
    p.v_kt.resize(w.v.size());
    for (std::size_t n = 0; n < w.u.size(); ++n) {
        // False as soon as one component is NaN, and then both are blanked, so that no barb is
        // made from half a vector. The loop runs over u and indexes v with it, so the two must be
        // equally long.
        const bool both = w.u[n] == w.u[n] && w.v[n] == w.v[n];
        p.u_kt[n] = both ? static_cast<float>(static_cast<double>(w.u[n]) * factor) : kNaN;
        p.v_kt[n] = both ? static_cast<float>(static_cast<double>(w.v[n]) * factor) : kNaN;
    }
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold beyond ASCII.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name fit for a file's: letters, digits, '-' and '_' kept, others '_'.
std::string file_word(const std::string& s) {
    std::string out = s;
    for (char& c : out) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    }
    return out;
}

// What a three-dimensional field is, by its standard name, or by the
// product's own name, or by its units.
enum class FieldKind { reflectivity, vertical, speed, radial, tangential, component, other };

// The first match wins, so units of dBZ alone make a field a reflectivity whatever it is called.
// Units are compared without regard to case, names and standard names exactly.
FieldKind kind_of(const readback::FieldInfo& f) {
    const std::string name = f.name, sn = f.standard_name;
    if (sn == "equivalent_reflectivity_factor" || name == "REFLECTIVITY" || lower(f.units) == "dbz") {
        return FieldKind::reflectivity;
    }
    if (sn == "upward_air_velocity" || name == "W") return FieldKind::vertical;
    if (sn == "wind_speed" || name == "WIND_SPEED") return FieldKind::speed;
    if (name == "RADIAL_WIND") return FieldKind::radial;
    if (name == "TANGENTIAL_WIND") return FieldKind::tangential;
    if (sn == "eastward_wind" || sn == "northward_wind" || name == "U" || name == "V") return FieldKind::component;
    return FieldKind::other;
}

PlanData field_plan(const readback::PlanReader& reader, const ProductInfo& info, const PlanRequest& r,
                    std::size_t k) {
    const readback::FieldInfo f = reader.field(r.var);
    const FieldKind kind = kind_of(f);
    const bool horizontal_wind = kind == FieldKind::speed || kind == FieldKind::radial ||
                                 kind == FieldKind::tangential || kind == FieldKind::component;
    // The vertical wind is not among the horizontal ones, so a unit asked for with it is refused
    // here too rather than silently ignored.
    if (r.units && !horizontal_wind) {
        throw InputError(info.file, "--units applies to the horizontal winds, and " + f.name + " is none of them");
    }
    // The rfind at position 0 is a test for a beginning, so "kn", "knot" and "knots" all pass, as
    // does "kt", in either case. Other units are treated as metres per second.
    const bool stored_in_knots = lower(f.units).rfind("kn", 0) == 0 || lower(f.units) == "kt";
    const SpeedUnit unit = r.units.value_or(stored_in_knots ? SpeedUnit::knots : SpeedUnit::metres_per_second);
    PlanData p;
    p.grid = reader.grid();
    p.shade = reader.level(f.name, k);
    if (horizontal_wind) p.shade = scaled(p.shade, unit_factor(stored_in_knots, unit));
    switch (kind) {
        case FieldKind::reflectivity: p.scale = reflectivity_scale(); break;
        case FieldKind::vertical: p.scale = vertical_wind_scale(); break;
        case FieldKind::speed: p.scale = wind_speed_scale(unit); break;
        case FieldKind::radial: p.scale = radial_wind_scale(unit); break;
        case FieldKind::tangential: p.scale = tangential_wind_scale(unit); break;
        case FieldKind::component: p.scale = component_wind_scale(unit); break;
        case FieldKind::other: {
            // The range starts inverted, so the first valid value sets both ends. A field with no
            // valid value at all passes on lo above hi.
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (float v : p.shade) {
                if (v == v) {
                    lo = std::min(lo, static_cast<double>(v));
                    hi = std::max(hi, static_cast<double>(v));
                }
            }
            p.scale = scale_for_range(lo, hi, f.units);
            break;
        }
    }
    // The field in words, its name in the file beside them.
    const bool eastward = f.standard_name == "eastward_wind" || f.name == "U";
    switch (kind) {
        case FieldKind::reflectivity: p.what = "Reflectivity (" + f.name + ", dBZ)"; break;
        case FieldKind::vertical: p.what = "Vertical wind (" + f.name + ", upward positive)"; break;
        case FieldKind::speed: p.what = "Wind speed (" + f.name + ")"; break;
        case FieldKind::radial: p.what = "Radial wind (" + f.name + ", outward positive)"; break;
        case FieldKind::tangential: p.what = "Tangential wind (" + f.name + ", counter-clockwise positive)"; break;
        case FieldKind::component: p.what = std::string(eastward ? "Eastward" : "Northward") + " wind (" + f.name + ")"; break;
        case FieldKind::other: p.what = f.long_name.empty() ? f.name : f.name + " (" + f.long_name + ")"; break;
    }
    p.tag = "field_" + file_word(f.name);
    return p;
}

// The storm's motion, m/s, in words: "2.7 m/s toward 292°".
std::string motion_text(const readback::StormMotion& m) {
    // Taking the eastward part first makes this a bearing clockwise from north. For 2.5 m/s
    // westward and 1.0 northward, atan2(-2.5, 1.0) is -68.2 degrees, which becomes 291.8 and
    // prints as "2.7 m/s toward 292°".
    double toward = std::atan2(m.eastward, m.northward) * 180.0 / 3.14159265358979323846;
    if (toward < 0) toward += 360.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f m/s toward %.0f\u00b0", std::hypot(m.eastward, m.northward), toward);
    return buf;
}

PlanData wind_plan(const readback::PlanReader& reader, const ProductInfo& info, const PlanRequest& r,
                   std::size_t k) {
    PlanData p;
    p.grid = reader.grid();
    readback::Wind w = reader.wind(k);
    const bool display = info.kind == ProductKind::wind_display;
    const SpeedUnit unit =
        r.units.value_or(display ? SpeedUnit::knots : SpeedUnit::metres_per_second);
    if (r.storm_relative) {
        if (!info.motion) {
            throw InputError(info.file,
                             "the " + what_it_is(info) + " records no storm motion (the settings attributes EASTWARD "
                             "STORM MOTION (METERS PER SECOND) and NORTHWARD STORM MOTION (METERS PER SECOND)), so "
                             "--storm-relative cannot take it out");
        }
        // The motion is recorded in m/s and must be in the wind's own unit before it is
        // subtracted: 5 m/s takes 9.7 from a component stored in knots.
        const double to_stored = w.knots ? kKnotsPerMs : 1.0;
        const float cu = static_cast<float>(info.motion->eastward * to_stored);
        const float cv = static_cast<float>(info.motion->northward * to_stored);
        // Changes w in place, ahead of set_barbs and the shading, so that both show the same
        // storm-relative wind. Missing values stay NaN.
        for (std::size_t n = 0; n < w.u.size(); ++n) {
            w.u[n] -= cu;
            w.v[n] -= cv;
        }
        p.what = "Storm-relative wind speed (storm motion of " + motion_text(*info.motion) + " taken out)";
        p.barbs = "the storm-relative wind";
        p.tag = "wind_storm_relative";
    } else {
        p.what = "Wind speed";
        p.tag = "wind";
    }
    set_barbs(p, w);
    // A stored speed cannot serve once the motion is taken out, because a speed has no direction
    // to subtract from, so it is computed anew from the components. A display product's speed is
    // computed the same way.
    if (display || r.storm_relative) {
        p.shade.resize(w.u.size());
        for (std::size_t n = 0; n < p.shade.size(); ++n) p.shade[n] = std::hypot(w.u[n], w.v[n]);
        p.shade = scaled(p.shade, unit_factor(w.knots, unit));
    } else {
        // WIND_SPEED is taken to be in m/s here, whereas the branch above goes by the unit the
        // components came in.
        p.shade = scaled(reader.level("WIND_SPEED", k), unit_factor(false, unit));
    }
    p.scale = wind_speed_scale(unit);
    return p;
}

}  // namespace

// These words serve three ends: the names accepted after -p, the text of messages and the tags in
// file names, so changing one changes all of them.
std::string picture_name(Picture p) {
    switch (p) {
        case Picture::automatic: return "auto";
        case Picture::maxdbz: return "maxdbz";
        case Picture::wind: return "wind";
        case Picture::tangential: return "tangential";
        case Picture::radial: return "radial";
        case Picture::section: return "section";
        case Picture::field: return "field";
        case Picture::azimean: return "azimean";
        case Picture::intensity: return "intensity";
    }
    return "picture";
}

bool has_height(Picture p) {
    return p == Picture::wind || p == Picture::tangential || p == Picture::radial || p == Picture::field;
}

std::size_t level_near(const std::vector<double>& levels, double want, bool given, const std::string& file) {
    const std::size_t k = readback::nearest(levels, want);
    // A default height is never refused, however far away the nearest level is; only a height the
    // user gave goes on to the range check.
    if (!given || levels.empty()) return k;
    const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    // With levels from 0.5 to 18.5 km every 0.5 km, heights from 0.25 to 18.75 km pass. A single
    // level has no spacing, so the margin is zero and only its own height will do. The 1e-9 in the
    // test lets a height exactly on the limit through despite rounding.
    const double half_lo = n > 1 ? 0.5 * std::fabs(levels[1] - levels[0]) : 0.0;
    const double half_hi = n > 1 ? 0.5 * std::fabs(levels[n - 1] - levels[n - 2]) : 0.0;
    if (want < *lo - half_lo - 1e-9 || want > *hi + half_hi + 1e-9) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", want);
        throw InputError(file, std::string("no level near ") + buf + " km: the file holds " + levels_text(levels));
    }
    return k;
}

PlanData read_plan(const NcFile& nc, const ProductInfo& info, const PlanRequest& r) {
    if (info.kind == ProductKind::profile) {
        throw InputError(info.file, "a profile product holds a radius-height section, not a plan view (the " +
                                        picture_name(r.picture) + " picture needs a volume or display product)");
    }
    const readback::PlanReader reader(nc, info);
    if (r.picture == Picture::maxdbz) {
        if (info.kind == ProductKind::wind_display) {
            throw InputError(info.file, "a wind display product holds only the earth-relative wind (the maxdbz "
                                        "picture needs a volume product)");
        }
        PlanData p;
        p.grid = reader.grid();
        set_column_maximum(p, reader);
        return p;
    }
    if (info.kind == ProductKind::maxdbz_display) {
        // Called only for the error it may throw; its result is dropped, because the throw below
        // ends the request in either case.
        if (r.picture == Picture::field) reader.field(r.var);  // names what there is
        throw InputError(info.file, "a maximum-reflectivity display product holds no wind (its wind display "
                                    "product does)");
    }
    // Past this point a wind display product can only be asked for its wind, so field_plan and the
    // tangential and radial branch do not have to deal with one.
    if (info.kind == ProductKind::wind_display && r.picture != Picture::wind) {
        if (r.picture == Picture::field) reader.field(r.var);
        throw InputError(info.file, "a wind display product holds only the earth-relative wind (the " +
                                        picture_name(r.picture) + " picture needs a volume product)");
    }
    const std::vector<double> levels = reader.levels();
    // Must come before level_near, whose result is used below to index levels.
    if (levels.empty()) throw InputError(info.file, "no wind levels (u_NNNNN and v_NNNNN variables)");
    const std::size_t k = level_near(levels, r.height_km, r.height_given, info.file);
    PlanData p;
    if (r.picture == Picture::wind) {
        p = wind_plan(reader, info, r, k);
    } else if (r.picture == Picture::field) {
        p = field_plan(reader, info, r, k);
    } else {
        // Shading and barbs differ here: the colours show one component about the centre, while
        // the barbs show the whole wind at that level.
        const SpeedUnit unit = r.units.value_or(SpeedUnit::metres_per_second);
        p.grid = reader.grid();
        set_barbs(p, reader.wind(k));
        const bool tangential = r.picture == Picture::tangential;
        p.shade = scaled(reader.level(tangential ? "TANGENTIAL_WIND" : "RADIAL_WIND", k), unit_factor(false, unit));
        p.scale = tangential ? tangential_wind_scale(unit) : radial_wind_scale(unit);
        p.what = tangential ? "Tangential wind about the storm centre (counter-clockwise positive)"
                            : "Radial wind about the storm centre (outward positive)";
        p.tag = picture_name(r.picture);
    }
    // The label comes from the level found, not the height asked for: 2.1 km with levels every 0.5
    // km is labelled "2.0 km".
    p.height_km = levels[k];
    p.where = km_text(levels[k]);
    return p;
}

// Leaves height_given false, so the nearest level is taken without a range check, and leaves units
// and storm_relative at their defaults.
PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km) {
    PlanRequest r;
    r.picture = picture;
    r.height_km = height_km;
    return read_plan(nc, info, r);
}

}  // namespace radar::quicklook

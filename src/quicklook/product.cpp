#include "quicklook/product.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>

#include "files/errors.h"
#include "product/kit.h"
#include "text/fields.h"

namespace radar::quicklook {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kKnotsPerMs = 1.94384;

// The system's rule: a value is present when it is greater than -900.
float present_or_nan(float v) { return std::isfinite(v) && v > -900.0f ? v : kNaN; }

std::string trimmed(std::string s) {
    const auto last = s.find_last_not_of(" \t\r\n");
    s.erase(last == std::string::npos ? 0 : last + 1);
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::optional<std::string> text_att(const NcFile& nc, int varid, const char* name) {
    const auto a = nc.find_att(varid, name);
    if (!a || a->type != NC_CHAR) return std::nullopt;
    return nc.att_text(varid, name);
}

std::optional<double> number_att(const NcFile& nc, int varid, const char* name) {
    const auto a = nc.find_att(varid, name);
    if (!a || a->type == NC_CHAR || a->length < 1) return std::nullopt;
    return nc.att_numbers(varid, name).front();
}

std::string dims_text(const std::vector<std::string>& names) {
    std::string s = "(";
    for (std::size_t n = 0; n < names.size(); ++n) s += (n ? ", " : "") + names[n];
    return s + ")";
}

// The variable `name` with exactly the dimensions `dims`, slowest first.
NcVar require_var(const NcFile& nc, const ProductInfo& info, const std::string& name,
                  const std::vector<std::string>& dims) {
    const auto id = nc.find_var(name);
    if (!id) throw InputError(info.file, "no variable " + name + " (a " + kind_name(info.kind) + " holds one)");
    NcVar v = nc.var(*id);
    std::vector<std::string> got;
    for (int d : v.dimids) got.push_back(nc.dim(d).name);
    if (got != dims) {
        throw InputError(info.file, "variable " + name + " has the dimensions " + dims_text(got) + ", not " +
                                        dims_text(dims));
    }
    for (std::size_t n = 0; n < v.shape.size(); ++n) {
        if (v.shape[n] == 0) throw InputError(info.file, "variable " + name + " is empty (dimension " + dims[n] + ")");
    }
    return v;
}

std::vector<float> read_floats(const NcFile& nc, const NcVar& v) {
    std::vector<float> values(nc.checked_size(v));
    nc.get_var(v.id, values);
    return values;
}

std::vector<double> read_doubles(const NcFile& nc, const NcVar& v) {
    std::vector<double> values(nc.checked_size(v));
    nc.get_var(v.id, values);
    return values;
}

bool strictly_monotonic(const double* first, std::size_t n, std::size_t stride) {
    if (n < 2) return true;
    const bool up = first[stride] > first[0];
    for (std::size_t m = 1; m < n; ++m) {
        const double a = first[(m - 1) * stride], b = first[m * stride];
        if (!std::isfinite(a) || !std::isfinite(b) || (up ? !(b > a) : !(b < a))) return false;
    }
    return true;
}

void check_grid(const GeoGrid& g, const ProductInfo& info, const char* lat_name, const char* lon_name) {
    if (g.ni < 2 || g.nj < 2) {
        throw InputError(info.file, "a grid of " + std::to_string(g.ni) + " x " + std::to_string(g.nj) +
                                        " columns is too small for a plan view (2 x 2 at least)");
    }
    if (!strictly_monotonic(g.row_lat.data(), g.row_lat.size(), 1)) {
        throw InputError(info.file, std::string(lat_name) + " does not change steadily from row to row");
    }
    for (int j = 0; j < g.nj; ++j) {
        if (!strictly_monotonic(&g.lon[static_cast<std::size_t>(g.ni * j)], static_cast<std::size_t>(g.ni), 1)) {
            throw InputError(info.file, std::string(lon_name) + " does not change steadily along grid row " +
                                            std::to_string(j + 1));
        }
    }
}

// The index of the value nearest `want`.
std::size_t nearest(const std::vector<double>& values, double want) {
    std::size_t best = 0;
    for (std::size_t n = 1; n < values.size(); ++n) {
        if (std::fabs(values[n] - want) < std::fabs(values[best] - want)) best = n;
    }
    return best;
}

std::string km_text(double km) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f km", km);
    return buf;
}

// --- volume product -------------------------------------------------------

struct VolumeShape {
    std::size_t ni, nj, nk, nt;
};

VolumeShape volume_shape(const NcFile& nc, const ProductInfo& info, GeoGrid& grid) {
    const NcVar refl = require_var(nc, info, "REFLECTIVITY", {"x", "y", "level", "time"});
    const VolumeShape s{refl.shape[0], refl.shape[1], refl.shape[2], refl.shape[3]};
    const NcVar lat = require_var(nc, info, "LATITUDE", {"x", "y", "time"});
    const NcVar lon = require_var(nc, info, "LONGITUDE", {"x", "y", "time"});
    const std::vector<double> lats = read_doubles(nc, lat);
    const std::vector<double> lons = read_doubles(nc, lon);
    grid.ni = static_cast<int>(s.ni);
    grid.nj = static_cast<int>(s.nj);
    grid.row_lat.assign(s.nj, 0.0);
    grid.lon.assign(s.ni * s.nj, 0.0);
    for (std::size_t j = 0; j < s.nj; ++j) {
        grid.row_lat[j] = lats[j * s.nt];
        for (std::size_t i = 0; i < s.ni; ++i) {
            const std::size_t at = (i * s.nj + j) * s.nt;
            if (std::fabs(lats[at] - grid.row_lat[j]) > 1e-4) {
                throw InputError(info.file, "LATITUDE varies along grid row " + std::to_string(j + 1) +
                                                ": the rows are not east-west lines");
            }
            grid.lon[i + s.ni * j] = lons[at];
        }
    }
    check_grid(grid, info, "LATITUDE", "LONGITUDE");
    return s;
}

std::vector<double> volume_levels(const NcFile& nc, const ProductInfo& info, std::size_t nk) {
    const NcVar level = require_var(nc, info, "level", {"level"});
    if (level.size() != nk) throw InputError(info.file, "variable level does not match the dimension level");
    return read_doubles(nc, level);
}

// Level k of a volume field, [i + ni*j].
Field volume_level(const NcFile& nc, const ProductInfo& info, const char* name, const VolumeShape& s, std::size_t k) {
    const NcVar v = require_var(nc, info, name, {"x", "y", "level", "time"});
    if (v.shape[0] != s.ni || v.shape[1] != s.nj || v.shape[2] != s.nk) {
        throw InputError(info.file, std::string("variable ") + name + " does not have the shape of REFLECTIVITY");
    }
    std::vector<float> slab(s.ni * s.nj);
    const std::size_t start[4] = {0, 0, k, 0};
    const std::size_t count[4] = {s.ni, s.nj, 1, 1};
    nc.get_vara(v.id, start, count, slab);
    Field out(s.ni * s.nj);
    for (std::size_t i = 0; i < s.ni; ++i) {
        for (std::size_t j = 0; j < s.nj; ++j) out[i + s.ni * j] = present_or_nan(slab[i * s.nj + j]);
    }
    return out;
}

PlanData volume_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km) {
    PlanData p;
    const VolumeShape s = volume_shape(nc, info, p.grid);
    if (picture == Picture::maxdbz) {
        const NcVar refl = nc.var("REFLECTIVITY");
        const std::vector<float> all = read_floats(nc, refl);
        p.shade.assign(s.ni * s.nj, kNaN);
        for (std::size_t i = 0; i < s.ni; ++i) {
            for (std::size_t j = 0; j < s.nj; ++j) {
                float m = kNaN;
                const float* column = &all[(i * s.nj + j) * s.nk * s.nt];
                for (std::size_t k = 0; k < s.nk; ++k) {
                    const float v = present_or_nan(column[k * s.nt]);
                    if (v == v && !(v <= m)) m = v;
                }
                p.shade[i + s.ni * j] = m;
            }
        }
        p.scale = reflectivity_scale();
        p.what = "Maximum reflectivity";
        p.where = "column maximum";
        return p;
    }
    const std::vector<double> levels = volume_levels(nc, info, s.nk);
    const std::size_t k = nearest(levels, height_km);
    p.height_km = levels[k];
    p.where = km_text(levels[k]);
    const Field u = volume_level(nc, info, "U", s, k);
    const Field v = volume_level(nc, info, "V", s, k);
    p.u_kt.resize(u.size());
    p.v_kt.resize(v.size());
    for (std::size_t n = 0; n < u.size(); ++n) {
        const bool both = u[n] == u[n] && v[n] == v[n];
        p.u_kt[n] = both ? static_cast<float>(static_cast<double>(u[n]) * kKnotsPerMs) : kNaN;
        p.v_kt[n] = both ? static_cast<float>(static_cast<double>(v[n]) * kKnotsPerMs) : kNaN;
    }
    if (picture == Picture::wind) {
        p.shade = volume_level(nc, info, "WIND_SPEED", s, k);
        p.scale = wind_speed_scale(SpeedUnit::metres_per_second);
        p.what = "Wind speed";
    } else if (picture == Picture::tangential) {
        p.shade = volume_level(nc, info, "TANGENTIAL_WIND", s, k);
        p.scale = tangential_wind_scale();
        p.what = "Tangential wind about the storm centre (counter-clockwise positive)";
    } else {
        p.shade = volume_level(nc, info, "RADIAL_WIND", s, k);
        p.scale = radial_wind_scale();
        p.what = "Radial wind about the storm centre (outward positive)";
    }
    return p;
}

// --- display products -----------------------------------------------------

GeoGrid display_grid(const NcFile& nc, const ProductInfo& info) {
    const NcVar lats = require_var(nc, info, "lats", {"lats"});
    const NcVar lons = require_var(nc, info, "lons", {"lons"});
    GeoGrid g;
    g.row_lat = read_doubles(nc, lats);
    const std::vector<double> axis = read_doubles(nc, lons);
    const std::size_t shape[2] = {g.row_lat.size(), axis.size()};
    g.lon.resize(nc.checked_count(shape, sizeof(float), "the grid of lats and lons"));
    g.ni = static_cast<int>(axis.size());
    g.nj = static_cast<int>(g.row_lat.size());
    for (std::size_t j = 0; j < g.row_lat.size(); ++j) std::copy(axis.begin(), axis.end(), g.lon.begin() + static_cast<std::ptrdiff_t>(j * axis.size()));
    check_grid(g, info, "lats", "lons");
    return g;
}

// A (lats, lons) field of a display product, [i + ni*j] as stored.
std::vector<double> display_field(const NcFile& nc, const ProductInfo& info, const std::string& name,
                                  const GeoGrid& g) {
    const NcVar v = require_var(nc, info, name, {"lats", "lons"});
    if (v.shape[0] != static_cast<std::size_t>(g.nj) || v.shape[1] != static_cast<std::size_t>(g.ni)) {
        throw InputError(info.file, "variable " + name + " does not match lats and lons");
    }
    return read_doubles(nc, v);
}

struct DisplayLevel {
    std::string u_name, v_name;
    double height_km;
};

std::vector<DisplayLevel> display_levels(const NcFile& nc) {
    static const std::regex kName("u_([0-9]{5})");
    std::vector<DisplayLevel> levels;
    for (const NcVar& v : nc.vars()) {
        std::smatch m;
        if (!std::regex_match(v.name, m, kName)) continue;
        const std::string v_name = "v_" + m[1].str();
        if (!nc.find_var(v_name)) continue;
        levels.push_back({v.name, v_name, std::stoi(m[1].str()) / 1000.0});
    }
    return levels;
}

// The wind of a display level: a missing wind is stored there as zero with
// the sign bit set in both components (a present calm wind is +0).
void display_wind(const NcFile& nc, const ProductInfo& info, const DisplayLevel& level, const GeoGrid& g, Field& u,
                  Field& v) {
    const std::vector<double> us = display_field(nc, info, level.u_name, g);
    const std::vector<double> vs = display_field(nc, info, level.v_name, g);
    u.resize(us.size());
    v.resize(vs.size());
    for (std::size_t n = 0; n < us.size(); ++n) {
        const bool stored_missing = us[n] == 0.0 && vs[n] == 0.0 && std::signbit(us[n]) && std::signbit(vs[n]);
        const bool present = !stored_missing && std::isfinite(us[n]) && std::isfinite(vs[n]) && us[n] > -900.0 &&
                             vs[n] > -900.0;
        u[n] = present ? static_cast<float>(us[n]) : kNaN;
        v[n] = present ? static_cast<float>(vs[n]) : kNaN;
    }
}

PlanData display_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km) {
    PlanData p;
    p.grid = display_grid(nc, info);
    if (info.kind == ProductKind::maxdbz_display) {
        if (picture != Picture::maxdbz) {
            throw InputError(info.file, "a maximum-reflectivity display product holds no wind (its wind display "
                                        "product does)");
        }
        const std::vector<double> values = display_field(nc, info, "MAXREFLECTIVITY", p.grid);
        p.shade.resize(values.size());
        for (std::size_t n = 0; n < values.size(); ++n) p.shade[n] = present_or_nan(static_cast<float>(values[n]));
        p.scale = reflectivity_scale();
        p.what = "Maximum reflectivity";
        p.where = "column maximum";
        return p;
    }
    if (picture != Picture::wind) {
        throw InputError(info.file, "a wind display product holds only the earth-relative wind (the " +
                                        picture_name(picture) + " picture needs a volume product)");
    }
    const std::vector<DisplayLevel> levels = display_levels(nc);
    if (levels.empty()) throw InputError(info.file, "no wind levels (u_NNNNN and v_NNNNN variables)");
    std::vector<double> heights;
    for (const auto& l : levels) heights.push_back(l.height_km);
    const DisplayLevel& level = levels[nearest(heights, height_km)];
    display_wind(nc, info, level, p.grid, p.u_kt, p.v_kt);
    p.shade.resize(p.u_kt.size());
    for (std::size_t n = 0; n < p.shade.size(); ++n) p.shade[n] = std::hypot(p.u_kt[n], p.v_kt[n]);
    p.scale = wind_speed_scale(SpeedUnit::knots);
    p.what = "Wind speed";
    p.height_km = level.height_km;
    p.where = km_text(level.height_km);
    return p;
}

// Section fields (radius, heading, height, time): element [i][0][k][0].
Field section_field(const NcFile& nc, const ProductInfo& info, const char* name, std::size_t ni, std::size_t nk) {
    const NcVar v = require_var(nc, info, name, {"radius", "heading", "height", "time"});
    if (v.shape[0] != ni || v.shape[2] != nk) {
        throw InputError(info.file, std::string("variable ") + name + " does not match radius and height");
    }
    const std::vector<float> all = read_floats(nc, v);
    const std::size_t nh = v.shape[1], nt = v.shape[3];
    Field out(ni * nk);
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t k = 0; k < nk; ++k) out[i * nk + k] = present_or_nan(all[((i * nh) * nk + k) * nt]);
    }
    return out;
}

std::vector<float> track_field(const NcFile& nc, const ProductInfo& info, const char* name, std::size_t ni) {
    const NcVar v = require_var(nc, info, name, {"radius"});
    if (v.size() != ni) throw InputError(info.file, std::string("variable ") + name + " does not match radius");
    std::vector<float> values = read_floats(nc, v);
    for (float& x : values) x = present_or_nan(x);
    return values;
}

}  // namespace

std::string kind_name(ProductKind kind) {
    switch (kind) {
        case ProductKind::volume: return "volume product";
        case ProductKind::maxdbz_display: return "maximum-reflectivity display product";
        case ProductKind::wind_display: return "wind display product";
        case ProductKind::profile: return "profile product";
    }
    return "product";
}

std::string picture_name(Picture p) {
    switch (p) {
        case Picture::automatic: return "auto";
        case Picture::maxdbz: return "maxdbz";
        case Picture::wind: return "wind";
        case Picture::tangential: return "tangential";
        case Picture::radial: return "radial";
        case Picture::section: return "section";
    }
    return "picture";
}

ProductKind detect_kind(const NcFile& nc) {
    if (nc.find_var("Radial_wind")) return ProductKind::profile;
    if (nc.find_var("MAXREFLECTIVITY")) return ProductKind::maxdbz_display;
    if (nc.find_var("REFLECTIVITY") && nc.find_var("LATITUDE")) return ProductKind::volume;
    if (!display_levels(nc).empty()) return ProductKind::wind_display;
    throw InputError(nc.name(), "not a product of this system: no REFLECTIVITY with LATITUDE (volume product), "
                                "MAXREFLECTIVITY, u_NNNNN/v_NNNNN wind levels (display products) or Radial_wind "
                                "(profile product)");
}

std::optional<std::int64_t> valid_time(double time_value, const std::string& units, const std::string& fltname) {
    using namespace std::chrono;
    if (!std::isfinite(time_value)) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    const std::string u = trimmed(units);
    if (u.rfind("seconds since", 0) == 0) {
        const int got = std::sscanf(u.c_str() + 13, " %d-%d-%d%*[ T]%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
        if (got < 3) return std::nullopt;
    } else if (u == "seconds" || u.empty()) {
        int parts[3] = {};
        for (std::size_t n = 0; n < 3; ++n) {
            const auto v = read_int_field(columns(fltname, 2 * n + 1, 2 * n + 2));
            if (!v) return std::nullopt;
            parts[n] = *v;
        }
        y = full_year(parts[0]);
        mo = parts[1];
        d = parts[2];
    } else {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    const double total = static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + s + time_value;
    return static_cast<std::int64_t>(std::llround(total));
}

ProductInfo read_info(const NcFile& nc, const std::string& file) {
    ProductInfo info;
    info.file = file;
    info.kind = detect_kind(nc);
    info.storm = trimmed(text_att(nc, NC_GLOBAL, "STMNAME").value_or(""));
    info.flight = trimmed(text_att(nc, NC_GLOBAL, "FLTNAME").value_or(""));
    info.title = trimmed(text_att(nc, NC_GLOBAL, "title").value_or(""));
    if (const auto id = nc.find_var("time")) {
        const NcVar t = nc.var(*id);
        if (t.size() >= 1 && t.type != NC_CHAR) {
            std::vector<double> values(nc.checked_size(t));
            nc.get_var(t.id, values);
            const std::string units = text_att(nc, t.id, "units").value_or(text_att(nc, t.id, "UNITS").value_or(""));
            info.valid_time = valid_time(values.front(), units, text_att(nc, NC_GLOBAL, "FLTNAME").value_or(""));
        }
    }
    if (info.kind == ProductKind::volume) {
        const auto lat = number_att(nc, NC_GLOBAL, "ORIGIN_LATITUDE");
        const auto lon = number_att(nc, NC_GLOBAL, "ORIGIN_LONGITUDE");
        if (lat && lon) info.centre = LatLon{*lat, *lon};
    }
    return info;
}

PlanData read_plan(const NcFile& nc, const ProductInfo& info, Picture picture, double height_km) {
    if (info.kind == ProductKind::profile) {
        throw InputError(info.file, "a profile product holds a radius-height section, not a plan view (the " +
                                        picture_name(picture) + " picture needs a volume or display product)");
    }
    if (info.kind == ProductKind::volume) return volume_plan(nc, info, picture, height_km);
    return display_plan(nc, info, picture, height_km);
}

bool read_display_wind(const NcFile& nc, double height_km, GeoGrid& grid, Field& u_kt, Field& v_kt) {
    ProductInfo info;
    info.file = nc.name();
    info.kind = ProductKind::wind_display;
    const std::vector<DisplayLevel> levels = display_levels(nc);
    if (levels.empty()) return false;
    grid = display_grid(nc, info);
    std::vector<double> heights;
    for (const auto& l : levels) heights.push_back(l.height_km);
    display_wind(nc, info, levels[nearest(heights, height_km)], grid, u_kt, v_kt);
    return true;
}

SectionData read_section(const NcFile& nc, const ProductInfo& info) {
    if (info.kind != ProductKind::profile) {
        throw InputError(info.file, "a " + kind_name(info.kind) + " holds no radius-height section (the section "
                                                                  "picture needs a profile product)");
    }
    SectionData s;
    s.radius = read_doubles(nc, require_var(nc, info, "radius", {"radius"}));
    s.height = read_doubles(nc, require_var(nc, info, "height", {"height"}));
    const std::vector<double> heading = read_doubles(nc, require_var(nc, info, "heading", {"heading"}));
    s.heading = heading.front();
    if (s.ni() < 2 || s.nk() < 2) {
        throw InputError(info.file, "a section of " + std::to_string(s.ni()) + " radii and " +
                                        std::to_string(s.nk()) + " heights is too small to draw (2 x 2 at least)");
    }
    if (!strictly_monotonic(s.radius.data(), s.ni(), 1) || !strictly_monotonic(s.height.data(), s.nk(), 1)) {
        throw InputError(info.file, "radius or height does not change steadily");
    }
    s.tangential = section_field(nc, info, "Tangential_Wind", s.ni(), s.nk());
    s.radial = section_field(nc, info, "Radial_wind", s.ni(), s.nk());
    s.reflectivity = section_field(nc, info, "REFLECTIVITY", s.ni(), s.nk());
    s.speed = section_field(nc, info, "Wind_Speed", s.ni(), s.nk());
    s.altitude_km = track_field(nc, info, "altitude", s.ni());
    s.ws_air = track_field(nc, info, "ws air", s.ni());
    return s;
}

// --- GeoGrid --------------------------------------------------------------

namespace {

// Index of the cell of `x` among the centres c[0], c[stride], ... (n of
// them, monotonic): cells end at the centres' midpoints, the outer ones half
// a spacing beyond their centres; -1 outside.
int cell_index(const double* c, int n, std::size_t stride, double x) {
    if (n < 2 || !(x == x)) return -1;
    auto at = [&](int m) { return c[static_cast<std::size_t>(m) * stride]; };
    const bool up = at(n - 1) > at(0);
    const double s = up ? 1.0 : -1.0;
    const double xs = s * x;
    const double lo = s * at(0) - 0.5 * std::fabs(at(1) - at(0));
    const double hi = s * at(n - 1) + 0.5 * std::fabs(at(n - 1) - at(n - 2));
    if (xs < lo || xs >= hi) return -1;
    // First centre at or beyond x, then the nearer of it and its predecessor.
    int a = 0, b = n - 1;
    while (a < b) {
        const int m = (a + b) / 2;
        if (s * at(m) < xs) a = m + 1;
        else b = m;
    }
    if (a > 0 && xs - s * at(a - 1) < s * at(a) - xs) return a - 1;
    return a;
}

}  // namespace

int axis_cell(const double* c, int n, double x) { return cell_index(c, n, 1, x); }

int GeoGrid::row_of(double lat) const { return cell_index(row_lat.data(), nj, 1, lat); }

int GeoGrid::column_of(int j, double lon_value) const {
    return cell_index(&lon[static_cast<std::size_t>(ni * j)], ni, 1, lon_value);
}

bool GeoGrid::cell_of(LatLon p, int& i, int& j) const {
    j = row_of(p.lat);
    if (j < 0) return false;
    i = column_of(j, p.lon);
    return i >= 0;
}

namespace {

// The extent of the cells of n monotonic centres c[0..n-1].
void extent(const double* c, int n, double& lo, double& hi) {
    const double a = c[0], b = c[n - 1];
    const double ha = 0.5 * std::fabs(c[1] - a), hb = 0.5 * std::fabs(b - c[n - 2]);
    lo = a < b ? a - ha : b - hb;
    hi = a < b ? b + hb : a + ha;
}

}  // namespace

void GeoGrid::bounds(double& lat_s, double& lat_n, double& lon_w, double& lon_e) const {
    extent(row_lat.data(), nj, lat_s, lat_n);
    lon_w = std::numeric_limits<double>::infinity();
    lon_e = -lon_w;
    for (int j = 0; j < nj; ++j) {
        double w = 0.0, e = 0.0;
        extent(&lon[static_cast<std::size_t>(ni * j)], ni, w, e);
        lon_w = std::min(lon_w, w);
        lon_e = std::max(lon_e, e);
    }
}

}  // namespace radar::quicklook

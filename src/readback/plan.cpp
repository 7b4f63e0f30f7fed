#include "readback/plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::readback {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void check_grid(const GeoGrid& g, const ProductInfo& info, const char* lat_name, const char* lon_name) {
    if (g.ni < 2 || g.nj < 2) {
        throw InputError(info.file, "a grid of " + std::to_string(g.ni) + " x " + std::to_string(g.nj) +
                                        " columns is too small for a plan view (2 x 2 at least)");
    }
    if (!strictly_monotonic(g.row_lat.data(), g.row_lat.size(), 1)) {
        throw InputError(info.file, std::string(lat_name) + " does not change steadily from row to row");
    }
    for (int j = 0; j < g.nj; ++j) {
        if (!strictly_monotonic(&g.lon[g.index(0, j)], static_cast<std::size_t>(g.ni), 1)) {
            throw InputError(info.file, std::string(lon_name) + " does not change steadily along grid row " +
                                            std::to_string(j + 1));
        }
    }
}

const std::vector<std::string> kVolumeField = {"x", "y", "level", "time"};

// The volume product's rows: LATITUDE constant along each, LONGITUDE as the
// file gives it.
GeoGrid volume_grid(const NcFile& nc, const ProductInfo& info, std::size_t& nk, std::size_t& nt) {
    const NcVar refl = require_var(nc, info, "REFLECTIVITY", kVolumeField);
    const std::size_t ni = refl.shape[0], nj = refl.shape[1];
    nk = refl.shape[2];
    nt = refl.shape[3];
    const NcVar lat = require_var(nc, info, "LATITUDE", {"x", "y", "time"});
    const NcVar lon = require_var(nc, info, "LONGITUDE", {"x", "y", "time"});
    const std::vector<double> lats = read_doubles(nc, lat);
    const std::vector<double> lons = read_doubles(nc, lon);
    GeoGrid grid;
    grid.ni = static_cast<int>(ni);
    grid.nj = static_cast<int>(nj);
    grid.row_lat.assign(nj, 0.0);
    grid.lon.assign(ni * nj, 0.0);
    for (std::size_t j = 0; j < nj; ++j) {
        grid.row_lat[j] = lats[j * nt];
        for (std::size_t i = 0; i < ni; ++i) {
            const std::size_t at = (i * nj + j) * nt;
            if (std::fabs(lats[at] - grid.row_lat[j]) > 1e-4) {
                throw InputError(info.file, "LATITUDE varies along grid row " + std::to_string(j + 1) +
                                                ": the rows are not east-west lines");
            }
            grid.lon[i + ni * j] = lons[at];
        }
    }
    check_grid(grid, info, "LATITUDE", "LONGITUDE");
    return grid;
}

// The display products' rows: `lats`, each with the axis `lons`.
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
    for (std::size_t j = 0; j < g.row_lat.size(); ++j) {
        std::copy(axis.begin(), axis.end(), g.lon.begin() + static_cast<std::ptrdiff_t>(j * axis.size()));
    }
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

}  // namespace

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

PlanReader::PlanReader(const NcFile& nc, const ProductInfo& info) : nc_(nc), info_(info) {
    if (info.kind == ProductKind::profile) {
        throw InputError(info.file, "a profile product holds a radius-height section, not a plan view");
    }
    grid_ = info.kind == ProductKind::volume ? volume_grid(nc, info, nk_, nt_) : display_grid(nc, info);
}

std::vector<double> PlanReader::levels() const {
    std::vector<double> heights;
    if (info_.kind == ProductKind::volume) {
        const NcVar level = require_var(nc_, info_, "level", {"level"});
        if (level.size() != nk_) throw InputError(info_.file, "variable level does not match the dimension level");
        heights = read_doubles(nc_, level);
    } else if (info_.kind == ProductKind::wind_display) {
        for (const DisplayLevel& l : display_levels(nc_)) heights.push_back(l.height_km);
    }
    return heights;
}

Field PlanReader::column_maximum() const {
    const std::size_t ni = static_cast<std::size_t>(grid_.ni), nj = static_cast<std::size_t>(grid_.nj);
    Field out(ni * nj, kNaN);
    if (info_.kind == ProductKind::volume) {
        const std::vector<float> all = read_floats(nc_, nc_.var("REFLECTIVITY"));
        for (std::size_t i = 0; i < ni; ++i) {
            for (std::size_t j = 0; j < nj; ++j) {
                float m = kNaN;
                const float* column = &all[(i * nj + j) * nk_ * nt_];
                for (std::size_t k = 0; k < nk_; ++k) {
                    const float v = present_or_nan(column[k * nt_]);
                    if (v == v && !(v <= m)) m = v;
                }
                out[i + ni * j] = m;
            }
        }
        return out;
    }
    if (info_.kind != ProductKind::maxdbz_display) {
        throw InputError(info_.file, "a " + kind_name(info_.kind) + " holds no reflectivity");
    }
    const std::vector<double> values = display_field(nc_, info_, "MAXREFLECTIVITY", grid_);
    for (std::size_t n = 0; n < values.size(); ++n) out[n] = present_or_nan(static_cast<float>(values[n]));
    return out;
}

Field PlanReader::level(const std::string& name, std::size_t k) const {
    if (info_.kind != ProductKind::volume) {
        throw InputError(info_.file, "a " + kind_name(info_.kind) + " holds no field " + name);
    }
    const std::size_t ni = static_cast<std::size_t>(grid_.ni), nj = static_cast<std::size_t>(grid_.nj);
    const NcVar v = require_var(nc_, info_, name, kVolumeField);
    if (v.shape[0] != ni || v.shape[1] != nj || v.shape[2] != nk_) {
        throw InputError(info_.file, "variable " + name + " does not have the shape of REFLECTIVITY");
    }
    std::vector<float> slab(ni * nj);
    const std::size_t start[4] = {0, 0, k, 0};
    const std::size_t count[4] = {ni, nj, 1, 1};
    nc_.get_vara(v.id, start, count, slab);
    Field out(ni * nj);
    for (std::size_t i = 0; i < ni; ++i) {
        for (std::size_t j = 0; j < nj; ++j) out[i + ni * j] = present_or_nan(slab[i * nj + j]);
    }
    return out;
}

Wind PlanReader::wind(std::size_t k) const {
    Wind w;
    if (info_.kind == ProductKind::wind_display) {
        const std::vector<DisplayLevel> levels = display_levels(nc_);
        if (k >= levels.size()) throw InputError(info_.file, "no wind levels (u_NNNNN and v_NNNNN variables)");
        display_wind(nc_, info_, levels[k], grid_, w.u, w.v);
        w.knots = true;
        return w;
    }
    w.u = level("U", k);
    w.v = level("V", k);
    for (std::size_t n = 0; n < w.u.size(); ++n) {
        if (!(w.u[n] == w.u[n] && w.v[n] == w.v[n])) w.u[n] = w.v[n] = kNaN;
    }
    return w;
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

}  // namespace radar::readback

/*
 * Turns a gridded file into plan-view fields laid out [i + ni * j] on one GeoGrid, with missing
 * values as NaN. The PlanReader constructor settles the grid and the axes first, and on_grid then
 * holds each field it is given to them, so fields from one reader can be compared cell by cell.
 * Wind levels of display files are found by display_levels, whose order gives the index k that
 * levels() and wind() share. Variables are looked up by product name first and by standard_name
 * second, which lets products and their copies take the same path. Unusable input ends in an
 * InputError naming the file.
 */
#include "readback/plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>

#include "files/errors.h"
#include "readback/variables.h"

namespace radar::readback {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for a negative char other than
    // EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string standard_name_of(const NcFile& nc, int varid) {
    // A variable without the attribute gives an empty string, which matches none of the standard
    // names asked for here.
    return trimmed(text_att(nc, varid, "standard_name").value_or(""));
}

bool is_knots(const std::string& units) {
    const std::string u = lower(units);
    return u == "knots" || u == "knot" || u == "kt" || u == "kts";
}

// A variable by one of the products' names, or else by its standard_name.
std::optional<NcVar> named_or_standard(const NcFile& nc, std::initializer_list<const char*> names,
                                       const char* standard_name) {
    // Names are tried in the order given, and any hit wins over a standard_name match elsewhere in
    // the file.
    for (const char* name : names) {
        if (const auto id = nc.find_var(name)) return nc.var(*id);
    }
    // A null standard_name turns this search off; otherwise the first match in the file's order is
    // taken.
    if (standard_name) {
        for (const NcVar& v : nc.vars()) {
            if (standard_name_of(nc, v.id) == standard_name) return v;
        }
    }
    return std::nullopt;
}

[[noreturn]] void no_variable(const ProductInfo& info, const std::string& name) {
    throw InputError(info.file, "no variable " + name + " (a " + kind_name(info.kind) + " holds one)");
}

// A dimension along which time runs: named so, or the dimension of a
// coordinate variable that says it is time.
bool is_time_dim(const NcFile& nc, int dimid) {
    const NcDim d = nc.dim(dimid);
    if (lower(d.name) == "time") return true;
    if (const auto id = nc.find_var(d.name)) {
        // The attribute is accepted in lower or upper case, the lower-case one first.
        const std::string axis = text_att(nc, *id, "axis").value_or(text_att(nc, *id, "AXIS").value_or(""));
        return axis == "T" || standard_name_of(nc, *id) == "time";
    }
    return false;
}

double km_factor(const std::string& units) {
    const std::string u = lower(units);
    // Units that are not a spelling of metres, including absent ones, are taken as kilometres:
    // 2000 with "m" becomes 2.0, while 2 with no units stays 2.
    return u == "m" || u == "meters" || u == "metres" || u == "meter" || u == "metre" ? 0.001 : 1.0;
}

void check_grid(const GeoGrid& g, const ProductInfo& info, const std::string& lat_name, const std::string& lon_name) {
    // Comes before the other checks because the cell lookups of GeoGrid need two centres: its
    // extent code reads the second and the last but one without testing the count.
    if (g.ni < 2 || g.nj < 2) {
        throw InputError(info.file, "a grid of " + std::to_string(g.ni) + " x " + std::to_string(g.nj) +
                                        " columns is too small for a plan view (2 x 2 at least)");
    }
    // Cell lookup is a binary search over the centres, so latitudes must run one way without
    // repeats, and so must the longitudes of each row below.
    if (!strictly_monotonic(g.row_lat.data(), g.row_lat.size(), 1)) {
        throw InputError(info.file, lat_name + " does not change steadily from row to row");
    }
    for (int j = 0; j < g.nj; ++j) {
        if (!strictly_monotonic(&g.lon[g.index(0, j)], static_cast<std::size_t>(g.ni), 1)) {
            throw InputError(info.file, lon_name + " does not change steadily along grid row " + std::to_string(j + 1));
        }
    }
}

// The dimensions of `v` that hold more than one value, or are named x or y.
std::vector<int> spread_dims(const NcFile& nc, const NcVar& v) {
    std::vector<int> dims;
    for (std::size_t d = 0; d < v.dimids.size(); ++d) {
        const std::string name = nc.dim(v.dimids[d]).name;
        // A dimension called x or y is kept even at length 1, so such a grid reaches check_grid
        // and is reported as too small rather than as having no two dimensions.
        if (v.shape[d] > 1 || name == "x" || name == "y") dims.push_back(v.dimids[d]);
    }
    return dims;
}

// The grid of a plan product: the positions of its columns and the axes
// (dimensions) its fields run along.
GeoGrid read_grid(const NcFile& nc, const ProductInfo& info, Axes& axes) {
    const bool display = info.kind != ProductKind::volume;
    const char* lat_name = display ? "lats" : "LATITUDE";
    const char* lon_name = display ? "lons" : "LONGITUDE";
    const auto lat = named_or_standard(nc, {lat_name}, "latitude");
    if (!lat) no_variable(info, lat_name);
    const auto lon = named_or_standard(nc, {lon_name}, "longitude");
    if (!lon) no_variable(info, lon_name);
    GeoGrid g;
    const std::vector<int> lat_dims = spread_dims(nc, *lat), lon_dims = spread_dims(nc, *lon);
    // Two one-dimensional variables on the same dimension are a list of points, not a grid; they
    // fall to the other branch and are refused there.
    if (lat->dimids.size() == 1 && lon->dimids.size() == 1 && lat->dimids != lon->dimids) {
        // Rows of one latitude each, every row on the one longitude axis.
        axes.row = lat->dimids[0];
        axes.column = lon->dimids[0];
        g.row_lat = read_doubles(nc, *lat);
        const std::vector<double> axis = read_doubles(nc, *lon);
        const std::size_t shape[2] = {g.row_lat.size(), axis.size()};
        g.lon.resize(nc.checked_count(shape, sizeof(float), "the grid of " + lat->name + " and " + lon->name));
        g.ni = static_cast<int>(axis.size());
        g.nj = static_cast<int>(g.row_lat.size());
        for (std::size_t j = 0; j < g.row_lat.size(); ++j) {
            // Row j starts at j * ni, as in GeoGrid::index: with 3 columns, row 2 fills elements 6
            // to 8.
            std::copy(axis.begin(), axis.end(), g.lon.begin() + static_cast<std::ptrdiff_t>(j * axis.size()));
        }
    } else {
        // A latitude and a longitude for every column: the rows are the
        // dimension y, or else the one along which the latitude changes.
        if (lat_dims.size() != 2 || lon_dims != lat_dims) {
            throw InputError(info.file, "the positions " + lat->name + " and " + lon->name +
                                            " are not on the two dimensions of a grid");
        }
        const std::string first = nc.dim(lat_dims[0]).name;
        // When the first dimension is not y it is taken as the column axis. That is right for x
        // stored first and only a guess for other names, which the latitudes then test.
        axes.row = first == "y" ? lat_dims[0] : lat_dims[1];
        axes.column = first == "y" ? lat_dims[1] : lat_dims[0];
        const bool named = first == "x" || first == "y";
        Field lats = OnAxes(nc, info, *lat, axes).level(0);
        const std::size_t ni = nc.dim(axes.column).length, nj = nc.dim(axes.row).length;
        // Element 1 is the next column and element ni the next row. With 3 columns and latitudes
        // 30.0 at [0], 30.1 at [1] and 30.0 at [3], latitude changes along the columns, so the
        // guess was the wrong way round.
        if (!named && ni > 1 && nj > 1 && lats[0] != lats[1] && lats[0] == lats[ni]) {
            std::swap(axes.row, axes.column);
            // The layout of a Field follows the axes it was read with, so the latitudes must be
            // read again after the swap.
            lats = OnAxes(nc, info, *lat, axes).level(0);
        }
        const Field lons = OnAxes(nc, info, *lon, axes).level(0);
        // Lengths are taken afresh from the axes, since ni and nj above date from before a
        // possible swap.
        g.ni = static_cast<int>(nc.dim(axes.column).length);
        g.nj = static_cast<int>(nc.dim(axes.row).length);
        g.row_lat.assign(static_cast<std::size_t>(g.nj), 0.0);
        g.lon.assign(lons.begin(), lons.end());
        for (int j = 0; j < g.nj; ++j) {
            g.row_lat[static_cast<std::size_t>(j)] = static_cast<double>(lats[g.index(0, j)]);
            for (int i = 0; i < g.ni; ++i) {
                // Column 0 gives the latitude of the whole row. The tolerance of 1e-4 degrees,
                // about 11 m on the ground, absorbs float rounding but not a tilted or curved row.
                if (std::fabs(lats[g.index(i, j)] - lats[g.index(0, j)]) > 1e-4f) {
                    throw InputError(info.file, lat->name + " varies along grid row " + std::to_string(j + 1) +
                                                    ": the rows are not east-west lines");
                }
            }
        }
    }
    check_grid(g, info, lat->name, lon->name);
    return g;
}

// The level axis of a three-dimensional field: its dimension besides the
// grid's that is not time.
int level_dim(const NcFile& nc, const NcVar& v, const Axes& axes) {
    // The first match in storage order is the level axis. A time dimension is passed over whatever
    // its length, and -1 means the field has no levels.
    for (int d : v.dimids) {
        if (d != axes.column && d != axes.row && !is_time_dim(nc, d)) return d;
    }
    return -1;
}

// Whether `c` is a vertical coordinate.
bool is_vertical(const NcFile& nc, const NcVar& c) {
    const std::string sn = standard_name_of(nc, c.id);
    const std::string axis = text_att(nc, c.id, "axis").value_or("");
    // The mere presence of a "positive" attribute is enough; its value is not looked at.
    return sn == "height" || sn == "altitude" || axis == "Z" || nc.find_att(c.id, "positive").has_value();
}

// The height of a wind variable that holds one level: a single-valued
// vertical coordinate it names, or else the metres in its name (u_02000).
std::optional<double> single_height(const NcFile& nc, const NcVar& v) {
    // The attribute is a blank-separated list of variable names; those that are not in the file,
    // not vertical or not single-valued are passed over.
    std::istringstream names(text_att(nc, v.id, "coordinates").value_or(""));
    for (std::string name; names >> name;) {
        const auto id = nc.find_var(name);
        if (!id) continue;
        const NcVar c = nc.var(*id);
        if (!is_vertical(nc, c) || c.size() != 1) continue;
        return read_doubles(nc, c).front() * km_factor(units_of(nc, c.id));
    }
    // The lazy prefix leaves the whole trailing run of digits to the group: u_02000 gives 02000
    // and so 2.0 km, where a greedy prefix would leave just the last 0.
    static const std::regex kDigits(".*?([0-9]+)$");
    std::smatch m;
    if (std::regex_match(v.name, m, kDigits)) return std::stod(m[1].str()) / 1000.0;
    return std::nullopt;
}

// The heights (km) of the levels of `v` along a dimension that has a
// vertical coordinate variable; none when it has no such dimension.
std::vector<double> level_heights(const NcFile& nc, const NcVar& v) {
    for (int d : v.dimids) {
        const auto id = nc.find_var(nc.dim(d).name);
        if (!id) continue;
        const NcVar c = nc.var(*id);
        // The variable must run along this one dimension, so that its element k is the height of
        // level k.
        if (c.dimids.size() != 1 || c.dimids[0] != d || !is_vertical(nc, c)) continue;
        std::vector<double> heights = read_doubles(nc, c);
        const double factor = km_factor(units_of(nc, c.id));
        for (double& h : heights) h *= factor;
        return heights;
    }
    return {};
}

// The wind of a display level.  In the product a missing wind is stored as
// zero with the sign bit set in both components (a present calm wind is
// +0); its copy marks it with _FillValue.
Wind display_wind(const NcFile& nc, const ProductInfo& info, const DisplayLevel& level, const Axes& axes) {
    const NcVar uv = nc.var(level.u_name), vv = nc.var(level.v_name);
    Axes a = axes;
    // The level axis is looked up separately for each component, because the two may be stored on
    // different dimensions.
    a.level = level_dim(nc, uv, axes);
    Wind w;
    w.u = OnAxes(nc, info, uv, a).level(level.k);
    a.level = level_dim(nc, vv, axes);
    w.v = OnAxes(nc, info, vv, a).level(level.k);
    const bool copy = is_cf_copy(nc);
    for (std::size_t n = 0; n < w.u.size(); ++n) {
        // Negative zero compares equal to zero, so the sign bits have to be asked for. With -0 in
        // both components the wind is missing; with -0 in one and +0 in the other it is a calm
        // wind and stays.
        const bool stored_missing = !copy && w.u[n] == 0.0f && w.v[n] == 0.0f && std::signbit(w.u[n]) &&
                                    std::signbit(w.v[n]);
        // NaN is unequal to itself, so this also catches a component that is missing alone; both
        // are blanked so that no half wind is left.
        if (stored_missing || !(w.u[n] == w.u[n] && w.v[n] == w.v[n])) w.u[n] = w.v[n] = kNaN;
    }
    // The display products hold knots; a copy says which units it holds.
    const std::string units = units_of(nc, uv.id);
    // The units of the u component speak for both.
    w.knots = units.empty() || is_knots(units);
    return w;
}

}  // namespace

std::vector<DisplayLevel> display_levels(const NcFile& nc) {
    static const std::regex kName("u_([0-9]{5})");
    std::vector<DisplayLevel> levels;
    for (const NcVar& v : nc.vars()) {
        std::smatch m;
        if (!std::regex_match(v.name, m, kName)) continue;
        const std::string v_name = "v_" + m[1].str();
        // A u variable without its v partner is no wind level and is left out.
        if (!nc.find_var(v_name)) continue;
        // The digits are metres read as a decimal number, so u_02000 is 2.0 km; each such variable
        // holds one level, hence k = 0.
        levels.push_back({v.name, v_name, std::stoi(m[1].str()) / 1000.0, 0});
    }
    // One pair found by name is enough to skip the standard names, so the two schemes are not
    // mixed in one list.
    if (!levels.empty()) return levels;
    // A copy by its standard names: each eastward wind with the northward
    // wind of its height, a level of each where they hold several.
    std::vector<NcVar> east, north;
    for (const NcVar& v : nc.vars()) {
        const std::string sn = standard_name_of(nc, v.id);
        if (sn == "eastward_wind") east.push_back(v);
        if (sn == "northward_wind") north.push_back(v);
    }
    for (const NcVar& u : east) {
        // Fewer than two dimensions cannot cover a grid's rows and columns.
        if (u.dimids.size() < 2) continue;
        if (const std::optional<double> h = single_height(nc, u)) {
            for (const NcVar& v : north) {
                // Heights are compared exactly, which works for equal values since both come
                // through single_height. A v without a height does not match, and the first
                // partner ends the search, so u is listed once.
                if (v.dimids == u.dimids && single_height(nc, v) == h) {
                    levels.push_back({u.name, v.name, *h, 0});
                    break;
                }
            }
            // A u with a height of its own is finished here even when no partner was found.
            continue;
        }
        // The levels along a vertical coordinate variable of its own (the
        // wind display product's copy: U and V over a level axis).
        const std::vector<double> heights = level_heights(nc, u);
        for (const NcVar& v : north) {
            if (heights.empty() || v.dimids != u.dimids) continue;
            // Equal dimension ids mean both variables share the level axis, so the heights read
            // for u hold for v, and k selects the same level in each.
            for (std::size_t k = 0; k < heights.size(); ++k) levels.push_back({u.name, v.name, heights[k], k});
            break;
        }
    }
    return levels;
}

// The file and the info are kept by reference and must outlive the reader.
PlanReader::PlanReader(const NcFile& nc, const ProductInfo& info) : nc_(nc), info_(info) {
    if (info.kind == ProductKind::profile) {
        throw InputError(info.file, "a profile product holds a radius-height section, not a plan view");
    }
    if (info.kind == ProductKind::volume) {
        const NcVar refl = require_field("REFLECTIVITY", "equivalent_reflectivity_factor");
        grid_ = read_grid(nc, info, axes_);
        // The level axis is whatever the reflectivity has besides the grid's axes, so the grid
        // must be read first; on_grid in turn needs both grid_ and axes_ to be set.
        axes_.level = level_dim(nc, refl, axes_);
        const OnAxes check = on_grid(refl);
        if (!check.has_levels()) {
            throw InputError(info.file, "variable " + refl.name + " has no level dimension besides its grid's");
        }
    } else {
        grid_ = read_grid(nc, info, axes_);
    }
}

OnAxes PlanReader::on_grid(const NcVar& v) const {
    OnAxes on(nc_, info_, v, axes_);
    // OnAxes has checked which dimensions the variable runs along; this compares their lengths
    // with the grid, so that an index from GeoGrid fits the field.
    if (on.columns() != static_cast<std::size_t>(grid_.ni) || on.rows() != static_cast<std::size_t>(grid_.nj)) {
        throw InputError(info_.file, "variable " + v.name + " does not match the grid's positions");
    }
    return on;
}

std::optional<NcVar> PlanReader::find_field(const std::string& name, const char* standard_name) const {
    return named_or_standard(nc_, {name.c_str()}, standard_name);
}

NcVar PlanReader::require_field(const std::string& name, const char* standard_name) const {
    const auto v = find_field(name, standard_name);
    if (!v) no_variable(info_, name);
    return *v;
}

std::vector<double> PlanReader::levels() const {
    std::vector<double> heights;
    if (info_.kind == ProductKind::volume) {
        // The constructor refuses a volume without a level dimension, so the id is valid here. The
        // heights come from the variable named after that dimension, in the order by which
        // level(k) and wind(k) count.
        const NcDim d = nc_.dim(axes_.level);
        const NcVar level = require_var(nc_, info_, d.name, {d.name});
        heights = read_doubles(nc_, level);
        const double factor = km_factor(units_of(nc_, level.id));
        for (double& h : heights) h *= factor;
    } else if (info_.kind == ProductKind::wind_display) {
        for (const DisplayLevel& l : display_levels(nc_)) heights.push_back(l.height_km);
    }
    return heights;
}

Field PlanReader::column_maximum() const {
    if (info_.kind == ProductKind::volume) {
        return on_grid(require_field("REFLECTIVITY", "equivalent_reflectivity_factor")).maximum_over_levels();
    }
    if (info_.kind != ProductKind::maxdbz_display) {
        throw InputError(info_.file, "a " + kind_name(info_.kind) + " holds no reflectivity");
    }
    // The display variable holds the maximum already, so its single level is read as it is.
    return on_grid(require_field("MAXREFLECTIVITY", "equivalent_reflectivity_factor")).level(0);
}

std::vector<FieldInfo> PlanReader::fields() const {
    std::vector<FieldInfo> out;
    // A level axis is set for volumes alone, so the display kinds list no fields.
    if (axes_.level < 0) return out;
    for (const NcVar& v : nc_.vars()) {
        // Storage order does not matter, and further dimensions such as time are allowed here;
        // each of the three axes must occur exactly once.
        const bool on_axes = std::count(v.dimids.begin(), v.dimids.end(), axes_.column) == 1 &&
                             std::count(v.dimids.begin(), v.dimids.end(), axes_.row) == 1 &&
                             std::count(v.dimids.begin(), v.dimids.end(), axes_.level) == 1;
        if (!on_axes) continue;
        out.push_back({v.name, standard_name_of(nc_, v.id),
                       trimmed(text_att(nc_, v.id, "long_name").value_or("")), units_of(nc_, v.id)});
    }
    return out;
}

FieldInfo PlanReader::field(const std::string& name) const {
    const std::vector<FieldInfo> all = fields();
    // Variable names are searched through completely before standard names, so an exact name wins
    // even if an earlier field carries it as its standard_name.
    for (const FieldInfo& f : all) {
        if (f.name == name) return f;
    }
    for (const FieldInfo& f : all) {
        // The test for empty keeps an empty request from matching a field that has no
        // standard_name.
        if (!f.standard_name.empty() && f.standard_name == name) return f;
    }
    std::string there;
    for (const FieldInfo& f : all) there += (there.empty() ? "" : ", ") + f.name;
    if (all.empty()) {
        throw InputError(info_.file, "no three-dimensional field " + name + ": a " + kind_name(info_.kind) +
                                         " holds none (a volume product or its copy does)");
    }
    throw InputError(info_.file, "no three-dimensional field " + name + " (there are " + there + ")");
}

Field PlanReader::level(const std::string& name, std::size_t k) const {
    if (info_.kind != ProductKind::volume) {
        throw InputError(info_.file, "a " + kind_name(info_.kind) + " holds no field " + name);
    }
    // The null standard name means that only a variable's name is accepted; a standard name has to
    // go through field() first, whose result holds the variable's name.
    return on_grid(require_field(name, nullptr)).level(k);
}

Wind PlanReader::wind(std::size_t k) const {
    if (info_.kind == ProductKind::wind_display) {
        const std::vector<DisplayLevel> levels = display_levels(nc_);
        // Also covers a file without any wind levels, where every k is out of range.
        if (k >= levels.size()) throw InputError(info_.file, "no wind levels (u_NNNNN and v_NNNNN variables)");
        return display_wind(nc_, info_, levels[k], axes_);
    }
    if (info_.kind != ProductKind::volume) throw InputError(info_.file, "a " + kind_name(info_.kind) + " holds no wind");
    const NcVar uv = require_field("U", "eastward_wind"), vv = require_field("V", "northward_wind");
    Wind w;
    w.u = on_grid(uv).level(k);
    w.v = on_grid(vv).level(k);
    for (std::size_t n = 0; n < w.u.size(); ++n) {
        // Either component missing blanks both, as in display_wind, so callers may test one of
        // them.
        if (!(w.u[n] == w.u[n] && w.v[n] == w.v[n])) w.u[n] = w.v[n] = kNaN;
    }
    // Absent units count as not knots here, the opposite of display_wind.
    w.knots = is_knots(units_of(nc_, uv.id));
    return w;
}

bool read_display_wind(const NcFile& nc, double height_km, GeoGrid& grid, Field& u_kt, Field& v_kt) {
    const std::vector<DisplayLevel> levels = display_levels(nc);
    // Returns before any output is touched; the outputs are assigned at the end, after the reads
    // and the conversion.
    if (levels.empty()) return false;
    ProductInfo info;
    info.file = nc.name();
    info.kind = ProductKind::wind_display;
    const PlanReader reader(nc, info);
    std::vector<double> heights;
    for (const auto& l : levels) heights.push_back(l.height_km);
    // The heights are in display_levels order, so the index of the nearest one is the k that
    // wind() expects.
    Wind w = reader.wind(nearest(heights, height_km));
    if (!w.knots) {
        // Metres per second to knots: 10 becomes 19.4384. Missing values remain NaN through the
        // product.
        for (float& x : w.u) x = static_cast<float>(static_cast<double>(x) * 1.94384);
        for (float& x : w.v) x = static_cast<float>(static_cast<double>(x) * 1.94384);
    }
    grid = reader.grid();
    u_kt = std::move(w.u);
    v_kt = std::move(w.v);
    return true;
}

}  // namespace radar::readback

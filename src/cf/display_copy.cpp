/*
 * Turns a display product's file into its CF copy in two stages: Reader checks the structure and
 * collects coordinates, variable ids and attributes in a DisplayProduct, then Writer defines the
 * new file from that and passes the values on plane by plane through ChunkWriter. The product must
 * stay open until the end, because Writer fetches planes through the ids that Reader kept. Wind
 * planes read from the product need U written before V, since V relies on the gaps remembered from
 * U. Planes made by the caller's row function have no such order and may be made on several
 * threads.
 */
#include "cf/display_copy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

#include "cf/cf_attributes.h"
#include "cf/chunk_writer.h"
#include "grid/grid.h"
#include "nc/nc_product.h"
#include "product/attributes.h"

namespace radar {

namespace {

// The fill value of the column maximum: the product's own missing maximum.
constexpr float kMaxdbzFill = -999.0f;

// A wind level of the wind product: variables u_NNNNN and v_NNNNN.
struct WindLevel {
    int metres;
    int u_var;
    // -1 until read_levels() has found the v variable of the same height.
    int v_var;
};

// A display product as read: what the copy is made of, the values aside
// (they are read a level at a time as the copy is written).
struct DisplayProduct {
    bool wind = false;  // false: the column-maximum reflectivity
    std::size_t ni = 0, nj = 0;
    double time = 0.0;
    std::string time_units;
    std::optional<std::string> time_origin;  // the time's own, as text
    std::vector<double> lats, lons;
    // Stays -1 for a wind product, whose variables are in `levels`.
    int maxdbz_var = -1;
    std::vector<WindLevel> levels;  // in the product's order
    // Empty when the product has no title or one that is not text; Writer::title() then does
    // without it.
    std::string title;
    std::vector<ProductAttribute> carried;  // the other global attributes
};

// Fills one of `text` and `numbers`: character attributes go to the first, every other type is
// read as numbers. The type is kept beside them.
ProductAttribute attribute_of(const NcFile& nc, int varid, const NcAtt& a) {
    ProductAttribute p{a.name, a.type, {}, {}};
    if (a.type == NC_CHAR) {
        p.text = nc.att_text(varid, a.name);
    } else {
        p.numbers = nc.att_numbers(varid, a.name);
    }
    return p;
}

// "u_00500" → 500; nothing for any other name.
std::optional<int> level_metres(const std::string& name, char component) {
    // The length is tested first, so that the prefix and five digits are there to be read; "u_500"
    // is turned away as too short.
    if (name.size() != 7 || name[0] != component || name[1] != '_') return std::nullopt;
    int metres = 0;
    for (std::size_t n = 2; n < 7; ++n) {
        if (name[n] < '0' || name[n] > '9') return std::nullopt;
        // Five digits give at most 99999, which an int holds; "01600" runs through 0, 1, 16, 160
        // and 1600.
        metres = metres * 10 + (name[n] - '0');
    }
    return metres;
}

// Whether the values always rise or always fall. Equal neighbours clear both flags (1, 2, 2
// fails), and so does a NaN, whose comparisons are false. A list of one value or none passes.
bool strictly_monotonic(const std::vector<double>& v) {
    bool up = true, down = true;
    for (std::size_t n = 1; n < v.size(); ++n) {
        up = up && v[n] > v[n - 1];
        down = down && v[n] < v[n - 1];
    }
    return up || down;
}

// Checks and reads in one pass, throwing InputError at the first thing that does not fit. It
// fetches the coordinates but no reflectivity or wind values: of those it keeps the variable ids.
class Reader {
public:
    explicit Reader(const NcFile& nc) : nc_(nc) {}

    DisplayProduct read() {
        // Asked first, so that a file declaring CF conventions is told so, rather than being
        // refused for its dimensions or variables.
        refuse_cf_copy();
        DisplayProduct p;
        read_dimensions(p);
        // Collects the names that have a place in the copy. A variable left outside this set at
        // the end makes the file not a display product, so no data is dropped from the copy
        // unnoticed.
        std::set<std::string> known{"time", "lats", "lons"};
        const NcVar time = coordinate("time", "time");
        const NcVar lats = coordinate("lats", "lats");
        const NcVar lons = coordinate("lons", "lons");
        if (const auto m = nc_.find_var("MAXREFLECTIVITY")) {
            plane(nc_.var(*m));
            p.maxdbz_var = *m;
            known.insert("MAXREFLECTIVITY");
        } else {
            p.wind = true;
            read_levels(p, known);
        }
        for (const NcVar& v : nc_.vars()) {
            if (!known.count(v.name)) not_a("it has a variable " + v.name + " besides the product's");
        }
        read_time(p, time);
        // Sized before the reads, which fill exactly these spans; coordinate() has checked that
        // each variable lies along its own dimension.
        p.lats.resize(p.nj);
        p.lons.resize(p.ni);
        nc_.get_var(lats.id, std::span<double>(p.lats));
        nc_.get_var(lons.id, std::span<double>(p.lons));
        if (!strictly_monotonic(p.lats)) not_a("its latitudes (lats) are not in order");
        if (!strictly_monotonic(p.lons)) not_a("its longitudes (lons) are not in order");
        for (const NcAtt& a : nc_.atts(NC_GLOBAL)) {
            // The title is kept apart because Writer builds the copy's title from it. A title or
            // source that is not text falls through to the last branch and is carried like any
            // other attribute.
            if (a.name == "title" && a.type == NC_CHAR) {
                p.title = nc_.att_text(NC_GLOBAL, a.name);
            } else if (a.name == "source" && a.type == NC_CHAR) {
                // The copy has a source of its own: the product's is kept
                // under another name.
                p.carried.push_back({"product_source", NC_CHAR, nc_.att_text(NC_GLOBAL, a.name), {}});
            } else {
                p.carried.push_back(attribute_of(nc_, NC_GLOBAL, a));
            }
        }
        return p;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw InputError(nc_.name(), what); }
    [[noreturn]] void not_a(const std::string& what) const { fail("not a display product: " + what); }

    // A missing Conventions attribute, or one that is not text, passes. Text is judged by how it
    // begins, so "CF-1.8" is refused whatever its version.
    void refuse_cf_copy() const {
        const auto conventions = nc_.find_att(NC_GLOBAL, "Conventions");
        if (!conventions || conventions->type != NC_CHAR) return;
        const std::string text = nc_.att_text(NC_GLOBAL, "Conventions");
        if (text.rfind("CF", 0) == 0) fail("a CF copy already (Conventions \"" + text + "\"), not a display product");
    }

    void read_dimensions(DisplayProduct& p) {
        std::map<std::string, std::size_t> lengths;
        std::string names;
        for (const NcDim& d : nc_.dims()) {
            lengths[d.name] = d.length;
            names += (names.empty() ? "" : ", ") + d.name;
        }
        // Exactly these three names, in whatever order the file defines them; `names` keeps the
        // file's order for the message.
        if (lengths.size() != 3 || !lengths.count("time") || !lengths.count("lats") || !lengths.count("lons")) {
            not_a("its dimensions are (" + names + "), not (time, lats, lons)");
        }
        if (lengths["time"] != 1) not_a("dimension time has length " + std::to_string(lengths["time"]) + ", not 1");
        // Later steps count on planes with at least one value: wind() takes an empty mask to mean
        // that U has not been written.
        for (const char* d : {"lats", "lons"}) {
            if (lengths[d] == 0) not_a(std::string("dimension ") + d + " has length 0: the product holds no values");
        }
        p.nj = lengths["lats"];
        p.ni = lengths["lons"];
    }

    std::vector<std::string> dim_names(const NcVar& v) const {
        std::vector<std::string> names;
        for (int id : v.dimids) names.push_back(nc_.dim(id).name);
        return names;
    }

    // The order of the dimensions counts as well as their names. A plane is later read whole and
    // taken as rows along lons, so (lons, lats) has to be refused here.
    void expect(const NcVar& v, const std::vector<std::string>& dims) const {
        if (v.type != NC_DOUBLE) not_a("variable " + v.name + " is not double");
        if (dim_names(v) != dims) {
            std::string want;
            for (const auto& d : dims) want += (want.empty() ? "" : ", ") + d;
            not_a("variable " + v.name + " does not lie along (" + want + ")");
        }
    }

    NcVar coordinate(const char* name, const char* dim) const {
        const auto id = nc_.find_var(name);
        if (!id) not_a(std::string("no variable ") + name);
        NcVar v = nc_.var(*id);
        expect(v, {dim});
        return v;
    }

    void plane(const NcVar& v) const { expect(v, {"lats", "lons"}); }

    // The wind levels: a u_NNNNN and a v_NNNNN for each, in the order of
    // their u variables, their heights in order.
    void read_levels(DisplayProduct& p, std::set<std::string>& known) const {
        // Keyed by height, so the v variables may stand anywhere in the file, even before their u.
        std::map<int, int> v_vars;
        for (const NcVar& var : nc_.vars()) {
            if (const auto metres = level_metres(var.name, 'u')) {
                plane(var);
                p.levels.push_back({*metres, var.id, -1});
                known.insert(var.name);
            } else if (const auto v_metres = level_metres(var.name, 'v')) {
                plane(var);
                v_vars[*v_metres] = var.id;
                known.insert(var.name);
            }
        }
        // Each v that finds its u leaves the map, so whatever remains afterwards is a v without a
        // u. Two levels cannot claim the same v: names are unique in a file, and five fixed digits
        // give one name per height.
        for (WindLevel& level : p.levels) {
            const auto v = v_vars.find(level.metres);
            if (v == v_vars.end()) not_a("wind level " + nc_.var(level.u_var).name + " has no v");
            level.v_var = v->second;
            v_vars.erase(v);
        }
        if (!v_vars.empty()) not_a("wind level " + nc_.var(v_vars.begin()->second).name + " has no u");
        std::vector<double> heights;
        for (const WindLevel& level : p.levels) heights.push_back(level.metres);
        // No levels at all also passes; Writer then makes a copy that holds the coordinates and no
        // wind.
        if (!strictly_monotonic(heights)) not_a("its wind levels are not in order of height");
    }

    // Units that are missing or not text leave `time_units` empty, which fails the prefix test
    // like a wrong unit. The units go into the copy unchanged, as does the origin, which may be
    // absent.
    void read_time(DisplayProduct& p, const NcVar& time) const {
        const auto units = nc_.find_att(time.id, "units");
        if (units && units->type == NC_CHAR) p.time_units = nc_.att_text(time.id, "units");
        if (p.time_units.rfind("seconds since ", 0) != 0) {
            not_a("its time has no units \"seconds since ...\"");
        }
        if (const auto origin = nc_.find_att(time.id, "time_origin"); origin && origin->type == NC_CHAR) {
            p.time_origin = nc_.att_text(time.id, "time_origin");
        }
        // A span of one value is enough, since read_dimensions() has insisted on a time dimension
        // of length 1.
        nc_.get_var(time.id, std::span<double>(&p.time, 1));
    }

    const NcFile& nc_;
};

// A wind value the product stores for a missing one: a negative zero, or a
// value below -250 (a product that kept it).
bool stored_missing(double value) { return (value == 0.0 && std::signbit(value)) || value < -250.0; }

// Holds references to everything but the name, so the product, its description, the options and
// `rows` must outlive it. The buffers and the mask of missing u pass from one chunk to the next,
// which is why the functions that use them run on one thread.
class Writer {
public:
    Writer(const NcFile& product, const DisplayProduct& p, const CfOptions& o, const std::string& name,
           const StoredWindRow& rows)
        : product_(product), p_(p), o_(o), name_(name), rows_(rows) {}

    void write(const std::filesystem::path& path, CopyCommit commit) {
        // Tested before the file is created, so a level out of range leaves nothing to clean up.
        if (o_.deflate < 0 || o_.deflate > 9) {
            throw ProductError(name_, "deflate level " + std::to_string(o_.deflate) + " is not 0..9");
        }
        const std::size_t plane = p_.ni * p_.nj;
        // U and V are a plane each per level. Two levels on a grid of 100 by 50 give 4 planes, and
        // so 65536 + 4096 * 8 + 8 * 153 + 8 * 4 * 5000 = 259528 bytes of room; the fields are
        // floats and take half of that last term.
        const std::size_t planes = p_.wind ? 2 * p_.levels.size() : 1;
        // Room for every value uncompressed and the library's own records.
        const std::uintmax_t bytes =
            65536 + 4096 * (planes + 4) + 8 * (1 + p_.ni + p_.nj + p_.levels.size()) + 8 * planes * plane;
        NcProduct product(path, NC_NETCDF4 | NC_CLASSIC_MODEL, name_, NcProduct::Room{bytes});
        NcFile& nc = product.file();
        int time_dim = 0, level_dim = -1, lats_dim = 0, lons_dim = 0;
        nc.def_dim("time", NC_UNLIMITED, time_dim);
        // Without levels the dimension must be left out: netCDF takes a length of 0 as unlimited,
        // and the classic model allows just one unlimited dimension, which is time.
        const bool levels = p_.wind && !p_.levels.empty();
        if (levels) nc.def_dim("level", p_.levels.size(), level_dim);
        nc.def_dim("lats", p_.nj, lats_dim);
        nc.def_dim("lons", p_.ni, lons_dim);

        int time_var = 0, level_var = -1, lats_var = 0, lons_var = 0;
        nc.def_var("time", NC_DOUBLE, {time_dim}, time_var);
        nc.put_att_text(time_var, "standard_name", "time");
        nc.put_att_text(time_var, "long_name", "valid time");
        nc.put_att_text(time_var, "units", p_.time_units);
        nc.put_att_text(time_var, "calendar", "standard");
        nc.put_att_text(time_var, "axis", "T");
        if (p_.time_origin) nc.put_att_text(time_var, "time_origin", *p_.time_origin);
        if (levels) {
            // Doubles: the heights in km exactly as the names give them in m
            // (a reader selecting level 1.6 finds it).
            nc.def_var("level", NC_DOUBLE, {level_dim}, level_var);
            nc.put_att_text(level_var, "standard_name", "altitude");
            nc.put_att_text(level_var, "long_name", "altitude of the wind level");
            nc.put_att_text(level_var, "units", "km");
            nc.put_att_text(level_var, "axis", "Z");
            nc.put_att_text(level_var, "positive", "up");
        }
        nc.def_var("lats", NC_DOUBLE, {lats_dim}, lats_var);
        nc.put_att_text(lats_var, "standard_name", "latitude");
        nc.put_att_text(lats_var, "long_name", "latitude of the display grid row");
        nc.put_att_text(lats_var, "units", "degrees_north");
        nc.put_att_text(lats_var, "axis", "Y");
        nc.def_var("lons", NC_DOUBLE, {lons_dim}, lons_var);
        nc.put_att_text(lons_var, "standard_name", "longitude");
        nc.put_att_text(lons_var, "long_name", "longitude of the display grid column");
        nc.put_att_text(lons_var, "units", "degrees_east");
        nc.put_att_text(lons_var, "axis", "X");

        // A variable and the source of its values, gathered while the file is being defined and
        // written after enddef(), when data may go in.
        struct Field {
            int var;
            ChunkedArray chunks;
        };
        std::vector<Field> fields;
        if (!p_.wind) {
            const int var = define_field(nc, "MAXREFLECTIVITY", {time_dim, lats_dim, lons_dim}, kMaxdbzFill, "dBZ",
                                         "equivalent_reflectivity_factor",
                                         "maximum reflectivity of the column, whole dBZ truncated toward zero");
            nc.put_att_text(var, "cell_methods", "altitude: maximum");
            // `concurrent` stays false here, because maxima() reads the product through netCDF and
            // reuses u_ for each call.
            fields.push_back({var, {{1, p_.nj, p_.ni}, [this](std::size_t, std::span<float> out) {
                                        return maxima(out);
                                    }}});
        } else if (levels) {
            const std::vector<int> dims{time_dim, level_dim, lats_dim, lons_dim};
            const std::vector<std::size_t> shape{1, p_.levels.size(), p_.nj, p_.ni};
            const int u = define_field(nc, "U", dims, kMissing, "knot", "eastward_wind", "eastward wind");
            const int v = define_field(nc, "V", dims, kMissing, "knot", "northward_wind", "northward wind");
            // Levels made for the copy are made on every core; read ones in
            // order on this thread.
            const bool made = static_cast<bool>(rows_);
            // made_wind() changes no member, so it may run for several chunks at once; wind()
            // reads the file and keeps the mask in u_missing_, so it may not.
            const auto component = [this, made](bool v_component) -> ChunkValues {
                // The chunk number serves directly as the level: time has length 1, so chunk 3 of
                // the variable is level 3.
                return [this, made, v_component](std::size_t k, std::span<float> out) {
                    return made ? made_wind(k, v_component, out) : wind(k, v_component, out);
                };
            };
            // U goes in before V, and the loop over `fields` keeps that order; wind() depends on
            // it.
            fields.push_back({u, {shape, component(false), made}});
            fields.push_back({v, {shape, component(true), made}});
        }
        put_copy_identity(nc, title(), o_, p_.carried);
        put_carried_attributes(nc, p_.carried);
        nc.enddef();

        nc.put_one(time_var, {0}, {1}, p_.time);
        if (levels) {
            std::vector<double> km;
            // The division rounds to the nearest double, so 1600 gives the very value a reader
            // writes as 1.6. Multiplying by 0.001 could miss it in the last bit.
            for (const WindLevel& l : p_.levels) km.push_back(l.metres / 1000.0);
            nc.put_vara(level_var, {0}, {km.size()}, km);
        }
        nc.put_vara(lats_var, {0}, {p_.nj}, p_.lats);
        nc.put_vara(lons_var, {0}, {p_.ni}, p_.lons);
        // Given the temporary path, since the file gets its final name when it is committed below.
        ChunkWriter chunks(nc, product.temp_path(), o_.deflate);
        for (const Field& f : fields) chunks.write(f.var, f.chunks);
        // A commit with a batch must bring a report too, as it is dereferenced here. Without a
        // batch the copy is named at once.
        if (commit.batch != nullptr) {
            product.close_and_batch(*commit.batch, *commit.report);
        } else {
            product.close_and_commit();
        }
    }

private:
    std::string title() const {
        const std::string what = p_.wind ? "horizontal wind in knots, display product"
                                         : "maximum reflectivity of each column, display product";
        return p_.title.empty() ? what : p_.title + ": " + what;
    }

    int define_field(NcFile& nc, const char* name, const std::vector<int>& dims, float fill, const char* units,
                     const char* standard_name, const char* long_name) const {
        int id = 0;
        nc.def_var(name, NC_FLOAT, dims, id);
        std::vector<std::size_t> shape;
        // The first dimension is time, which is unlimited and still has length 0 while the file is
        // being defined, so its one step is put in by hand. With 3 levels the shape is {1, 3, nj,
        // ni} and the chunks {1, 1, nj, ni}.
        for (int d : dims) shape.push_back(d == dims.front() ? 1 : nc.dim(d).length);
        nc.def_var_chunking(id, chunk_shape(shape));
        // Has to agree with the level handed to ChunkWriter, which writes chunks already filtered:
        // shuffle and deflate from level 1, no filter at 0.
        if (o_.deflate > 0) nc.def_var_deflate(id, true, o_.deflate);
        nc.put_att_text(id, "standard_name", standard_name);
        nc.put_att_text(id, "long_name", long_name);
        nc.put_att_text(id, "units", units);
        // The same value that maxima() or the wind functions put in for a missing one; the two
        // must change together.
        nc.put_att_float(id, "_FillValue", fill);
        nc.put_att_float(id, "missing_value", fill);
        nc.put_att_float(id, "valid_range", kValidRange);
        return id;
    }

    // The product's plane of `var`, as stored.
    const std::vector<double>& read_plane(int var, std::vector<double>& into) const {
        // The result is the buffer `into` itself, so it holds until the next read into the same
        // buffer.
        into.resize(p_.ni * p_.nj);
        product_.get_var(var, std::span<double>(into));
        return into;
    }

    std::span<const float> maxima(std::span<float> out) {
        const std::vector<double>& m = read_plane(p_.maxdbz_var, u_);
        // Whatever lies below -900 becomes exactly the fill value: -950 turns into -999, while -32
        // passes unchanged.
        for (std::size_t n = 0; n < m.size(); ++n) out[n] = m[n] < -900.0 ? kMaxdbzFill : static_cast<float>(m[n]);
        return out.first(m.size());
    }

    // Level `k` of u, or of v (missing wherever u is: the product keeps such
    // a v in metres per second).  U is written first: where its levels are
    // missing is kept for V.
    std::span<const float> wind(std::size_t k, bool v_component, std::span<float> out) {
        // Makes room for all levels on the first call; the mask of a level stays empty until its U
        // has been through here.
        if (u_missing_.size() < p_.levels.size()) u_missing_.resize(p_.levels.size());
        std::vector<unsigned char>& missing = u_missing_[k];
        if (!v_component) {
            const std::vector<double>& u = read_plane(p_.levels[k].u_var, u_);
            missing.resize(u.size());
            for (std::size_t n = 0; n < u.size(); ++n) {
                missing[n] = stored_missing(u[n]) ? 1 : 0;
                out[n] = missing[n] != 0 ? kMissing : static_cast<float>(u[n]);
            }
            return out.first(u.size());
        }
        const std::vector<double>& v = read_plane(p_.levels[k].v_var, v_);
        // An empty mask means that this level's U has not been written. Going on without it would
        // let a v in metres per second pass as knots.
        if (missing.size() != v.size()) throw std::logic_error("v written before u");
        for (std::size_t n = 0; n < v.size(); ++n) {
            out[n] = missing[n] != 0 || stored_missing(v[n]) ? kMissing : static_cast<float>(v[n]);
        }
        return out.first(v.size());
    }

    // The same from rows made for it: each row's u and v together, so that
    // nothing is kept from U for V.
    std::span<const float> made_wind(std::size_t k, bool v_component, std::span<float> out) const {
        // A row for the component that was not asked for. Several threads may be in here at once,
        // so each has its own.
        thread_local std::vector<float> other;
        other.resize(p_.ni);
        for (std::size_t j = 0; j < p_.nj; ++j) {
            float* row = out.data() + p_.ni * j;
            // The wanted component is written straight into the chunk and the other into the spare
            // row, because `rows_` always delivers both.
            float* u = v_component ? other.data() : row;
            float* v = v_component ? row : other.data();
            rows_(k, j, u, v);
            for (std::size_t i = 0; i < p_.ni; ++i) {
                // A calm wind of +0.0 is kept; the sign bit alone tells it from a missing one, and
                // widening a float to double preserves that sign.
                const bool u_missing = stored_missing(static_cast<double>(u[i]));
                // For V, `row` and `v` are the same memory, and a missing u blanks the value as
                // well. For U, the state of v does not matter.
                row[i] = u_missing || (v_component && stored_missing(static_cast<double>(v[i]))) ? kMissing : row[i];
            }
        }
        return out.first(p_.ni * p_.nj);
    }

    const NcFile& product_;
    const DisplayProduct& p_;
    const CfOptions& o_;
    std::string name_;
    const StoredWindRow& rows_;
    std::vector<double> u_, v_;
    std::vector<std::vector<unsigned char>> u_missing_;  // per level, once U is written
};

}  // namespace

// Goes by the two names alone. A file that passes may still be refused by Reader, which then says
// what does not fit.
bool has_display_dimensions(const NcFile& nc) {
    bool lats = false, lons = false;
    for (const NcDim& d : nc.dims()) {
        lats = lats || d.name == "lats";
        lons = lons || d.name == "lons";
    }
    return lats && lons;
}

void write_display_copy(const NcFile& product, const CfOptions& options, const std::filesystem::path& path,
                        const std::string& name, CopyCommit commit, const StoredWindRow& rows) {
    // Read and checked in full before Writer creates anything, and kept in a local because Writer
    // refers to it.
    const DisplayProduct p = Reader(product).read();
    Writer(product, p, options, name, rows).write(path, commit);
}

}  // namespace radar

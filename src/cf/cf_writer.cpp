/*
 * Writes a product description to a NetCDF-4 file laid out by the CF table for its kind. Each
 * write_cf_copy call makes one Writer, whose write method works in a fixed order: check options
 * and date, resolve the dimension lengths, match arrays to variables, create the file, define
 * everything, then write the values. The lengths come early because the array check, the chunk
 * shapes and the value step all use them. Failures in the checks before the file is created leave
 * nothing to clean up there. Variable ids are kept in layout order and found by position.
 */
#include "cf/cf_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "cf/cf_attributes.h"
#include "cf/cf_layout.h"
#include "cf/chunk_writer.h"
#include "cf/permute.h"
#include "files/errors.h"
#include "grid/grid.h"
#include "nc/nc_product.h"
#include "product/attributes.h"
#include "product/flight_time.h"
#include "text/fields.h"

namespace radar {

namespace {

// One range serves every field whatever its units, so a new field with real values beyond 900 in
// size would be marked invalid for readers that honour valid_range.
constexpr std::array<float, 2> kValidRange{-900.0f, 900.0f};
// The order must match the words in flag_meanings: 0 is excluded, 1 is included.
constexpr std::array<int, 2> kFlagValues{0, 1};

bool track(CfRole role) { return role == CfRole::track || role == CfRole::track_time; }
bool has_fill(CfRole role) { return role == CfRole::field || track(role); }
// define and put_values both ask this, so a variable given a chunked layout is also the one
// written through ChunkWriter. A new role has to be placed here for both at once.
bool deflated(CfRole role) { return role == CfRole::field || role == CfRole::position || track(role); }

// Only the analysis time is a double. The flight-level times stay float like the arrays they come
// from.
nc_type cf_type(CfRole role) {
    if (role == CfRole::time) return NC_DOUBLE;
    if (role == CfRole::flag) return NC_INT;
    return NC_FLOAT;
}

// A blank storm or flight drops its part of the sentence. With storm ALPHA and a blank flight, a
// volume gives "Airborne Doppler radar wind analysis of ALPHA: volume product".
std::string title(const ProductDescription& p) {
    const std::string storm(trim_trailing_blanks(p.header.text_n(3)));
    const std::string flight(trim_trailing_blanks(p.header.fltname()));
    std::string t = "Airborne Doppler radar wind analysis";
    if (!storm.empty()) t += " of " + storm;
    if (!flight.empty()) t += ", flight " + flight;
    return t + ": " + product_kind_name(p.kind) + " product";
}

// Keeps references to the description and the options, so both must outlive it. write appends to
// the member lists without clearing them, so an instance serves a single write.
class Writer {
public:
    Writer(const ProductDescription& p, const CfOptions& o, const std::string& name)
        : p_(p), o_(o), name_(name), layout_(cf_layout(p.kind)) {}

    void write(const std::filesystem::path& path, CopyCommit commit) {
        if (o_.deflate < 0 || o_.deflate > 9) fail("deflate level " + std::to_string(o_.deflate) + " is not 0..9");
        // Must come before the date is used: day 30 of February would otherwise go straight into
        // the time units.
        if (auto problem = flight_date_problem(p_.header)) fail(*problem);
        const FlightDate date = flight_date(p_.header, name_);
        const std::string units = cf_time_units(date);
        for (const auto& d : layout_.dims) {
            // Pushed in layout order, so product_dims_[n] and layout_.dims[n] are the same
            // dimension in the loop further down.
            product_dims_.push_back({d.name, dimension_length(d.length, p_.header)});
            // A length of 0 would define another unlimited dimension.
            if (product_dims_.back().length == 0) fail("dimension " + std::string(d.name) + " has length 0: no values");
        }
        find_arrays();

        // Room for every value uncompressed, the most the copy can take, and
        // for the library's own records.
        std::uintmax_t bytes = 65536 + 4096 * layout_.variables.size();
        // Eight bytes is the size of a double and twice that of a float, so 1000 values reserve
        // 8000 bytes.
        for (const ProductArray* a : arrays_) bytes += 8 * a->size();
        // NetCDF-4 storage is needed for chunks and deflation; the classic model flag limits the
        // file to the older data model, which has one unlimited dimension.
        NcProduct product(path, NC_NETCDF4 | NC_CLASSIC_MODEL, name_, NcProduct::Room{bytes});
        NcFile& nc = product.file();
        for (std::size_t n = 0; n < layout_.dims.size(); ++n) {
            const CfDimension& d = layout_.dims[n];
            if (!d.in_copy) continue;
            int id = 0;
            const bool time = std::string_view(d.name) == "time";
            // Time is unlimited although one analysis fills one step, so its defined length is not
            // taken from product_dims_.
            nc.def_dim(d.name, time ? NC_UNLIMITED : product_dims_[n].length, id);
            dimids_.push_back({d.name, id});
        }
        std::vector<int> varids;
        for (const CfVariable& v : layout_.variables) varids.push_back(define(nc, v, units));
        put_global_attributes(nc, date);
        // Under the classic model the definitions must be closed before values are written, so
        // every attribute has to be in place by now.
        nc.enddef();

        ChunkWriter chunks(nc, product.temp_path(), o_.deflate);
        for (std::size_t n = 0; n < layout_.variables.size(); ++n) {
            put_values(nc, chunks, layout_.variables[n], varids[n]);
        }
        // With a batch, report is dereferenced as well, so a caller who sets one must set both.
        if (commit.batch != nullptr) {
            product.close_and_batch(*commit.batch, *commit.report);
        } else {
            product.close_and_commit();
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw ProductError(name_, what); }

    // The description's array for every variable of the layout, each
    // holding as many values as its dimensions say.
    void find_arrays() {
        for (const CfVariable& v : layout_.variables) {
            // The flag's value is the member includeincomposite, not an array, so there is nothing
            // to match.
            if (v.role == CfRole::flag) continue;
            const ProductArray* found = nullptr;
            for (const auto& a : p_.arrays) {
                // The search does not stop at a match: of two arrays with one name the last is
                // taken, and array_of then returns that one.
                if (a.name == v.original) found = &a;
            }
            if (found == nullptr) fail("the " + std::string(product_kind_name(p_.kind)) + " product has no " + v.original);
            std::size_t size = 1;
            for (const auto& d : lengths(found->dims)) size *= d.length;
            // Later steps index the values without a bounds check and rely on this one. A profile
            // field over radius 100, heading 1, height 37 and time 1 must hold 3700 values.
            if (found->size() != size) {
                fail(std::string(v.original) + ": " + std::to_string(found->size()) + " values for " +
                     std::to_string(size) + " grid points");
            }
            arrays_.push_back(found);
        }
    }

    const ProductArray& array_of(const CfVariable& v) const {
        for (const ProductArray* a : arrays_) {
            if (a->name == v.original) return *a;
        }
        // find_arrays has matched every variable but the flag, so getting here is a programming
        // error and not a fault of the product.
        throw std::logic_error("no array for " + std::string(v.original));
    }

    // Looks names up among the product's dimensions, including one the copy leaves out, so it
    // serves both the product's order and the copy's.
    std::vector<NamedLength> lengths(const std::vector<std::string>& names) const {
        std::vector<NamedLength> out;
        for (const auto& n : names) {
            std::size_t length = 0;
            bool known = false;
            for (const auto& d : product_dims_) {
                if (d.name == n) {
                    length = d.length;
                    known = true;
                }
            }
            if (!known) fail("no dimension " + n + " in a " + std::string(product_kind_name(p_.kind)) + " product");
            out.push_back({n, length});
        }
        return out;
    }

    // Needs dimids_ and arrays_ filled beforehand: the first gives the axes, the second the fill
    // value.
    int define(NcFile& nc, const CfVariable& v, const std::string& time_units) {
        const auto dims = dimension_names(v.dims);
        std::vector<int> ids;
        for (const auto& d : dims) {
            for (const auto& [name, id] : dimids_) {
                // The ids follow the order of v.dims and not that of the layout, which is what
                // sets the variable's axes slowest first.
                if (name == d) ids.push_back(id);
            }
        }
        int id = 0;
        nc.def_var(v.name, cf_type(v.role), ids, id);
        if (deflated(v.role)) {
            std::vector<std::size_t> shape;
            for (const auto& d : lengths(dims)) shape.push_back(d.length);
            const std::vector<std::size_t> chunks = chunk_shape(shape);
            // put_values takes its plane size from the same chunk_shape, and the two must agree.
            // The chunks are set even at deflate level 0, where only the compression is left out.
            nc.def_var_chunking(id, chunks);
            if (o_.deflate > 0) nc.def_var_deflate(id, true, o_.deflate);
        }
        if (v.standard_name != nullptr) nc.put_att_text(id, "standard_name", v.standard_name);
        nc.put_att_text(id, "long_name", v.long_name);
        if (v.role == CfRole::time || v.role == CfRole::track_time) {
            nc.put_att_text(id, "units", time_units);
            nc.put_att_text(id, "calendar", "standard");
        } else if (v.units != nullptr) {
            nc.put_att_text(id, "units", v.units);
        }
        if (v.axis != nullptr) nc.put_att_text(id, "axis", v.axis);
        if (v.positive != nullptr) nc.put_att_text(id, "positive", v.positive);
        if (v.role == CfRole::flag) {
            nc.put_att_int(id, "flag_values", kFlagValues);
            nc.put_att_text(id, "flag_meanings", "excluded included");
        }
        if (has_fill(v.role)) {
            // The array's own missing value wins over kMissing, so the values can be copied
            // without replacing any.
            const float missing = array_of(v).missing_value.value_or(kMissing);
            nc.put_att_float(id, "_FillValue", missing);
            nc.put_att_float(id, "missing_value", missing);
        }
        if (v.role == CfRole::field) nc.put_att_float(id, "valid_range", kValidRange);
        if (v.coordinates != nullptr) nc.put_att_text(id, "coordinates", v.coordinates);
        return id;
    }

    // What the copy is, the storm and the flight as a user reads them (the
    // header's fields are fixed-width, blank-padded), the time the analysis
    // covers, the 38 header attributes as the product has them, then the
    // product's settings.
    void put_global_attributes(NcFile& nc, const FlightDate& date) const {
        // The order matters: put_carried_attributes comes last and yields to the names already
        // written, so a setting named "storm" is stored as "storm_2".
        put_copy_identity(nc, title(p_), o_, p_.settings);
        nc.put_att_text(NC_GLOBAL, "storm", trim_trailing_blanks(p_.header.text_n(3)));
        nc.put_att_text(NC_GLOBAL, "flight", trim_trailing_blanks(p_.header.fltname()));
        if (const auto coverage = time_coverage(p_.header, date)) {
            nc.put_att_text(NC_GLOBAL, "time_coverage_start", coverage->start);
            nc.put_att_text(NC_GLOBAL, "time_coverage_end", coverage->end);
        }
        put_header_attributes(nc, p_.header);
        std::vector<ProductAttribute> settings = p_.settings;
        for (ProductAttribute& s : settings) {
            if (s.name == "STORM NAME" && s.type == NC_CHAR) s.text = trim_trailing_blanks(s.text);
        }
        put_carried_attributes(nc, settings);
    }

    // Takes one of four ways: the flag and the time as single values, variables that are not
    // deflated whole, and the rest as a function that yields the values of a given chunk.
    void put_values(NcFile& nc, ChunkWriter& writer, const CfVariable& v, int id) {
        if (v.role == CfRole::flag) {
            nc.put_one(id, {0}, {1}, p_.includeincomposite);
            return;
        }
        const ProductArray& a = array_of(v);
        const auto from = lengths(a.dims);
        const auto to = lengths(dimension_names(v.dims));
        std::size_t size = 1;
        for (const auto& d : to) size *= d.length;
        if (v.role == CfRole::time) {
            if (a.size() != 1) fail("the time has " + std::to_string(a.size()) + " values, not 1");
            float value = 0.0f;
            take(a, 0, std::span<float>(&value, 1));
            const double t = static_cast<double>(value);
            nc.put_one(id, {0}, {1}, t);
            return;
        }
        if (size == 0) return;
        std::vector<std::size_t> shape;
        for (const auto& d : to) shape.push_back(d.length);
        if (!deflated(v.role)) {
            std::vector<float> values(size);
            if (same_order(from, to)) {
                take(a, 0, values);
            } else {
                held_in_copy_order(v, a, from, to);
                values = buffer_;
            }
            nc.put_vara(id, std::vector<std::size_t>(shape.size(), 0), shape, values);
            return;
        }
        // Chunk c starts at value c * plane, since chunks cover whole planes and follow one
        // another in the copy's order. With y and x of 101 a plane is 10201 values, and chunk 2
        // starts at 20402.
        const std::size_t plane = chunk_size(shape);
        ChunkedArray chunks{shape, {}, true};
        if (!same_order(from, to)) {
            // Another order: transposed whole first (an array made on demand
            // is made whole for it).
            held_in_copy_order(v, a, from, to);
            // The function keeps this bare pointer, so buffer_ must not be resized until the
            // writer has finished.
            const float* held = buffer_.data();
            chunks.values = [held, plane](std::size_t c, std::span<float>) {
                return std::span<const float>(held + c * plane, plane);
            };
        } else if (a.source) {
            chunks.values = [&a, plane](std::size_t c, std::span<float> scratch) {
                a.source(c * plane, scratch.first(plane));
                return std::span<const float>(scratch.first(plane));
            };
        } else if (a.read) {
            // Of the four ways to supply chunks, only read is marked as not concurrent.
            chunks.concurrent = false;
            chunks.values = [&a, plane](std::size_t c, std::span<float> scratch) {
                return a.read(c * plane, plane, scratch.first(plane));
            };
        } else {
            const float* held = a.values.data();
            chunks.values = [held, plane](std::size_t c, std::span<float>) {
                return std::span<const float>(held + c * plane, plane);
            };
        }
        writer.write(id, chunks);
        // clear alone keeps the memory; shrinking asks for it back, so a large transposed field is
        // not held while later variables are written.
        buffer_.clear();
        buffer_.shrink_to_fit();
    }

    // The values of a chunk: the last two dimensions whole.
    static std::size_t chunk_size(const std::vector<std::size_t>& shape) {
        std::size_t n = 1;
        for (std::size_t d : chunk_shape(shape)) n *= d;
        return n;
    }

    // `a`, laid out over `from`, transposed into `buffer_` over `to`.
    void held_in_copy_order(const CfVariable& v, const ProductArray& a, const std::vector<NamedLength>& from,
                            const std::vector<NamedLength>& to) {
        std::size_t size = 1;
        for (const auto& d : to) size *= d.length;
        std::vector<float> made;
        // Held values are viewed in place. Only an array made on demand needs the second buffer,
        // as the transposition reads one and fills the other.
        std::span<const float> values = a.values;
        if (a.source || a.read) {
            made.resize(size);
            take(a, 0, made);
            values = made;
        }
        buffer_.resize(size);
        try {
            permute(values, from, buffer_, to);
        } catch (const std::invalid_argument& e) {
            fail(std::string(v.original) + ": " + e.what());
        }
    }

    // The values from `first` on, held or made.
    static void take(const ProductArray& a, std::size_t first, std::span<float> out) {
        // source comes before read and read before the held values, the same precedence as in
        // put_values.
        if (a.source) {
            a.source(first, out);
        } else if (a.read) {
            const std::span<const float> got = a.read(first, out.size(), out);
            // read may return a span of its own instead of filling the one offered, and only then
            // is a copy needed.
            if (got.data() != out.data()) std::copy(got.begin(), got.end(), out.begin());
        } else {
            std::copy_n(a.values.begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        }
    }

    // Whether values laid out over `from` lie as `to` wants them: the same
    // dimensions in the same order, those of length 1 aside.
    static bool same_order(const std::vector<NamedLength>& from, const std::vector<NamedLength>& to) {
        // A profile's heading lies over heading in the product and over time in the copy; both
        // have length 1, so both lists are empty and the values pass as they are. A section
        // reduces to radius, height against height, radius and must be transposed.
        std::vector<std::string> a, b;
        for (const auto& d : from) {
            if (d.length != 1) a.push_back(d.name);
        }
        for (const auto& d : to) {
            if (d.length != 1) b.push_back(d.name);
        }
        return a == b;
    }

    const ProductDescription& p_;
    const CfOptions& o_;
    std::string name_;
    const CfLayout& layout_;
    std::vector<NamedLength> product_dims_;
    // Holds only the dimensions defined in the file, unlike product_dims_, which has all of the
    // product's.
    std::vector<std::pair<std::string, int>> dimids_;
    std::vector<const ProductArray*> arrays_;
    std::vector<float> buffer_;  // an array transposed into the copy's order
};

}  // namespace

void write_cf_copy(const ProductDescription& product, const CfOptions& options, const std::filesystem::path& path,
                   const std::string& name, CopyCommit commit) {
    Writer(product, options, name).write(path, commit);
}

}  // namespace radar

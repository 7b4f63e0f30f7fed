/*
 * Turns an open netCDF file into a ProductDescription, refusing input whose dimensions, variables
 * or header attributes do not match the layout tables exactly. The checks run first, and the later
 * steps rely on them for the dimension lookups and the value order. Small arrays are loaded at
 * once into storage owned by the ProductFile, with spans pointing into it. A volume's fields are
 * only marked at first, then bound to a heap-held reader that takes over the open file and loads
 * one field per request.
 */
#include "cf/product_reader.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "cf/cf_layout.h"
#include "cf/permute.h"
#include "files/errors.h"
#include "product/attributes.h"

namespace radar {

// A volume product's fields in the copy's order (level, y, x), each read
// whole when it is first asked for: the file holds them x slowest, so a
// level cannot be read alone without reading the whole field, and is read
// in blocks of x-rows turned on every core.  One field is held at a time.
struct ProductFile::Fields {
    NcFile nc;
    std::size_t ni, nj, nk;
    int held = -1;  // the variable the field holds
    std::unique_ptr<float[]> field;
    std::vector<float> rows;

    Fields(NcFile file, std::size_t x, std::size_t y, std::size_t levels)
        : nc(std::move(file)), ni(x), nj(y), nk(levels) {}

    // The returned span points into `field`, so it stays valid only until another variable is
    // asked for. Going through a field chunk by chunk reads the file once; alternating between two
    // variables would reread a whole field at every switch.
    std::span<const float> values(int varid, std::size_t first, std::size_t n) {
        const std::size_t size = ni * nj * nk;
        if (first + n > size) throw std::logic_error("values beyond the field");
        if (held != varid) {
            // Allocated once and left uninitialised: the blocks below cover every x-row, so each
            // value is written before it is handed out.
            if (!field) field = std::make_unique_for_overwrite<float[]>(size);
            // Blocks of about 4 MiB of x-rows, each one contiguous read, and
            // at least 32 rows: each block writes a strip of every row of
            // every level plane, which is better wide.
            constexpr std::size_t kBlockValues = (4 << 20) / sizeof(float);
            const std::size_t row = nj * nk;
            // With nj = 200 and nk = 40 a row is 8000 values and 1048576 / 8000 gives 131 rows;
            // with nj = 500 and nk = 100 the quotient 20 is raised to 32. A field with fewer
            // x-rows than that is read in one block. The division needs nj and nk above zero,
            // which check_dims has ensured.
            const std::size_t rows_per_block = std::min(std::max<std::size_t>(kBlockValues / row, 32), ni);
            rows.resize(rows_per_block * row);
            // Cleared before the first read overwrites the buffer: if a read throws halfway, the
            // next call must not take the mixed contents for the old field.
            held = -1;
            for (std::size_t x0 = 0; x0 < ni; x0 += rows_per_block) {
                // The last block may be shorter: 300 rows in blocks of 131 are read as 131, 131
                // and 38.
                const std::size_t m = std::min(rows_per_block, ni - x0);
                const std::span<float> block(rows.data(), m * row);
                // The fourth index is the time dimension, whose length is 1, so a block is simply
                // m by nj by nk values.
                const std::size_t start[] = {x0, 0, 0, 0}, count[] = {m, nj, nk, 1};
                nc.get_vara(varid, start, count, block);
                x_rows_to_levels(block, x0, m, ni, nj, nk, std::span<float>(field.get(), size));
            }
            held = varid;
        }
        return {field.get() + first, n};
    }
};

// Defaulted here, where Fields is a complete type, because unique_ptr needs that to destroy it. A
// move hands over the pointer and leaves the Fields object at its address, so the readers that
// captured that address keep working.
ProductFile::ProductFile() = default;
ProductFile::~ProductFile() = default;
ProductFile::ProductFile(ProductFile&&) noexcept = default;
ProductFile& ProductFile::operator=(ProductFile&&) noexcept = default;

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return "(" + s + ")";
}

std::string type_name(nc_type t) {
    switch (t) {
        case NC_BYTE: return "byte";
        case NC_CHAR: return "char";
        case NC_SHORT: return "short";
        case NC_INT: return "int";
        case NC_FLOAT: return "float";
        case NC_DOUBLE: return "double";
        default: return "type " + std::to_string(t);
    }
}

// Good for a single read(): for a volume, the file itself is moved out of nc_ at the end.
class Reader {
public:
    // nc_ is declared before name_ and so is initialised first, which lets the name be taken from
    // it after the move.
    explicit Reader(NcFile nc) : nc_(std::move(nc)), name_(nc_.name()) {}

    void read(ProductDescription& d, std::vector<std::vector<float>>& storage,
              std::unique_ptr<ProductFile::Fields>& fields) {
        refuse_cf_copy();
        const ProductKind kind = kind_from_dims();
        const CfLayout& layout = cf_layout(kind);
        d.kind = kind;
        check_dims(layout);
        check_variables(layout);
        read_header(d);
        if (auto problem = flight_date_problem(d.header)) fail(*problem);
        read_arrays(layout, d, storage);
        // Has to come before the volume branch, which moves nc_ away.
        d.settings = product_settings(nc_);
        if (kind == ProductKind::volume) {
            // The fields are read as they are written, from the file kept open.
            fields = std::make_unique<ProductFile::Fields>(std::move(nc_), dim("x").length, dim("y").length,
                                                           dim("level").length);
            // The readers capture this raw pointer, so they may be called only while the owner of
            // `fields` is alive; the description does not keep it alive by itself.
            ProductFile::Fields* f = fields.get();
            for (ProductArray& a : d.arrays) {
                // Only the arrays that read_arrays left with a placeholder reader are rebound;
                // coordinates already have their values.
                if (a.read) {
                    const int varid = field_ids_.at(a.name);
                    // The scratch span is ignored because the values are served from the field's
                    // own buffer.
                    a.read = [f, varid](std::size_t first, std::size_t n, std::span<float>) {
                        return f->values(varid, first, n);
                    };
                }
            }
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw InputError(name_, what); }
    [[noreturn]] void not_a(ProductKind kind, const std::string& what) const {
        fail("not a " + std::string(product_kind_name(kind)) + " product: " + what);
    }

    // A copy is refused by name: its dimensions alone would pass for a volume.
    void refuse_cf_copy() const {
        const auto conventions = nc_.find_att(NC_GLOBAL, "Conventions");
        if (!conventions || conventions->type != NC_CHAR) return;
        const std::string text = nc_.att_text(NC_GLOBAL, "Conventions");
        // A prefix test, so "CF-1.8" is refused, while other conventions and a non-text attribute
        // go on to the structural checks.
        if (text.rfind("CF", 0) == 0) fail("a CF copy already (Conventions \"" + text + "\"), not a volume or profile product");
    }

    ProductKind kind_from_dims() {
        // Kept in dims_ for check_dims and dim(), which work from this list and not from the file.
        dims_ = nc_.dims();
        std::vector<std::string> names;
        for (const auto& d : dims_) names.push_back(d.name);
        const auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
        // One telling name picks the layout to test against; check_dims then demands the full set,
        // so a file with both "level" and "radius" is still refused.
        if (has("level")) return ProductKind::volume;
        if (has("radius")) return ProductKind::profile;
        fail("not a volume or profile product: its dimensions are " + joined(names) +
             "; a volume product has (time, level, y, x), a profile product (time, height, heading, radius)");
    }

    void check_dims(const CfLayout& layout) {
        std::vector<std::string> want, have;
        for (const auto& d : layout.dims) want.push_back(d.name);
        for (const auto& d : dims_) have.push_back(d.name);
        std::vector<std::string> sorted_want = want, sorted_have = have;
        std::sort(sorted_want.begin(), sorted_want.end());
        std::sort(sorted_have.begin(), sorted_have.end());
        // Compared sorted, since the order in which a file defines its dimensions does not matter;
        // the message shows them in file order.
        if (sorted_want != sorted_have) {
            not_a(layout.kind, "its dimensions are " + joined(have) + ", not " + joined(want));
        }
        for (const auto& d : layout.dims) {
            const std::size_t length = dim(d.name).length;
            if (d.length == CfLength::one && length != 1) {
                not_a(layout.kind, "dimension " + std::string(d.name) + " has length " + std::to_string(length) +
                                       ", not 1");
            }
            if (length == 0) {
                fail("dimension " + std::string(d.name) + " has length 0: the " + product_kind_name(layout.kind) +
                     " product holds no values");
            }
        }
    }

    // The name must be in dims_, as the search result is dereferenced directly; call it only for
    // names of a layout that check_dims compares or has accepted.
    const NcDim& dim(const std::string& name) const {
        return *std::find_if(dims_.begin(), dims_.end(), [&](const NcDim& d) { return d.name == name; });
    }

    void check_variables(const CfLayout& layout) {
        std::set<std::string> expected;
        for (const auto& v : layout.variables) {
            expected.insert(v.original);
            const auto id = nc_.find_var(v.original);
            if (!id) not_a(layout.kind, "no variable " + std::string(v.original));
            const NcVar var = nc_.var(*id);
            const nc_type want = v.role == CfRole::flag ? NC_INT : NC_FLOAT;
            if (var.type != want) {
                not_a(layout.kind, "variable " + var.name + " is " + type_name(var.type) + ", not " + type_name(want));
            }
            std::vector<std::string> dims;
            for (int dimid : var.dimids) dims.push_back(nc_.dim(dimid).name);
            // Here the order counts, unlike in check_dims: the values are later read and reordered
            // on the assumption that they lie in exactly this order.
            if (dims != dimension_names(v.original_dims)) {
                not_a(layout.kind, "variable " + var.name + " has the dimensions " + joined(dims) + ", not " +
                                       joined(dimension_names(v.original_dims)));
            }
        }
        // Together with the loop above this makes the match exact: nothing is lacking and nothing
        // is silently dropped from the copy.
        for (const auto& var : nc_.vars()) {
            if (!expected.count(var.name)) not_a(layout.kind, "it has a variable " + var.name + " besides the product's");
        }
    }

    void read_header(ProductDescription& d) const {
        Header& h = d.header;
        h = blank_header();
        for (const NcAtt& want : header_attribute_layout()) {
            const auto got = nc_.find_att(NC_GLOBAL, want.name);
            if (!got) not_a(d.kind, "no global attribute " + want.name);
            // Numbers must be single values because only element 0 is taken below; texts may have
            // any length.
            if (got->type != want.type || (want.type != NC_CHAR && got->length != 1)) {
                not_a(d.kind, "global attribute " + want.name + " is " + std::to_string(got->length) + " " +
                                  type_name(got->type) + ", not one " + type_name(want.type));
            }
            const auto field = find_header_field(want.name);
            // Field numbers count from 1 within the array of their kind, so number 1 is element 0.
            const auto n = static_cast<std::size_t>(field->number - 1);
            switch (field->kind) {
                case FieldKind::text: h.text[n] = nc_.att_text(NC_GLOBAL, want.name); break;
                case FieldKind::integer:
                    h.ints[n] = static_cast<std::int32_t>(nc_.att_numbers(NC_GLOBAL, want.name)[0]);
                    break;
                case FieldKind::real: h.reals[n] = static_cast<float>(nc_.att_numbers(NC_GLOBAL, want.name)[0]); break;
            }
        }
        // The first three integers are overwritten with the real dimension lengths, so the header
        // cannot disagree with the arrays. A 201 by 201 volume of 37 levels gets 201, 201, 37; a
        // profile gets 0 in the second place.
        const bool volume = d.kind == ProductKind::volume;
        h.ints[0] = static_cast<std::int32_t>(dim(volume ? "x" : "radius").length);
        h.ints[1] = volume ? static_cast<std::int32_t>(dim("y").length) : 0;
        h.ints[2] = static_cast<std::int32_t>(dim(volume ? "level" : "height").length);
    }

    void read_arrays(const CfLayout& layout, ProductDescription& d, std::vector<std::vector<float>>& storage) {
        storage.reserve(layout.variables.size());
        for (const auto& v : layout.variables) {
            const NcVar var = nc_.var(v.original);
            if (v.role == CfRole::flag) {
                int flag = 0;
                nc_.get_var(var.id, std::span<int>(&flag, 1));
                d.includeincomposite = flag;
                continue;
            }
            ProductArray a{var.name, dimension_names(v.original_dims), {}, std::nullopt};
            if (d.kind == ProductKind::volume && v.role == CfRole::field) {
                // Read later, a field at a time, in the copy's order.
                a.dims = {"level", "y", "x"};
                a.count = nc_.checked_size(var);
                // Marks the array as a field for read(), which replaces this function once the
                // file has its final owner.
                a.read = [](std::size_t, std::size_t, std::span<float>) -> std::span<const float> {
                    throw std::logic_error("field read before the product was");
                };
                field_ids_[var.name] = var.id;
            } else {
                storage.emplace_back(nc_.checked_size(var));
                nc_.get_var(var.id, std::span<float>(storage.back()));
                // The span refers to the inner vector's heap buffer, which survives a move of
                // `storage` but not a resize of that inner vector.
                a.values = storage.back();
            }
            // A text or multi-valued attribute is ignored, leaving missing_value empty as if there
            // were none.
            if (const auto m = nc_.find_att(var.id, "missing_value"); m && m->type != NC_CHAR && m->length == 1) {
                a.missing_value = static_cast<float>(nc_.att_numbers(var.id, "missing_value")[0]);
            }
            d.arrays.push_back(std::move(a));
        }
    }

    NcFile nc_;
    std::string name_;
    std::vector<NcDim> dims_;
    std::map<std::string, int> field_ids_;  // a volume's fields, read later
};

}  // namespace

const std::vector<NcAtt>& header_attribute_layout() {
    // Put by the products' writer into a file held in memory only, so that
    // the names, types and order come from the one table that writes them.
    static const std::vector<NcAtt> layout = [] {
        NcFile scratch("header-attributes.nc", NC_DISKLESS | NC_CLASSIC_MODEL, "header attributes");
        put_header_attributes(scratch, blank_header());
        return scratch.atts(NC_GLOBAL);
    }();
    return layout;
}

std::vector<ProductAttribute> product_settings(const NcFile& nc) {
    std::set<std::string> header;
    for (const NcAtt& a : header_attribute_layout()) header.insert(a.name);
    std::vector<ProductAttribute> settings;
    for (const NcAtt& a : nc.atts(NC_GLOBAL)) {
        // Header attributes are filtered by name alone; the rest keep their stored order.
        if (header.count(a.name)) continue;
        ProductAttribute s{a.name, a.type, {}, {}};
        if (a.type == NC_CHAR) {
            s.text = nc.att_text(NC_GLOBAL, a.name);
        } else {
            s.numbers = nc.att_numbers(NC_GLOBAL, a.name);
        }
        settings.push_back(std::move(s));
    }
    return settings;
}

ProductFile read_product(const std::filesystem::path& path, const std::string& name) {
    return read_product(NcFile::open_for_reading(path, name));
}

ProductFile read_product(NcFile nc) {
    ProductFile product;
    // The reader fills the product's members in place, so the spans and readers in the description
    // refer to storage of the same product. If a check throws, the half-filled product is
    // discarded.
    Reader(std::move(nc)).read(product.description_, product.values_, product.fields_);
    return product;
}

}  // namespace radar

#pragma once
// A volume or profile product described in memory, which is what a CF copy
// is written from: its header, its other global attributes (the analysis
// settings) under their original names, and its arrays under their original
// variable names, each stating the order in which its values lie.  Reading
// a product file is one way to fill it (product_reader.h); a converter
// holding the grids can fill it without a second read.
#include <netcdf.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/header.h"

namespace radar {

enum class ProductKind { volume, profile };

// "volume" or "profile", for messages and titles.
const char* product_kind_name(ProductKind kind);

// A global attribute as stored: texts in `text`, numbers (exactly, as
// doubles) in `numbers`, `type` the stored netCDF type.
struct ProductAttribute {
    std::string name;
    nc_type type = NC_NAT;
    std::string text;
    std::vector<double> numbers;
};

// One float variable of the product.  `dims` are the product's dimension
// names, slowest first, in the order the values lie in memory: a volume field
// as the product stores it is {"x", "y", "level", "time"}, the same field as
// the analysis reader leaves it {"time", "level", "y", "x"}.  Dimensions of
// length 1 may be left out.
// Values made as they are written instead of held (a derived wind computed
// from the grids that are): fills `out` with the values from position
// `first` on, in the array's order.  It is called from several threads at
// once, for different ranges (arithmetic on memory that does not change).
using ValueSource = std::function<void(std::size_t first, std::span<float> out)>;

// Values read as they are written (from the product's file): gives the `n`
// values from position `first` on, in the array's order, either written into
// `scratch` (room for `n`) or in storage of its own that stays valid until
// it is called for another array.  Called on the writer's thread only.
using ValueReader = std::function<std::span<const float>(std::size_t first, std::size_t n, std::span<float> scratch)>;

struct ProductArray {
    std::string name;  // the product's variable name: "U", "u air", "time", ...
    std::vector<std::string> dims;
    std::span<const float> values;
    std::optional<float> missing_value;  // the product's, when it has one (-999.9 otherwise)
    // When set, the values come from `source` (`count` of them) and
    // `values` is not used.  An array already in the copy's order is then
    // made one chunk at a time, never whole.
    ValueSource source{};
    std::size_t count = 0;
    // When set instead, the values (`count` of them) come from `read`, a
    // chunk at a time when the array is in the copy's order.
    ValueReader read{};

    std::size_t size() const { return source || read ? count : values.size(); }
};

struct ProductDescription {
    ProductKind kind = ProductKind::volume;
    // The fields of the 38 header attributes.  IMAX and KMAX, and JMAX for a
    // volume, give the dimension lengths; a profile's JMAX is not used.
    Header header;
    // The global attributes after the header's (a volume's analysis
    // settings), with their original names, in the product's order.
    std::vector<ProductAttribute> settings;
    // Every float variable of the product (see cf_layout.h for the names).
    std::vector<ProductArray> arrays;
    int includeincomposite = 0;  // a volume's composite flag
};

}  // namespace radar

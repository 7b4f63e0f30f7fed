#pragma once
// Reading a volume or profile product file into a ProductDescription.  The
// product is recognised from its structure (the dimensions, variables and
// header attributes the cf_layout tables list), not from its name.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cf/product_description.h"
#include "nc/nc_file.h"

namespace radar {

// A product read from its file: the description, and the values its arrays
// point into (moving keeps them in place; copying is not allowed).  A
// volume product's fields are read as the copy is written, one field at a
// time, from the file the product keeps open.
class ProductFile {
public:
    ProductFile();
    ~ProductFile();
    ProductFile(ProductFile&&) noexcept;
    ProductFile& operator=(ProductFile&&) noexcept;
    ProductFile(const ProductFile&) = delete;
    ProductFile& operator=(const ProductFile&) = delete;

    const ProductDescription& description() const { return description_; }

    struct Fields;  // the open file and the field last read

private:
    friend ProductFile read_product(NcFile nc);
    ProductDescription description_;
    std::vector<std::vector<float>> values_;
    std::unique_ptr<Fields> fields_;
};

// Reads the product at `path`.  Throws InputError naming `name` when the
// file cannot be read or is not a volume or profile product (saying what
// does not fit), or when its FLTNAME holds no calendar date.
ProductFile read_product(const std::filesystem::path& path, const std::string& name);
// The same of a file open already (named `nc.name()` in messages).
ProductFile read_product(NcFile nc);

// The global attributes of an open product besides its 38 header
// attributes (a volume's settings, anything added later), in stored order:
// what a converter that has just written a product puts into its
// description.
std::vector<ProductAttribute> product_settings(const NcFile& nc);

// The names and types of the 38 header attributes, in their order, as the
// products' own attribute writer puts them.
const std::vector<NcAtt>& header_attribute_layout();

}  // namespace radar

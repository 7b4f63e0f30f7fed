#include "naming/product_names.h"

#include "text/fields.h"

namespace radar {

namespace {

// Characters 1-13 of the output name: the analysis identifier.
std::string identifier(const std::string& output_field) { return fixed_field(output_field, 13); }

}  // namespace

std::string maxdbz_file_name(const std::string& output_field) {
    return std::string(trim_trailing_blanks("ZEPRAMaxdb_" + identifier(output_field) + "z.nc"));
}

std::string wind_file_name(const std::string& output_field) {
    return std::string(trim_trailing_blanks("ZEPRAWindComponents_" + identifier(output_field) + "z.nc"));
}

std::filesystem::path cf_copy_path(const std::filesystem::path& product) {
    std::filesystem::path copy = product;
    const std::string stem = product.extension() == ".nc" ? product.stem().string() : product.filename().string();
    copy.replace_filename(stem + "_cf.nc");
    return copy;
}

}  // namespace radar

#include "batch/job_products.h"

#include "naming/product_names.h"
#include "text/fields.h"

namespace radar::batch {

namespace {

constexpr std::size_t kNameField = 80;

std::optional<std::string> next_field(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    return fixed_field(line, kNameField);
}

}  // namespace

std::vector<std::string> listed_products(std::istream& infiles, std::istream& outfiles, std::istream& infiles_profile,
                                         std::istream& outfiles_profile) {
    std::vector<std::string> products;
    for (;;) {
        const auto in_field = next_field(infiles);
        if (!in_field) break;
        const auto out_field = next_field(outfiles);
        if (!out_field) break;
        const std::string out_name(trim_trailing_blanks(*out_field));
        if (!out_name.empty()) products.push_back(out_name);
        if (trim_trailing_blanks(*in_field).size() == 18) {
            products.push_back(maxdbz_file_name(*out_field));
            products.push_back(wind_file_name(*out_field));
        }
    }
    for (;;) {
        const auto in_field = next_field(infiles_profile);
        if (!in_field) break;
        const auto out_field = next_field(outfiles_profile);
        if (!out_field) break;
        const std::string out_name(trim_trailing_blanks(*out_field));
        if (!out_name.empty()) products.push_back(out_name);
    }
    return products;
}

std::optional<std::string> product_name_fault(const std::string& name) {
    if (name.find('/') != std::string::npos) return "product name '" + name + "' is a path, not a file name";
    if (name == "." || name == "..") return "product name '" + name + "' is not a file name";
    if (name.find('\0') != std::string::npos) return "product name holds a NUL byte";
    return std::nullopt;
}

bool compressed_in_store(const std::string& product) {
    // The names the shell pattern *.nc matches: not hidden, ending in ".nc".
    return product.size() >= 3 && product[0] != '.' && product.compare(product.size() - 3, 3, ".nc") == 0;
}

std::string stored_name(const std::string& product) {
    return compressed_in_store(product) ? product + ".gz" : product;
}

}  // namespace radar::batch

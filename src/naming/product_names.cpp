/*
 * Derives product file names by text rules alone, without touching the disk. The display names are
 * built from the 13-character identifier and carry no directory, while the two path functions
 * change only the last component and so stay beside the product.
 */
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
    // Only a final ".nc" is dropped: "A.nc" gives "A_cf.nc", but "A.nc.gz" gives "A.nc.gz_cf.nc".
    const std::string stem = product.extension() == ".nc" ? product.stem().string() : product.filename().string();
    copy.replace_filename(stem + "_cf.nc");
    return copy;
}

std::filesystem::path vortex_structure_path(const std::filesystem::path& product) {
    std::string name = product.filename().string();
    for (const std::string ending : {".nc.gz", ".nc"}) {
        // The name must be longer than the ending, so a file called just ".nc" keeps its whole
        // name; "A.nc.gz" becomes "A_vortex.nc".
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
            name.erase(name.size() - ending.size());
            break;
        }
    }
    std::filesystem::path out = product;
    out.replace_filename(name + "_vortex.nc");
    return out;
}

}  // namespace radar

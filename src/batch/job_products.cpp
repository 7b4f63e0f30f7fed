/*
 * Works out from a job's lists which files its conversion writes, and judges and renames those
 * files for the output directory. Both loops of listed_products draw their fields through
 * next_field, which turns the end of a list into nothing and an overlong line into an InputError
 * carrying the list's name. The other two functions take one name at a time and share no state
 * with the lists.
 */
#include "batch/job_products.h"

#include "files/errors.h"
#include "naming/product_names.h"
#include "scripts/script_words.h"
#include "text/fields.h"
#include "text/lines.h"

namespace radar::batch {

namespace {

constexpr std::size_t kNameField = 80;

std::optional<std::string> next_field(std::istream& in, const char* list) {
    std::string line;
    const LineStatus status = read_line(in, line);
    if (status == LineStatus::end) return std::nullopt;
    if (status == LineStatus::too_long) {
        throw InputError(list, "a line longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    return fixed_field(line, kNameField);
}

}  // namespace

std::vector<std::string> listed_products(std::istream& infiles, std::istream& outfiles, std::istream& infiles_profile,
                                         std::istream& outfiles_profile) {
    std::vector<std::string> products;
    for (;;) {
        const auto in_field = next_field(infiles, "infiles");
        if (!in_field) break;
        const auto out_field = next_field(outfiles, "outfiles");
        // The shorter list ends the pairing: an input line left without an output line has been
        // read by now and is dropped.
        if (!out_field) break;
        const std::string out_name(trim_trailing_blanks(*out_field));
        if (!out_name.empty()) products.push_back(out_name);
        // The length is counted after trailing blanks are dropped, while the two name functions
        // get the output field as next_field returned it.
        if (trim_trailing_blanks(*in_field).size() == 18) {
            products.push_back(maxdbz_file_name(*out_field));
            products.push_back(wind_file_name(*out_field));
        }
    }
    for (;;) {
        const auto in_field = next_field(infiles_profile, "infiles_profile");
        if (!in_field) break;
        const auto out_field = next_field(outfiles_profile, "outfiles_profile");
        if (!out_field) break;
        const std::string out_name(trim_trailing_blanks(*out_field));
        if (!out_name.empty()) products.push_back(out_name);
    }
    return products;
}

std::optional<std::string> product_name_fault(const std::string& name) {
    const std::string shown = "product name '" + visible(name) + "'";
    // The characters a script takes literally, as jobwright checks its names
    // (the fault's text without its own label).
    const auto kind = scripts::WordKind::archive_name;
    if (auto fault = scripts::word_fault(name, kind)) {
        return shown + fault->substr(scripts::word_label(kind).size());
    }
    if (name[0] == '.') return shown + " begins with '.' (a hidden file)";
    // The size test comes first because size() - 3 is unsigned: for "ab" it would wrap to a huge
    // offset and compare would throw. "a.nc" compares from offset 1 and passes.
    if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".nc") != 0) return shown + " does not end in .nc";
    return std::nullopt;
}

std::string stored_name(const std::string& product) { return product + ".gz"; }

}  // namespace radar::batch

#pragma once
// What a job archive's lists say its conversion writes, and what each product
// is called in the output directory.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace radar::batch {

// The products named by the lists, read as the converters read them (name
// lines paired in step, 80-character fields without trailing blanks): per
// pair of infiles/outfiles the volume product and, for an input name of 18
// characters, the two display products; per pair of infiles_profile/
// outfiles_profile the profile product.  Empty names are left out (the
// converter itself reports them).  Any stream may be empty.
std::vector<std::string> listed_products(std::istream& infiles, std::istream& outfiles, std::istream& infiles_profile,
                                         std::istream& outfiles_profile);

// What makes a product name unfit to be moved into the output directory (a
// path rather than a name in the working directory), or nothing.
std::optional<std::string> product_name_fault(const std::string& name);

// The name a product gets in the output directory: NAME.gz for the names
// tarscript's `gzip -f *.nc` compresses, the name itself otherwise.
std::string stored_name(const std::string& product);
bool compressed_in_store(const std::string& product);

}  // namespace radar::batch

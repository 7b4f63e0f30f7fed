#pragma once
// What a job archive's lists say its conversion writes, and what each product
// is called in the output directory.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace radar::batch {

// The products named by the lists, read as the converters read them (lines
// of at most 1 MiB, a carriage return before the line end belonging to it,
// name lines paired in step, 80-character fields without trailing blanks):
// per pair of infiles/outfiles the volume product and, for an input name of
// 18 characters, the two display products; per pair of infiles_profile/
// outfiles_profile the profile product.  Empty names are left out (the
// converter itself reports them).  Any stream may be empty.  Throws
// InputError naming the list for a line that is too long.
std::vector<std::string> listed_products(std::istream& infiles, std::istream& outfiles, std::istream& infiles_profile,
                                         std::istream& outfiles_profile);

// What makes a product name unfit to be moved into the output directory, or
// nothing.  A product is a plain file name ending in ".nc" made only of the
// characters jobwright takes into a script (letters, digits, '.', '_', '+',
// '-'), beginning with neither '-' nor '.'.
std::optional<std::string> product_name_fault(const std::string& name);

// The name a product gets in the output directory: NAME.nc.gz, as
// tarscript's `gzip -f *.nc` leaves it.
std::string stored_name(const std::string& product);

}  // namespace radar::batch

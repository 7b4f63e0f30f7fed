#pragma once
// The CF copy of a display product (the column-maximum reflectivity, or the
// wind in knots on levels 2 to 37), read from the product's file a level
// at a time.  The product is recognised from its structure: the dimensions
// time, lats and lons, the coordinate variables and either MAXREFLECTIVITY
// or pairs of wind levels u_NNNNN, v_NNNNN (the height in metres).
//
// In the copy the valid time is the first dimension and unlimited, `lats`
// and `lons` are CF latitude and longitude coordinate variables, the wind
// levels are one level axis (km) of U and V (eastward_wind and
// northward_wind, in knots), and what the product marks missing is
// `_FillValue`: a column maximum of -999 (any value below -900), a wind
// stored as -0 or below -250 (and a v whose u is missing, which the product
// keeps in metres per second).  Every other value is the product's.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "cf/cf_writer.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "nc/nc_file.h"

namespace radar {

// Whether `nc` has the display products' dimensions (lats and lons), so
// that it is read as one.
bool has_display_dimensions(const NcFile& nc);

// Rows of a wind product's level as it stores them, from whoever made it:
// row j of level k (0-based, in the product's order), u into `u` and v into
// `v` (one row each, as floats: the product's doubles are floats widened).
// Called from several threads at once.  (The wind product's writer,
// display/display_products.h, gives them.)
using StoredWindRow = std::function<void(std::size_t k, std::size_t j, float* u, float* v)>;

// Writes the copy of the display product open as `product` (read through
// it, and named `product.name()` in messages) to `path`, which messages call
// `name`.  A wind product's levels are read from it too, unless `rows` makes
// them.  Throws InputError when the product is not a display product (what
// does not fit), ProductError when the copy cannot be written; nothing is
// then left under `path`.
void write_display_copy(const NcFile& product, const CfOptions& options, const std::filesystem::path& path,
                        const std::string& name, CopyCommit commit = {}, const StoredWindRow& rows = {});

}  // namespace radar

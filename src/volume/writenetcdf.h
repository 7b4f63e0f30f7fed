#pragma once
// Writes the products of one analysis: the volume product, then, when the
// input name qualifies (ICALLTEST 0), the two display products.
#include <ostream>
#include <vector>

#include "display/display_products.h"
#include "files/errors.h"
#include "volume/volume_product.h"

namespace radar {

// Returns the failures of products that could not be written (each one
// abandoned, nothing left under its name).  When the volume product fails,
// the display products are not tried.  InputError stops the run.
std::vector<ProductError> writenetcdf(const VolumeRequest& r, int icalltest, const std::string& output_field,
                                      VolumeWorkspace& work, std::ostream& out);

}  // namespace radar

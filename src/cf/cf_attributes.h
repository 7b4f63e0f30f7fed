#pragma once
// The global attributes every CF copy shares: what the copy is (Conventions,
// title, source, history) and the product's own global attributes carried
// over under CF-valid names.
#include <span>
#include <string>

#include "cf/cf_writer.h"
#include "cf/product_description.h"
#include "nc/nc_file.h"

namespace radar {

// Conventions, `title`, `source` and `history`: the copy's line, then the
// history the product carries (an edit with NCO), newest first as NCO keeps it.
void put_copy_identity(NcFile& nc, const std::string& title, const CfOptions& options,
                       std::span<const ProductAttribute> carried);

// The product's other global attributes, in its order, each under
// cf_attribute_name() (its history aside: it is in `history`).  A name
// already on the file gets _2, _3, ...
void put_carried_attributes(NcFile& nc, std::span<const ProductAttribute> carried);

}  // namespace radar

#pragma once
// The words on a picture: the title from what the file says about itself.
#include <cstdint>
#include <string>

#include "quicklook/product.h"

namespace radar::quicklook {


// "KATRINA · flight 050828I1 · 2005-08-28 12:45 UTC".  A product that
// records no storm or flight (the display products) shows its `title`
// attribute in their place; a missing valid time reads "valid time not
// recorded".
std::string title_line(const ProductInfo& info);

}  // namespace radar::quicklook

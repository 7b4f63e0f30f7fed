#pragma once
// Locating the storm centre in a wind field, for products that do not record
// it (the display products).
#include <optional>

#include "quicklook/product.h"

namespace radar::quicklook {

// The circulation centre: the point about which the mean tangential wind on
// circles of 10 to 60 km radius, summed over the radii, is largest.  Either
// sense of turning counts (a storm in a product turns the way its analysis
// says, whatever the hemisphere).  Circles with fewer than three quarters of
// their points on present data do not count; nothing is found when fewer
// than two circles count anywhere, or where the wind turns nowhere with at
// least half its speed.  The result is good to about a kilometre.
std::optional<LatLon> circulation_centre(const GeoGrid& grid, const Field& u, const Field& v);

}  // namespace radar::quicklook

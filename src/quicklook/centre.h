#pragma once
// Locating the storm centre in a wind field, for products that do not record
// it (the display products).
#include <optional>

#include "quicklook/product.h"

namespace radar::quicklook {

// The circulation centre: the point about which the mean cyclonic
// tangential wind on circles of 10 to 60 km radius, summed over the radii,
// is largest (counter-clockwise north of the equator, clockwise south of
// it).  Circles with fewer than three quarters of their points on present
// data do not count; nothing is found when fewer than two circles count
// anywhere or the wind turns nowhere cyclonically.  The result is good to
// about a kilometre.
std::optional<LatLon> circulation_centre(const GeoGrid& grid, const Field& u, const Field& v);

}  // namespace radar::quicklook

#pragma once
// Locating the storm centre in a wind field, for products that do not record
// it (the display products).
#include <optional>

#include "quicklook/product.h"

namespace radar::quicklook {

// The storm centre in two steps.  First where the wind turns: the point
// about which the mean tangential wind on circles of 10 to 60 km radius,
// summed over the radii, is largest.  Either sense of turning counts (a
// storm in a product turns the way its analysis says, whatever the
// hemisphere).  Circles with fewer than three quarters of their points on
// present data do not count; nothing is found when fewer than two circles
// count anywhere, or where the wind turns nowhere with at least half its
// speed.  That point lies off the centre of a storm stronger on one side
// (towards the strong side, by several kilometres), so then the centre of
// the ring of strongest wind about it is taken, seen along rays out to
// 90 km and followed until it stays put: the wind speed peaks on that ring
// whatever the storm's motion and its asymmetry.  Where too few rays find
// the ring, or its centre lies farther than half its radius from the first
// point, the first point stands.  The result is good to about a kilometre.
std::optional<LatLon> circulation_centre(const GeoGrid& grid, const Field& u, const Field& v);

}  // namespace radar::quicklook

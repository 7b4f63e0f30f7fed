#pragma once
// Locating the circulation centre in a wind field on the earth: for the
// pictures of products that do not record the storm centre (the display
// products), and for the vortex's centre at each level of an analysis.
#include <optional>

#include "readback/earth.h"
#include "readback/geo_grid.h"

namespace radar::centre {

using readback::Field;
using readback::GeoGrid;
using readback::LatLon;

// Where a centre may be: within `radius_km` of `from`.
struct SearchArea {
    LatLon from;
    double radius_km = 0.0;
};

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
//
// With an `area`, the first step looks only at points within it (and 5 km
// beyond, so that a vortex outside draws the search outside), and a centre
// that ends outside it is none.  `u` and `v` are [grid.index(i, j)], NaN
// where missing.
std::optional<LatLon> circulation_centre(const GeoGrid& grid, const Field& u, const Field& v,
                                         const std::optional<SearchArea>& area = std::nullopt);

}  // namespace radar::centre

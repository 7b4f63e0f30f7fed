#pragma once
// The centre of each level of an analysis: the analysis origin, or the
// circulation centre found in that level's wind near the origin.
#include <vector>

#include "readback/geo_grid.h"
#include "vortex/input.h"
#include "vortex/structure.h"

namespace radar::vortex {

// How far from the origin a level's circulation centre is looked for.
inline constexpr double kDefaultSearchKm = 50.0;

// The grid's columns on the earth, placed as the products place them about
// the origin.
readback::GeoGrid earth_grid(const Analysis& a);

// The origin at every level, or (find) the circulation centre of each
// level's horizontal wind within `within_km` of the origin, a level where
// none is found keeping the origin, flagged.  Levels are searched side by
// side on every core.
std::vector<Centre> level_centres(const Analysis& a, bool find, double within_km);

// The structure of the analysis about the centres of level_centres(); a
// centre found about which no ring has a mean (its rings too thinly
// covered) is taken as none: the origin is kept there, flagged.
Structure vortex_structure(const Analysis& a, bool find, double within_km, const Settings& settings);

// Where a centre lies on the earth.
readback::LatLon centre_position(const Analysis& a, const Centre& c);

}  // namespace radar::vortex

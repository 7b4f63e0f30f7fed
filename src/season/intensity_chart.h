#pragma once
// A storm's intensity through the season as a small inline SVG: Vmax (m/s,
// left axis) and RMW (km, right axis) at 2 km against time (UTC), each
// point with its values as a tooltip, a gap where a value is missing.
#include <string>
#include <vector>

#include "season/season.h"

namespace radar::season {

// The chart of the rows (any order; rows without a time are left out);
// empty when no row has a time and a Vmax or RMW.  `storm` names it for
// screen readers.
std::string intensity_chart(const std::vector<VortexRow>& rows, const std::string& storm);

}  // namespace radar::season

#pragma once
// The ticks of the map frame and their labels; positions on the earth as
// the products place their grid columns come from readback.
#include <string>
#include <vector>

#include "readback/earth.h"

namespace radar::quicklook {

using readback::kKmPerDegree;
using readback::km_from;
using readback::LatLon;
using readback::offset_km;

// Tick positions for an axis from `lo` to `hi`: the multiples of a step of
// 1, 2, 2.5 or 5 times a power of ten that fall inside [lo, hi], the step
// chosen so that there are at most `max_ticks` of them (and at least two
// where the range allows).
double tick_step(double lo, double hi, int max_ticks);
std::vector<double> ticks(double lo, double hi, double step);

// Axis labels with as many decimals as the step needs: "26.5°N", "12.25°S",
// "0°" for the equator; longitudes are wrapped into (-180, 180]:
// "88.25°W", "145°E", "180°".
std::string latitude_label(double lat, double step);
std::string longitude_label(double lon, double step);

// A plain number with the decimals a step needs ("50", "2.5", "0.25").
std::string step_number(double value, double step);

}  // namespace radar::quicklook

#pragma once
// Positions on the earth as the products place their grid columns
// (111.111 km per degree of latitude, a degree of longitude shrunk by the
// cosine of the row's own latitude), and the ticks of the map frame.
#include <string>
#include <vector>

namespace radar::quicklook {

inline constexpr double kKmPerDegree = 111.111;

struct LatLon {
    double lat = 0.0;  // degrees north
    double lon = 0.0;  // degrees east, not wrapped (continuous across 180)
};

// The point `east_km` east and `north_km` north of `origin`, placed as the
// products place a grid column at (x, y) about their origin.
LatLon offset_km(LatLon origin, double east_km, double north_km);

// Kilometres east and north of `origin`: the inverse of offset_km.
void km_from(LatLon origin, LatLon p, double& east_km, double& north_km);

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

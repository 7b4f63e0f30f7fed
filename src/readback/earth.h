#pragma once
// Positions on the earth as the products place their grid columns
// (111.111 km per degree of latitude, a degree of longitude shrunk by the
// cosine of the point's own latitude).
namespace radar::readback {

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

}  // namespace radar::readback

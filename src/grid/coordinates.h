#pragma once
// Grid coordinates and the latitude and longitude of grid columns, in 4-byte
// arithmetic with the system's constants (111.111 km per degree of latitude,
// pi taken as 3.14159).  The display axis reuses the same operations so that
// it matches the volume product's longitudes bit for bit.
#include <vector>

#include "analysis/header.h"

namespace radar {

inline constexpr float kKmPerDegree = 111.111f;
inline constexpr float kPi = 3.14159f;

// Centre of cell n along an axis: ((n-1) + 0.5)·spacing − origin, km from the origin.
inline float cell_centre(int n, float spacing, float origin) {
    return (static_cast<float>(n - 1) + 0.5f) * spacing - origin;
}
// Latitude of a row from its y.
inline float row_latitude(float y, float lat0) { return y / kKmPerDegree + lat0; }
// Longitude of a column at x km east of the origin, in a row at latitude `lat`.
float column_longitude(float x, float lat, float lon0);

struct GridCoordinates {
    std::vector<float> x;    // IMAX values, km
    std::vector<float> y;    // JMAX values, km
    std::vector<float> z;    // KMAX values, km
    std::vector<float> lat;  // JMAX row latitudes
};

// Fills the axes from the header (vectors resized to the grid).
void compute_coordinates(const Header& h, GridCoordinates& c);

// The position grids (IMAX x JMAX, x fastest): LATITUDE and LONGITUDE.
void compute_positions(const Header& h, const GridCoordinates& c, std::vector<float>& latitude,
                       std::vector<float>& longitude);

}  // namespace radar

#pragma once
// Grid coordinates and the latitude and longitude of grid columns, in 4-byte
// arithmetic with the system's constants (111.111 km per degree of latitude,
// pi taken as 3.14159).  The display axis reuses the same operations so that
// it matches the volume product's longitudes bit for bit.
#include <vector>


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

// Where a grid lies: its sizes, spacings (km), the origin's distances from
// the lower left corner and the height of level 1 (km), and the origin's
// latitude and longitude (degrees).
struct GridGeometry {
    int imax, jmax, kmax;
    float dx, dy, dz;
    float x0, y0, z0;
    float lat0, lon0;
};

struct GridCoordinates {
    std::vector<float> x;    // IMAX values, km
    std::vector<float> y;    // JMAX values, km
    std::vector<float> z;    // KMAX values, km
    std::vector<float> lat;  // JMAX row latitudes
};

// Fills the axes from the header (vectors resized to the grid).
void compute_coordinates(const GridGeometry& g, GridCoordinates& c);

// The position grids (IMAX x JMAX, x fastest): LATITUDE and LONGITUDE.
void compute_positions(const GridGeometry& g, const GridCoordinates& c, std::vector<float>& latitude,
                       std::vector<float>& longitude);

}  // namespace radar

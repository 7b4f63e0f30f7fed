/*
 * Turns a grid's sizes, spacings and origin into axis values, then into a latitude and longitude
 * for each column. compute_coordinates must run first, because compute_positions takes its sizes
 * and row latitudes from the filled axes and only lon0 from the geometry.
 */
#include "grid/coordinates.h"

#include <cmath>

namespace radar {

// A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the cosine is about
// 0.5, so 111.111 km east adds about 2 degrees.
float column_longitude(float x, float lat, float lon0) {
    return x / (kKmPerDegree * std::cos(lat * kPi / 180.0f)) + lon0;
}

void compute_coordinates(const GridGeometry& g, GridCoordinates& c) {
    const int imax = g.imax;
    const int jmax = g.jmax;
    const int kmax = g.kmax;
    c.x.resize(static_cast<std::size_t>(imax));
    c.y.resize(static_cast<std::size_t>(jmax));
    c.z.resize(static_cast<std::size_t>(kmax));
    c.lat.resize(static_cast<std::size_t>(jmax));
    for (int i = 1; i <= imax; ++i) c.x[static_cast<std::size_t>(i - 1)] = cell_centre(i, g.dx, g.x0);
    for (int j = 1; j <= jmax; ++j) {
        const float y = cell_centre(j, g.dy, g.y0);
        c.y[static_cast<std::size_t>(j - 1)] = y;
        c.lat[static_cast<std::size_t>(j - 1)] = row_latitude(y, g.lat0);
    }
    // Levels sit on the grid points, without the half cell of x and y, and z0 is added: dz 0.5 and
    // z0 1 give 1, 1.5, 2.
    for (int k = 1; k <= kmax; ++k) c.z[static_cast<std::size_t>(k - 1)] = static_cast<float>(k - 1) * g.dz + g.z0;
}

void compute_positions(const GridGeometry& g, const GridCoordinates& c, std::vector<float>& latitude,
                       std::vector<float>& longitude) {
    const std::size_t imax = c.x.size();
    const std::size_t jmax = c.y.size();
    latitude.resize(imax * jmax);
    longitude.resize(imax * jmax);
    for (std::size_t j = 0; j < jmax; ++j) {
        const float lat = c.lat[j];
        for (std::size_t i = 0; i < imax; ++i) {
            latitude[i + imax * j] = lat;
            longitude[i + imax * j] = column_longitude(c.x[i], lat, g.lon0);
        }
    }
}

}  // namespace radar

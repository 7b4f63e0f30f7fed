#pragma once
// The horizontal grid of a plan product: rows of constant latitude, each
// with the longitudes of its columns (the volume product's rows differ, the
// display products' share one axis), and fields on it.
#include <cstddef>
#include <vector>

#include "readback/earth.h"

namespace radar::readback {

// The cell of `x` among `n` monotonic centres c[0..n-1]: cells end at the
// centres' midpoints, the outer ones half a spacing beyond their centres;
// -1 outside (and for fewer than two centres).
int axis_cell(const double* c, int n, double x);

struct GeoGrid {
    int ni = 0, nj = 0;
    std::vector<double> row_lat;  // nj, monotonic
    std::vector<double> lon;      // ni * nj, [index(i, j)], monotonic along each row

    // The position of column i of row j in a field, widened before it is
    // multiplied.
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(ni) * static_cast<std::size_t>(j);
    }
    double lon_at(int i, int j) const { return lon[index(i, j)]; }
    // The cell holding `p` (centres' midpoints bound the cells, the outer
    // cells reach half a spacing beyond their centres); false outside.
    bool cell_of(LatLon p, int& i, int& j) const;
    int row_of(double lat) const;            // -1 outside
    int column_of(int j, double lon) const;  // -1 outside
    // South-west and north-east corners of the cells' extent.
    void bounds(double& lat_s, double& lat_n, double& lon_w, double& lon_e) const;
};

// A field on a GeoGrid, [index(i, j)], NaN where missing.
using Field = std::vector<float>;

}  // namespace radar::readback

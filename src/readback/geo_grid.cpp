#include "readback/geo_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace radar::readback {

namespace {

// Index of the cell of `x` among the centres c[0..n-1] (monotonic): cells
// end at the centres' midpoints, the outer ones half a spacing beyond their
// centres; -1 outside.
int cell_index(const double* c, int n, double x) {
    if (n < 2 || !(x == x)) return -1;
    auto at = [&](int m) { return c[m]; };
    const bool up = at(n - 1) > at(0);
    const double s = up ? 1.0 : -1.0;
    const double xs = s * x;
    const double lo = s * at(0) - 0.5 * std::fabs(at(1) - at(0));
    const double hi = s * at(n - 1) + 0.5 * std::fabs(at(n - 1) - at(n - 2));
    if (xs < lo || xs >= hi) return -1;
    // First centre at or beyond x, then the nearer of it and its predecessor.
    int a = 0, b = n - 1;
    while (a < b) {
        const int m = (a + b) / 2;
        if (s * at(m) < xs) a = m + 1;
        else b = m;
    }
    if (a > 0 && xs - s * at(a - 1) < s * at(a) - xs) return a - 1;
    return a;
}

// The extent of the cells of n monotonic centres c[0..n-1].
void extent(const double* c, int n, double& lo, double& hi) {
    const double a = c[0], b = c[n - 1];
    const double ha = 0.5 * std::fabs(c[1] - a), hb = 0.5 * std::fabs(b - c[n - 2]);
    lo = a < b ? a - ha : b - hb;
    hi = a < b ? b + hb : a + ha;
}

}  // namespace

int axis_cell(const double* c, int n, double x) { return cell_index(c, n, x); }

int GeoGrid::row_of(double lat) const { return cell_index(row_lat.data(), nj, lat); }

int GeoGrid::column_of(int j, double lon_value) const { return cell_index(&lon[index(0, j)], ni, lon_value); }

bool GeoGrid::cell_of(LatLon p, int& i, int& j) const {
    j = row_of(p.lat);
    if (j < 0) return false;
    i = column_of(j, p.lon);
    return i >= 0;
}

void GeoGrid::bounds(double& lat_s, double& lat_n, double& lon_w, double& lon_e) const {
    extent(row_lat.data(), nj, lat_s, lat_n);
    lon_w = std::numeric_limits<double>::infinity();
    lon_e = -lon_w;
    for (int j = 0; j < nj; ++j) {
        double w = 0.0, e = 0.0;
        extent(&lon[index(0, j)], ni, w, e);
        lon_w = std::min(lon_w, w);
        lon_e = std::max(lon_e, e);
    }
}

}  // namespace radar::readback

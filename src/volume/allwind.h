#pragma once
// Storm-relative winds: wind speed, tangential wind (positive counter-
// clockwise about the origin) and radial wind (positive outward), in 4-byte
// arithmetic.  At the origin itself tangential and radial wind are undefined
// and stored as missing.
#include <cmath>
#include <vector>

#include "grid/grid.h"

namespace radar {

struct StormRelative {
    float ws, tw, rw;
};

// The three winds of one point, x and y km east and north of the origin,
// with the wind u, v; missing when u is.
inline StormRelative storm_relative(float x, float y, float u, float v) {
    if (!(u > -900.0f)) return {kMissing, kMissing, kMissing};
    const float r = std::sqrt(x * x + y * y);
    const float ws = std::sqrt(v * v + u * u);
    if (r == 0.0f) return {ws, kMissing, kMissing};
    return {ws, (v * x - u * y) / r, (u * x + v * y) / r};
}

// The positions of the grid points for these winds, x_i = (i·Δx − 0.5·Δx)
// − X0 and y_j likewise, i and j from 1, in this order of operations.
void storm_relative_positions(float dx, float dy, float x0, float y0, int imax, int jmax, std::vector<float>& xs,
                              std::vector<float>& ys);

// `allwind` ("all winds"): fills ws, tw and rw from u and v.  The products
// compute the same values point by point as they write them.
void allwind(float dx, float dy, float x0, float y0, int imax, int jmax, int kmax, const Grid3& u, const Grid3& v,
             Grid3& ws, Grid3& tw, Grid3& rw);

}  // namespace radar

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

// The three winds of one point, x and y km east and north of the origin
// (r = sqrt(x² + y²) its distance), with the wind u, v; missing when u is.
// Each can be had alone, with the same operations.
inline float wind_speed(float u, float v) { return u > -900.0f ? std::sqrt(v * v + u * u) : kMissing; }
inline float origin_distance(float x, float y) { return std::sqrt(x * x + y * y); }
inline float tangential_wind(float x, float y, float r, float u, float v) {
    return u > -900.0f && r != 0.0f ? (v * x - u * y) / r : kMissing;
}
inline float radial_wind(float x, float y, float r, float u, float v) {
    return u > -900.0f && r != 0.0f ? (u * x + v * y) / r : kMissing;
}
inline StormRelative storm_relative(float x, float y, float u, float v) {
    const float r = origin_distance(x, y);
    return {wind_speed(u, v), tangential_wind(x, y, r, u, v), radial_wind(x, y, r, u, v)};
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

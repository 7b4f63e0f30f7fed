/*
 * Works out how many rings fit around a centre, where each ring point falls among the grid
 * columns, and a field's value there by bilinear weighting. The weights do not depend on the field
 * or level, so one table serves them all. ring_count() comes first: polar_grid() takes the number
 * of rings as given, and points beyond the grid would be clamped to its edge.
 */
#include "vortex/polar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace radar::vortex {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEdgeKm = 1e-6;  // slack of the ring count, for coordinates stored as 4-byte reals

struct BearingTable {
    double s[kAzimuths], c[kAzimuths];
    BearingTable() {
        for (int a = 0; a < kAzimuths; ++a) {
            const double t = a * kPi / 180.0;
            s[a] = std::sin(t);
            c[a] = std::cos(t);
        }
        // The quarters exactly, so that a ring that touches a side of the
        // grid reaches it and no further.
        const double qs[4] = {0.0, 1.0, 0.0, -1.0}, qc[4] = {1.0, 0.0, -1.0, 0.0};
        for (int q = 0; q < 4; ++q) {
            s[90 * q] = qs[q];
            c[90 * q] = qc[q];
        }
    }
};

const BearingTable& bearings() {
    static const BearingTable table;
    return table;
}

// The cell of p among the increasing centres c: the index i (0 .. n-2) of
// its lower corner and the fraction t of the way to c[i+1]; p is clamped
// into [c[0], c[n-1]] first.
void locate(const std::vector<double>& c, double p, std::size_t& i, double& t) {
    const std::size_t n = c.size();
    p = std::clamp(p, c.front(), c.back());
    const auto above = std::upper_bound(c.begin(), c.end(), p);
    i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (above - c.begin()) - 1));
    // At the last centre the search gives n - 1, which has no upper neighbour: for centres 0, 2, 4
    // and p = 4 it is brought back to 1, with t = 1. Needs n >= 2, or n - 2 would wrap round.
    i = std::min(i, n - 2);
    t = std::clamp((p - c[i]) / (c[i + 1] - c[i]), 0.0, 1.0);
}

}  // namespace

double bearing_sin(int a) { return bearings().s[a]; }
double bearing_cos(int a) { return bearings().c[a]; }

std::size_t ring_count(const std::vector<double>& x, const std::vector<double>& y, double cx, double cy, double dr) {
    if (!(dr > 0.0) || !std::isfinite(dr)) throw VortexError("the ring spacing must be a positive number of km");
    if (x.size() < 2 || y.size() < 2) throw VortexError("a grid of fewer than 2 x 2 columns has no cells");
    const double reach = std::min({cx - x.front(), x.back() - cx, cy - y.front(), y.back() - cy});
    if (!(reach >= 0.0)) {
        throw VortexError("the centre lies outside the grid's cell centres (" + std::to_string(cx) + ", " +
                          std::to_string(cy) + " km)");
    }
    // The slack keeps a ring that rounding would lose: a reach of 9.9999998 with dr = 2 gives 5,
    // so 6 rings counting ring 0. A centre on the edge has reach 0 and gets ring 0 alone.
    const double n = std::floor((reach + kEdgeKm) / dr);
    // Compared as a double, because converting a value too large for size_t is undefined.
    if (n + 1.0 > static_cast<double>(kMaxRings)) {
        throw VortexError("a ring spacing of " + std::to_string(dr) + " km gives more than " +
                          std::to_string(kMaxRings) + " rings on this grid");
    }
    return static_cast<std::size_t>(n) + 1;
}

double polar_value(const std::vector<float>& field, const PolarWeights& p, std::size_t ny, std::size_t nz,
                   std::size_t k) {
    const std::size_t column = p.i * ny + p.j;
    const std::size_t corners[4] = {column, column + ny, column + 1, column + ny + 1};
    double sum = 0.0;
    for (std::size_t m = 0; m < 4; ++m) {
        // Skipped before the value is read: 0 times NaN is still NaN, so a missing corner that is
        // not needed would spoil a point on a grid line.
        if (p.w[m] == 0.0) continue;
        const float f = field[corners[m] * nz + k];
        if (!present(f)) return std::numeric_limits<double>::quiet_NaN();
        sum += p.w[m] * static_cast<double>(f);
    }
    return sum;
}

PolarGrid polar_grid(const std::vector<double>& x, const std::vector<double>& y, double cx, double cy, double dr,
                     std::size_t rings) {
    PolarGrid g;
    g.dr = dr;
    g.rings = rings;
    g.points.resize(rings * kAzimuths);
    const BearingTable& b = bearings();
    for (std::size_t n = 0; n < rings; ++n) {
        const double r = g.radius(n);
        for (int a = 0; a < kAzimuths; ++a) {
            PolarWeights& p = g.points[n * kAzimuths + static_cast<std::size_t>(a)];
            double tx = 0.0, ty = 0.0;
            // Bearings run clockwise from north, so sine goes with x and cosine with y.
            locate(x, cx + r * b.s[a], p.i, tx);
            locate(y, cy + r * b.c[a], p.j, ty);
            // The weights sum to 1: tx = 0.25 and ty = 0.5 give 0.375, 0.125, 0.375 and 0.125.
            p.w = {(1.0 - tx) * (1.0 - ty), tx * (1.0 - ty), (1.0 - tx) * ty, tx * ty};
        }
    }
    return g;
}

}  // namespace radar::vortex

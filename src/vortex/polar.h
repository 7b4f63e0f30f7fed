#pragma once
// The polar grid about a storm centre and the table of bilinear weights that
// carries a Cartesian analysis onto it.  docs/vortexcast.md gives the
// formulas; this file follows them.
//
// Radii r = 0, dr, 2 dr, ... N dr, N the largest whole number with
// N dr <= R + 1e-6 km, where R is the distance from the centre to the
// nearest side of the rectangle of cell centres (x_1..x_nx, y_1..y_ny): every
// ring then lies on cells whose four corners are grid points.  Azimuths are
// the 360 whole-degree compass bearings 0..359, clockwise from north.
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace radar::vortex {

// A grid, a centre or a setting the method cannot work with.
class VortexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value counts as present when it is finite and greater than -900: NaN and
// the products' -999.9 both mark a missing value.
inline bool present(float v) { return v > -900.0f && std::isfinite(v); }

inline constexpr int kAzimuths = 360;
// Rings beyond this many are refused (a --dr far below the grid spacing).
inline constexpr std::size_t kMaxRings = 20000;

// sin and cos of the whole-degree bearing a (0..359), exact at the quarters.
double bearing_sin(int a);
double bearing_cos(int a);

// Where a polar point falls: the grid column (i, j) at the south-west corner
// of its cell and the weights of the four corners, in the order
// (i, j), (i+1, j), (i, j+1), (i+1, j+1).  A corner of weight 0 is not
// needed (a point on a grid line or a grid point).
struct PolarWeights {
    std::size_t i = 0, j = 0;
    std::array<double, 4> w{};
};

struct PolarGrid {
    double dr = 0.0;
    std::size_t rings = 0;  // N + 1
    std::vector<PolarWeights> points;  // [ring * 360 + azimuth]

    double radius(std::size_t ring) const { return static_cast<double>(ring) * dr; }
    const PolarWeights& at(std::size_t ring, int azimuth) const {
        return points[ring * kAzimuths + static_cast<std::size_t>(azimuth)];
    }
};

// The largest N with N dr <= R + 1e-6 about (cx, cy); throws VortexError
// when the centre lies outside the rectangle of cell centres or when there
// would be more than kMaxRings rings.  `x` and `y` are strictly increasing,
// two values at least.
std::size_t ring_count(const std::vector<double>& x, const std::vector<double>& y, double cx, double cy, double dr);

// The value of `field` (in the volume order of a grid of ny rows and nz
// levels: [(i * ny + j) * nz + k]) at polar point `p` of level k: the sum of
// the corners' weighted values over the corners of nonzero weight; NaN when
// one of those is missing (not finite, or not greater than -900).
double polar_value(const std::vector<float>& field, const PolarWeights& p, std::size_t ny, std::size_t nz,
                   std::size_t k);

// The table for rings 0 .. rings-1 about (cx, cy), each ring inside the
// rectangle of cell centres.
PolarGrid polar_grid(const std::vector<double>& x, const std::vector<double>& y, double cx, double cy, double dr,
                     std::size_t rings);

}  // namespace radar::vortex

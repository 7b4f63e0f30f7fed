#pragma once
// Grid coordinates and column positions computed from the header alone, as
// the products must hold them: the tests' own copy of the formulas, so that
// a fault in the code that writes them shows.
#include <cmath>

#include "analysis/header.h"

namespace radar::testing {

// Coordinates as the volume product defines them, in 4-byte arithmetic.
inline float expected_x(const Header& h, int i) { return (static_cast<float>(i - 1) + 0.5f) * h.dx() - h.x0(); }
inline float expected_y(const Header& h, int j) { return (static_cast<float>(j - 1) + 0.5f) * h.dy() - h.y0(); }
inline float expected_z(const Header& h, int k) { return static_cast<float>(k - 1) * h.dz() + h.z0(); }
inline float expected_lat(const Header& h, int j) { return expected_y(h, j) / 111.111f + h.origin_latitude(); }
inline float expected_lon(const Header& h, int i, int j) {
    return expected_x(h, i) / (111.111f * std::cos(expected_lat(h, j) * 3.14159f / 180.0f)) + h.origin_longitude();
}

}  // namespace radar::testing

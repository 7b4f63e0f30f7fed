// The polar grid: how many rings fit about a centre, and the bilinear
// values at polar points of a 5 x 5 grid worked out by hand.
#include "vortex/polar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace radar::vortex {
namespace {

const std::vector<double> kFive = {-2, -1, 0, 1, 2};

TEST(PolarGrid, RingsReachTheNearestSideOfTheCellCentres) {
    struct Case {
        std::vector<double> x, y;
        double cx, cy, dr;
        std::size_t rings;
    };
    const std::vector<Case> cases = {
        {kFive, kFive, 0.0, 0.0, 1.0, 3},    // r = 2 touches all four sides
        {kFive, kFive, 0.0, 0.0, 0.75, 3},   // 0, 0.75, 1.5
        {kFive, kFive, 0.5, 0.0, 1.0, 2},    // 1.5 km to the east side
        {kFive, kFive, 0.0, -1.9, 1.0, 1},   // 0.1 km to the south side: r = 0 alone
        {kFive, kFive, 2.0, 0.0, 1.0, 1},    // on the east side
        // 64 cells of 2 km about the grid's middle: centres +-63 km.
        {{-63, -61, 61, 63}, {-63, -1, 1, 63}, 0.0, 0.0, 2.0, 32},
        // Coordinates stored as 4-byte reals: 0.7 as a float is a hair short
        // of 0.7 km, and the ring of 7 x 0.1 km still counts.
        {{-0.7, static_cast<double>(0.7f)}, {static_cast<double>(-0.7f), 0.7}, 0.0, 0.0, 0.1, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ring_count(c.x, c.y, c.cx, c.cy, c.dr), c.rings) << c.cx << "," << c.cy << " dr " << c.dr;
    }
}

TEST(PolarGrid, CentreOutsideTheGridAndTooManyRingsAreRefused) {
    EXPECT_THROW(ring_count(kFive, kFive, 2.5, 0.0, 1.0), VortexError);
    EXPECT_THROW(ring_count(kFive, kFive, 0.0, -2.01, 1.0), VortexError);
    EXPECT_THROW(ring_count(kFive, kFive, std::nan(""), 0.0, 1.0), VortexError);
    EXPECT_THROW(ring_count(kFive, kFive, 0.0, 0.0, 0.0), VortexError);
    EXPECT_THROW(ring_count(kFive, kFive, 0.0, 0.0, 1e-5), VortexError);
}

TEST(PolarGrid, BearingsAreCompassBearingsExactAtTheQuarters) {
    EXPECT_EQ(bearing_sin(0), 0.0);
    EXPECT_EQ(bearing_cos(0), 1.0);
    EXPECT_EQ(bearing_sin(90), 1.0);  // east
    EXPECT_EQ(bearing_cos(90), 0.0);
    EXPECT_EQ(bearing_cos(180), -1.0);  // south
    EXPECT_EQ(bearing_sin(270), -1.0);  // west
    EXPECT_NEAR(bearing_sin(30), 0.5, 1e-15);
}

// D(x, y) = x^2 + 10 y on the 5 x 5 grid of 1 km about the origin, one level.
// Rows are listed from the south; x runs west to east along each.
std::vector<float> hand_field() {
    const float rows[5][5] = {
        {-16, -19, -20, -19, -16},  // y = -2
        {-6, -9, -10, -9, -6},      // y = -1
        {4, 1, 0, 1, 4},            // y = 0
        {14, 11, 10, 11, 14},       // y = 1
        {24, 21, 20, 21, 24},       // y = 2
    };
    std::vector<float> f(25);
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t j = 0; j < 5; ++j) f[i * 5 + j] = rows[j][i];  // x slowest, then y
    }
    return f;
}

TEST(PolarGrid, HandComputedValuesOnFiveByFive) {
    const PolarGrid g = polar_grid(kFive, kFive, 0.0, 0.0, 1.0, 3);
    const std::vector<float> d = hand_field();
    const double s45 = std::sqrt(0.5);
    struct Case {
        std::size_t ring;
        int azimuth;
        double value;
        const char* why;
    };
    const std::vector<Case> cases = {
        {0, 0, 0.0, "the centre is the grid point (0, 0)"},
        {0, 217, 0.0, "every bearing of ring 0 is the centre"},
        {1, 0, 10.0, "(0, 1) is a grid point"},
        {1, 90, 1.0, "(1, 0) is a grid point"},
        // (0.7071, 0.7071) in the cell (0..1, 0..1): corners 0, 1, 10, 11,
        // weights (1-t)^2, t(1-t), (1-t)t, t^2: 11 t.
        {1, 45, 11.0 * s45, "inside a cell"},
        // (0.5, 0.8660): x^2 between 0 and 1 is 0.5, 10 y exact.
        {1, 30, 0.5 + 10.0 * std::cos(M_PI / 6.0), "inside a cell"},
        {2, 180, -20.0, "(0, -2) on the south side"},
        // (-1.4142, -1.4142) in the cell (-2..-1, -2..-1): x^2 between 4 and
        // 1 at t = 2 - 1.4142 is 4 - 3t, 10 y exact.
        {2, 225, 4.0 - 3.0 * (2.0 - 2.0 * s45) - 20.0 * s45, "inside a corner cell"},
        {2, 270, 4.0, "(-2, 0) on the west side"},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(polar_value(d, g.at(c.ring, c.azimuth), 5, 1, 0), c.value, 1e-12)
            << "ring " << c.ring << " bearing " << c.azimuth << ": " << c.why;
    }
}

TEST(PolarGrid, MissingCornersMissTheirPointsAndOnlyThoseOfWeight) {
    const PolarGrid g = polar_grid(kFive, kFive, 0.0, 0.0, 1.0, 3);
    for (const float missing : {std::numeric_limits<float>::quiet_NaN(), -999.9f, -900.0f,
                                std::numeric_limits<float>::infinity()}) {
        std::vector<float> d = hand_field();
        d[3 * 5 + 3] = missing;  // (1, 1)
        // Bearings 1..89 of rings 1 and 2 need (1, 1); 0 and 90 lie on
        // grid lines through grid points other than it.
        for (std::size_t ring = 1; ring <= 2; ++ring) {
            for (int a = 0; a < kAzimuths; ++a) {
                const double value = polar_value(d, g.at(ring, a), 5, 1, 0);
                EXPECT_EQ(std::isnan(value), a >= 1 && a <= 89) << "ring " << ring << " bearing " << a;
            }
        }
        EXPECT_EQ(polar_value(d, g.at(0, 45), 5, 1, 0), 0.0);
    }
    std::vector<float> d = hand_field();
    d[2 * 5 + 3] = -899.9f;  // (0, 1): present (greater than -900), used as it is
    EXPECT_NEAR(polar_value(d, g.at(1, 0), 5, 1, 0), -899.9f, 1e-9);
}

}  // namespace
}  // namespace radar::vortex

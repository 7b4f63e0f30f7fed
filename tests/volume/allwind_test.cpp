// Storm-relative winds: speed, tangential (counter-clockwise positive) and
// radial (outward positive) wind about the grid origin.
#include "volume/allwind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "grid/grid.h"

namespace radar {
namespace {

constexpr float M = kMissing;

struct Point {
    int i, j;
    float u, v;
    float ws, tw, rw;
};

struct Winds {
    Grid3 u, v, ws, tw, rw;
};

// Fills u and v with missing values except at `points` (on every level),
// and ws, tw, rw with a value that allwind must overwrite everywhere.
Winds run(float dx, float dy, float x0, float y0, int imax, int jmax, int kmax, const std::vector<Point>& points) {
    Winds w;
    w.u.resize(imax, jmax, kmax);
    w.v.resize(imax, jmax, kmax);
    std::fill(w.u.values.begin(), w.u.values.end(), M);
    std::fill(w.v.values.begin(), w.v.values.end(), 7.0f);
    for (Grid3* g : {&w.ws, &w.tw, &w.rw}) {
        g->resize(imax, jmax, kmax);
        std::fill(g->values.begin(), g->values.end(), 12345.0f);
    }
    for (int k = 1; k <= kmax; ++k) {
        for (const auto& p : points) {
            w.u.at(p.i, p.j, k) = p.u;
            w.v.at(p.i, p.j, k) = p.v;
        }
    }
    allwind(dx, dy, x0, y0, imax, jmax, kmax, w.u, w.v, w.ws, w.tw, w.rw);
    return w;
}

void expect_points(const Winds& w, const std::vector<Point>& points, int kmax) {
    for (int k = 1; k <= kmax; ++k) {
        for (const auto& p : points) {
            const std::string where = (::testing::Message() << '(' << p.i << ", " << p.j << ", " << k << ") u = " << p.u
                                                             << " v = " << p.v)
                                          .GetString();
            EXPECT_FLOAT_EQ(w.ws.at(p.i, p.j, k), p.ws) << where;
            EXPECT_FLOAT_EQ(w.tw.at(p.i, p.j, k), p.tw) << where;
            EXPECT_FLOAT_EQ(w.rw.at(p.i, p.j, k), p.rw) << where;
        }
    }
}

// dx = dy = 2, X0 = Y0 = 9: x_5 = y_5 = 0 (the origin), x_7 = y_7 = 4.
TEST(Allwind, SquareGridCases) {
    const float s2 = std::sqrt(32.0f);
    const std::vector<Point> points = {
        {7, 5, 10.0f, 5.0f, std::sqrt(125.0f), 5.0f, 10.0f},
        {5, 7, -10.0f, 0.0f, 10.0f, 10.0f, 0.0f},  // counter-clockwise north of the centre
        {7, 7, 0.0f, 10.0f, 10.0f, 40.0f / s2, 40.0f / s2},
        {3, 5, 0.0f, -10.0f, 10.0f, 10.0f, 0.0f},  // counter-clockwise west of the centre
        {5, 3, 0.0f, -10.0f, 10.0f, 0.0f, 10.0f},  // outward south of the centre
        {8, 5, -899.9f, 0.0f, 899.9f, 0.0f, -899.9f},  // present: the test is u > -900
        {9, 5, -900.0f, 3.0f, M, M, M},
        {9, 6, -999.9f, 3.0f, M, M, M},                // v is not looked at
        {5, 5, 3.0f, 4.0f, 5.0f, M, M},                // the origin: r = 0
    };
    const Winds w = run(2.0f, 2.0f, 9.0f, 9.0f, 9, 9, 3, points);
    expect_points(w, points, 3);
    // Every point is written: missing u gives missing ws, tw and rw.
    for (const Grid3* g : {&w.ws, &w.tw, &w.rw}) {
        for (std::size_t p = 0; p < g->size(); ++p) {
            if (w.u.values[p] <= -900.0f) {
                EXPECT_EQ(g->values[p], M) << p;
            }
            EXPECT_NE(g->values[p], 12345.0f) << p;
        }
    }
}

// Unequal spacings and origin distances: x comes from i, dx and X0, y from
// j, dy and Y0 (y_j = 3j - 6, so y_2 = 0 and y_4 = 6; x_7 = 4).
TEST(Allwind, UnequalSpacings) {
    const float r52 = std::sqrt(52.0f);
    const std::vector<Point> points = {
        {7, 4, 1.0f, 0.0f, 1.0f, -6.0f / r52, 4.0f / r52},
        {7, 4, 0.0f, 1.0f, 1.0f, 4.0f / r52, 6.0f / r52},
        {7, 2, 0.0f, 2.0f, 2.0f, 2.0f, 0.0f},
        {5, 4, 2.0f, 0.0f, 2.0f, -2.0f, 0.0f},
    };
    for (const auto& p : points) {
        const Winds w = run(2.0f, 3.0f, 9.0f, 4.5f, 8, 5, 2, {p});
        expect_points(w, {p}, 2);
    }
}

}  // namespace
}  // namespace radar

// Positions as the products place their columns, and the cells of a grid's
// rows.
#include <gtest/gtest.h>

#include <cmath>

#include "readback/earth.h"
#include "readback/geo_grid.h"

namespace radar::readback {
namespace {

TEST(Offsets, PlaceAPointAsTheProductsPlaceAColumnAndComeBack) {
    const LatLon origin{26.5, -88.25};
    const LatLon p = offset_km(origin, 50.0, -30.0);
    EXPECT_DOUBLE_EQ(p.lat, 26.5 - 30.0 / 111.111);
    // A degree of longitude shrinks with the cosine of the point's own latitude.
    EXPECT_DOUBLE_EQ(p.lon, -88.25 + 50.0 / (111.111 * std::cos(p.lat * 3.14159265358979323846 / 180.0)));
    double east = 0, north = 0;
    km_from(origin, p, east, north);
    EXPECT_NEAR(east, 50.0, 1e-9);
    EXPECT_NEAR(north, -30.0, 1e-9);
}

TEST(GeoGridCells, EndAtTheCentresMidpointsAndHalfASpacingBeyondTheEnds) {
    const double up[] = {10.0, 12.0, 16.0};
    const double down[] = {16.0, 12.0, 10.0};
    struct Case {
        double x;
        int up_cell, down_cell;
    };
    const Case cases[] = {{8.99, -1, -1}, {9.01, 0, 2}, {10.9, 0, 2}, {11.1, 1, 1},    {13.9, 1, 1},
                          {14.1, 2, 0},   {17.99, 2, 0}, {18.01, -1, -1}, {std::nan(""), -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(axis_cell(up, 3, c.x), c.up_cell) << c.x;
        EXPECT_EQ(axis_cell(down, 3, c.x), c.down_cell) << c.x;
    }
}

// Rows of their own longitudes (as the volume product's): a point is in the
// column of its own row, and the bounds reach half a cell beyond the
// outermost centres of any row.
TEST(GeoGridCells, EachRowHasItsOwnColumns) {
    GeoGrid g;
    g.ni = 3;
    g.nj = 2;
    g.row_lat = {-15.0, -14.9};
    g.lon = {179.8, 179.9, 180.0, 179.7, 179.8, 179.9};
    int i = 0, j = 0;
    ASSERT_TRUE(g.cell_of({-14.99, 180.02}, i, j));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 0);
    ASSERT_TRUE(g.cell_of({-14.91, 179.92}, i, j));
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 1);
    EXPECT_FALSE(g.cell_of({-14.91, 180.0}, i, j));  // beyond the northern row's east end
    EXPECT_FALSE(g.cell_of({-15.06, 179.9}, i, j));  // south of the grid
    double s = 0, n = 0, w = 0, e = 0;
    g.bounds(s, n, w, e);
    EXPECT_DOUBLE_EQ(s, -15.05);
    EXPECT_DOUBLE_EQ(n, -14.85);
    EXPECT_NEAR(w, 179.65, 1e-12);
    EXPECT_NEAR(e, 180.05, 1e-12);
    EXPECT_EQ(g.index(2, 1), 5u);
}

}  // namespace
}  // namespace radar::readback

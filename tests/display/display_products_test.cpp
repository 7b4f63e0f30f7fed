// The two display products, written by the display module from an analysis
// read back with the reader, and read back with the netCDF-C API and ncdump:
// layout, the display grid, the resampled rows, the column maximum, the wind
// in knots, the valid time, and the failures that leave no partial file.
// How volcast sequences them with the volume product is tested in
// tests/volume/writenetcdf_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/display_run.h"
#include "grid/coordinates.h"
#include "support/display_model.h"
#include "support/expected_coordinates.h"
#include "support/nc_read_back.h"
#include "support/printed_lines.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

const std::filesystem::path kGolden = GOLDEN_DIR;

// The identifier is the first 13 characters of the output name.
const std::string kOutput = "180910abc1230_xy.nc";
const std::string kMaxdbz = "ZEPRAMaxdb_180910abc1230z.nc";
const std::string kWinds = "ZEPRAWindComponents_180910abc1230z.nc";

class DisplayProducts : public ::testing::Test {
protected:
    DisplayRun run(const TestAnalysis& a, const std::string& output = kOutput) { return run_display(dir, a, output); }
    TempDir dir;
};

// ---------------------------------------------------------------- layout

TEST_F(DisplayProducts, LayoutWithThirtySevenLevelsOrMoreMatchesGolden) {
    TestAnalysis a = display_analysis(3, 2, 38);
    a.header.reals[6] = 0.5f;  // dz
    a.header.reals[9] = 0.0f;  // Z0: level 2 at 0.5 km, level 37 at 18.0 km
    const DisplayRun r = run(a);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [file, golden_name] : {std::pair{kMaxdbz, "maxdbz_38_levels.cdl"}, std::pair{kWinds, "winds_38_levels.cdl"}}) {
        EXPECT_EQ(ncdump("-k", dir / file), "netCDF-4\n") << file;
        expect_golden_layout(dir / file, kGolden, golden_name);
    }
    // Levels 2 to 37 and nothing else, u before v, named after their heights.
    NcReader nc(dir / kWinds);
    std::vector<std::string> names{"time", "lats", "lons"};
    for (int level = 2; level <= 37; ++level) {
        const int metres = (level - 1) * 500;
        names.push_back(u_name(metres));
        names.push_back(v_name(metres));
    }
    EXPECT_EQ(nc.var_names(), names);
    EXPECT_EQ(nc.attribute(nc.varid("u_00500"), "long_name"),
              text_att("long_name", "east-west wind component at    500 meters"));
    EXPECT_EQ(nc.attribute(nc.varid("v_01000"), "long_name"),
              text_att("long_name", "north-south wind component at   1000 meters"));
    EXPECT_EQ(nc.attribute(nc.varid("u_18000"), "long_name"),
              text_att("long_name", "east-west wind component at  18000 meters"));
}

TEST_F(DisplayProducts, LayoutWithFewerLevelsMatchesGolden) {
    const DisplayRun r = run(display_analysis(3, 2, 4));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [file, golden_name] : {std::pair{kMaxdbz, "maxdbz_4_levels.cdl"}, std::pair{kWinds, "winds_4_levels.cdl"}}) {
        EXPECT_EQ(ncdump("-k", dir / file), "netCDF-4\n") << file;
        expect_golden_layout(dir / file, kGolden, golden_name);
    }
}

TEST_F(DisplayProducts, SingleLevelGivesNoWindVariables) {
    const DisplayRun r = run(display_analysis(3, 2, 1));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(NcReader(dir / kWinds).var_names(), (std::vector<std::string>{"time", "lats", "lons"}));
    EXPECT_EQ(NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY").size(), 6u);
}

// Every line the two files print, in order, and nothing else.
TEST_F(DisplayProducts, DiagnosticLinesInOrder) {
    const DisplayRun r = run(display_analysis(3, 2, 2));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = display_lines_3x2x2();
    expect_printed_lines(r.out, lines);
    EXPECT_EQ(lines_of(r.out).size(), lines.size()) << r.out;
    EXPECT_TRUE(r.out.starts_with("0\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("PUTDBZ,ISTAT = 0\n"));
}

// A display file that cannot be put in place is abandoned alone: the other
// is written, the error names the file, and no temporary is left.
TEST_F(DisplayProducts, FailureOfOneDisplayFileLeavesTheOther) {
    std::filesystem::create_directory(dir / kMaxdbz);
    const DisplayRun r = run(display_analysis(3, 2, 3));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(kMaxdbz), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / kMaxdbz));
    EXPECT_EQ(NcReader(dir / kWinds).var_names().size(), 7u);
    EXPECT_EQ(dir.listing(), listing_of({kAnalysisFile, kMaxdbz, kWinds}));
}

// ---------------------------------------------------------------- values

struct GridCase {
    const char* name;
    int imax, jmax, kmax;
    float lat0, dx, dy, x0, y0;
    float lon0 = -88.25f;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class DisplayValues : public ::testing::TestWithParam<GridCase> {};

// Every value of both files, bit for bit, against the resampling computed
// here; the grids cover origins inside and east of the grid, both
// hemispheres, a single column, and scattered missing points.
TEST_P(DisplayValues, MatchTheResampledGrid) {
    const GridCase& c = GetParam();
    TempDir dir;
    TestAnalysis a = display_analysis(c.imax, c.jmax, c.kmax);
    a.header.reals[2] = c.lat0;
    a.header.reals[4] = c.dx;
    a.header.reals[5] = c.dy;
    a.header.reals[7] = c.x0;
    a.header.reals[8] = c.y0;
    a.header.reals[3] = c.lon0;
    a.header.reals[6] = 0.5f;
    a.header.reals[9] = 0.5f;
    for (int k = 1; k <= c.kmax; ++k) {
        for (int j = 1; j <= c.jmax; ++j) {
            for (int i = 1; i <= c.imax; ++i) {
                if ((i + 2 * j + 3 * k) % 7 == 0) a.set_missing(i, j, k);
            }
        }
    }
    const DisplayRun r = run_display(dir, a, kOutput);
    ASSERT_EQ(r.status, 0) << r.err;
    const DisplayModel m(a);

    NcReader dbz(dir / kMaxdbz);
    NcReader winds(dir / kWinds);
    for (NcReader* nc : {&dbz, &winds}) {
        const auto lats = nc->doubles("lats");
        const auto lons = nc->doubles("lons");
        ASSERT_EQ(lats.size(), m.lats.size());
        ASSERT_EQ(lons.size(), m.lons.size());
        for (std::size_t j = 0; j < lats.size(); ++j) EXPECT_SAME_DOUBLE(lats[j], static_cast<double>(m.lats[j]));
        for (std::size_t i = 0; i < lons.size(); ++i) EXPECT_SAME_DOUBLE(lons[i], static_cast<double>(m.lons[i]));
    }
    // The axis is, bit for bit, the LONGITUDE the volume product computes
    // for the northernmost row (x fastest there).
    GridCoordinates coordinates;
    std::vector<float> latitude, longitude;
    compute_coordinates(a.header.geometry(), coordinates);
    compute_positions(a.header.geometry(), coordinates, latitude, longitude);
    ASSERT_EQ(longitude.size(), static_cast<std::size_t>(c.imax * c.jmax));
    for (int i = 1; i <= c.imax; ++i) {
        EXPECT_EQ(longitude[static_cast<std::size_t>((i - 1) + c.imax * (c.jmax - 1))], m.lons[static_cast<std::size_t>(i - 1)]);
    }

    const auto maxima = dbz.doubles("MAXREFLECTIVITY");
    ASSERT_EQ(maxima.size(), static_cast<std::size_t>(c.imax * c.jmax));
    for (int j = 1; j <= c.jmax; ++j) {
        for (int i = 1; i <= c.imax; ++i) {
            SCOPED_TRACE(::testing::Message() << "i=" << i << " j=" << j);
            EXPECT_SAME_DOUBLE(maxima[static_cast<std::size_t>((i - 1) + c.imax * (j - 1))], m.max_reflectivity(i, j));
        }
    }
    for (int k = 2; k <= std::min(c.kmax, 37); ++k) {
        const int metres = static_cast<int>(std::lround(1000.0f * expected_z(a.header, k)));
        const auto u = winds.doubles(u_name(metres));
        const auto v = winds.doubles(v_name(metres));
        ASSERT_EQ(u.size(), static_cast<std::size_t>(c.imax * c.jmax));
        for (int j = 1; j <= c.jmax; ++j) {
            for (int i = 1; i <= c.imax; ++i) {
                SCOPED_TRACE(::testing::Message() << "i=" << i << " j=" << j << " k=" << k);
                const auto [eu, ev] = m.wind(i, j, k);
                const auto p = static_cast<std::size_t>((i - 1) + c.imax * (j - 1));
                EXPECT_SAME_DOUBLE(u[p], eu);
                EXPECT_SAME_DOUBLE(v[p], ev);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, DisplayValues,
                         ::testing::Values(GridCase{"NorthOriginInside", 6, 5, 3, 26.5f, 2.0f, 25.0f, 5.0f, 40.0f},
                                           GridCase{"NorthUnevenSpacing", 5, 4, 2, 18.25f, 1.7f, 2.3f, 3.1f, 2.9f},
                                           GridCase{"SouthOfTheEquator", 6, 5, 3, -15.0f, 2.0f, 25.0f, 5.0f, 40.0f},
                                           GridCase{"OriginEastOfTheGrid", 6, 4, 2, 30.0f, 2.0f, 30.0f, 20.0f, 50.0f},
                                           GridCase{"HighLatitude", 7, 6, 2, 60.0f, 3.0f, 50.0f, 7.5f, 200.0f},
                                           GridCase{"SingleColumnOffTheOrigin", 1, 4, 2, 26.5f, 2.0f, 25.0f, 3.0f, 40.0f},
                                           GridCase{"ThirtyEightLevels", 3, 3, 38, 26.5f, 2.0f, 25.0f, 3.0f, 30.0f},
                                           GridCase{"ManyRows", 5, 120, 2, 21.0f, 9.1f, 2.3f, 20.0f, 150.0f, 0.0f},
                                           // Columns running west: the axis decreases.
                                           GridCase{"WestwardColumns", 5, 4, 2, 26.5f, -2.0f, 30.0f, -5.0f, 60.0f},
                                           // Rows running south: row JMAX is the southernmost.
                                           GridCase{"SouthwardRows", 5, 4, 2, 26.5f, 2.0f, -30.0f, 5.0f, -60.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

// The resampling cases, each seen in the products at a chosen point.  The
// grid's origin lies on column 3, so that column's longitude is the same in
// every row and equals axis value 3 exactly.  North of the equator row 1
// lies nearer the equator than row JMAX, so its columns span fewer degrees
// than the axis: its first and last columns lie inside axis points 1 and 5.
TEST_F(DisplayProducts, ResamplingCasesInTheWindFile) {
    TestAnalysis a = display_analysis(5, 3, 3);
    a.header.reals[2] = 26.5f;
    a.header.reals[4] = 2.0f;   // dx
    a.header.reals[5] = 40.0f;  // dy
    a.header.reals[7] = 5.0f;   // X0: x(3) = 0
    a.header.reals[8] = 60.0f;
    a.header.reals[6] = 0.5f;
    a.header.reals[9] = 0.5f;   // levels at 1.0 and 1.5 km are written
    a.set_missing(3, 1, 2);     // exact hit on a missing value, row 1 level 2
    a.set_missing(5, 1, 3);     // one missing neighbour for axis point 4, row 1 level 3
    a.set_missing(2, 3, 2);     // a missing value on the northernmost row
    // Level 3 holds twice the u of level 2: the same pair and weights serve
    // every level, so the resampled values double exactly.
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 5; ++i) a.at(i, j, 3).u = 2.0f * a.at(i, j, 2).u;
    }
    ASSERT_EQ(run(a).status, 0);
    const DisplayModel m(a);
    NcReader nc(dir / kWinds);
    const auto u2 = nc.doubles("u_01000"), u3 = nc.doubles("u_01500");
    auto at = [](const std::vector<double>& f, int i, int j) { return f[static_cast<std::size_t>((i - 1) + 5 * (j - 1))]; };

    // Row JMAX is copied: its longitudes are the axis.
    for (int i = 1; i <= 5; ++i) {
        if (i == 2) continue;
        EXPECT_SAME_DOUBLE(at(u2, i, 3), static_cast<double>(a.u(i, 3, 2) * 1.94384f)) << i;
    }
    EXPECT_SAME_DOUBLE(at(u2, 2, 3), -0.0);
    // Axis point 3 falls on column 3 in every row: row 1 copies its own
    // value, and its missing value at level 2 stays missing although both
    // neighbours are present.
    ASSERT_EQ(m.column_longitude(3, 1), m.lons[2]);
    EXPECT_SAME_DOUBLE(at(u2, 3, 1), -0.0);
    EXPECT_SAME_DOUBLE(at(u3, 3, 1), static_cast<double>(a.u(3, 1, 3) * 1.94384f));
    ASSERT_GT(a.u(2, 1, 2), -900.0f);
    ASSERT_GT(a.u(4, 1, 2), -900.0f);
    // Axis point 4 of row 1 lies between the row's columns 4 and 5:
    // interpolated at level 2, missing at level 3 where column 5 is missing.
    const float x = m.lons[3];
    const float t4 = m.column_longitude(4, 1), t5 = m.column_longitude(5, 1);
    ASSERT_GT(x, t4);
    ASSERT_LT(x, t5);
    const float expected = (a.u(4, 1, 2) * (t5 - x) + a.u(5, 1, 2) * (x - t4)) / (t5 - t4);
    EXPECT_SAME_DOUBLE(at(u2, 4, 1), static_cast<double>(expected * 1.94384f));
    EXPECT_SAME_DOUBLE(at(u3, 4, 1), -0.0);
    // Axis points 1 and 5 lie beyond row 1's first and last columns: missing
    // at every level, not extrapolated, although every value there is present.
    ASSERT_LT(m.lons[0], m.column_longitude(1, 1));
    ASSERT_GT(m.lons[4], t5);
    for (const auto* level : {&u2, &u3}) {
        EXPECT_SAME_DOUBLE(at(*level, 1, 1), -0.0);
        EXPECT_SAME_DOUBLE(at(*level, 5, 1), -0.0);
    }
    // Shared weights: level 3 is exactly twice level 2 wherever both are present.
    int doubled = 0;
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 5; ++i) {
            if (at(u2, i, j) == 0.0 || at(u3, i, j) == 0.0) continue;
            EXPECT_EQ(at(u3, i, j), 2.0 * at(u2, i, j)) << i << ',' << j;
            ++doubled;
        }
    }
    EXPECT_GE(doubled, 8);
}

// South of the equator the southern rows lie farther from it than row JMAX:
// their columns span more degrees than the axis, so every axis point of a
// row lies between two of the row's columns and is present.
TEST_F(DisplayProducts, SouthernRowsCoverTheWholeAxis) {
    TestAnalysis a = display_analysis(4, 3, 2);
    a.header.reals[2] = -20.0f;
    a.header.reals[4] = 2.0f;
    a.header.reals[5] = 50.0f;
    a.header.reals[7] = 4.0f;
    a.header.reals[8] = 75.0f;
    ASSERT_EQ(run(a).status, 0);
    const DisplayModel m(a);
    ASSERT_LT(m.column_longitude(1, 1), m.lons[0]);
    ASSERT_GT(m.column_longitude(4, 1), m.lons[3]);
    NcReader nc(dir / kWinds);
    const auto u = nc.doubles(u_name(static_cast<int>(std::lround(1000.0f * expected_z(a.header, 2)))));
    const float x = m.lons[0];
    const float t1 = m.column_longitude(1, 1), t2 = m.column_longitude(2, 1);
    const float expected = (a.u(1, 1, 2) * (t2 - x) + a.u(2, 1, 2) * (x - t1)) / (t2 - t1);
    EXPECT_SAME_DOUBLE(u[0], static_cast<double>(expected * 1.94384f));
    const auto maxima = NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY");
    for (std::size_t n = 0; n < maxima.size(); ++n) EXPECT_NE(maxima[n], -999.0) << n;
}

// A single reflectivity cell 150 km east of the centre keeps its place on
// the display grid: in every row the column maximum peaks at the axis point
// nearest the cell's true longitude, within half an axis spacing, in both
// hemispheres and where the grid crosses 180 degrees (longitudes past 180).
struct FeatureCase {
    const char* name;
    float lat0, lon0;
};
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }
class DisplayFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(DisplayFeatures, CellEastOfTheCentreStaysAtItsLongitude) {
    const FeatureCase& c = GetParam();
    constexpr int n = 161, cell = 156;  // x(156) = 155.5 * 2 - 161 = 150 km
    TempDir dir;
    TestAnalysis a = display_analysis(n, n, 2);
    a.header.reals[2] = c.lat0;
    a.header.reals[3] = c.lon0;
    a.header.reals[4] = a.header.reals[5] = 2.0f;
    a.header.reals[7] = a.header.reals[8] = 161.0f;  // the origin on the centre column and row
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= n; ++j) {
            for (int i = 1; i <= n; ++i) a.set_dbz_tenths(i, j, k, i == cell ? 500 : 0);
        }
    }
    ASSERT_EQ(run_display(dir, a, kOutput).status, 0);
    const DisplayModel m(a);
    const auto maxima = NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY");
    const double c_north = std::cos(static_cast<double>(m.lats.back()) * 3.14159 / 180.0) * 111.111;
    for (int j : {1, 41, 81, 121, n}) {
        SCOPED_TRACE(::testing::Message() << "row " << j);
        const double* row = maxima.data() + static_cast<std::ptrdiff_t>(n) * (j - 1);
        const int peak = static_cast<int>(std::max_element(row, row + n) - row);
        EXPECT_GE(row[peak], 25.0);
        const double c_row = std::cos(static_cast<double>(m.lats[static_cast<std::size_t>(j - 1)]) * 3.14159 / 180.0) * 111.111;
        const double off_km =
            (static_cast<double>(m.lons[static_cast<std::size_t>(peak)]) - static_cast<double>(m.column_longitude(cell, j))) * c_row;
        EXPECT_LE(std::abs(off_km), 0.5 * 2.0 * c_row / c_north + 1e-3) << off_km;
    }
}

INSTANTIATE_TEST_SUITE_P(Places, DisplayFeatures,
                         ::testing::Values(FeatureCase{"North", 26.5f, -75.0f}, FeatureCase{"South", -26.5f, 150.0f},
                                           FeatureCase{"Across180", 20.0f, 179.5f},
                                           FeatureCase{"SouthAcross180", -20.0f, -179.6f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DisplayProducts, AllMissingGridStaysMissing) {
    TestAnalysis a = display_analysis(4, 3, 3);
    for (int k = 1; k <= 3; ++k) {
        for (int j = 1; j <= 3; ++j) {
            for (int i = 1; i <= 4; ++i) a.set_missing(i, j, k);
        }
    }
    ASSERT_EQ(run(a).status, 0);
    for (double v : NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY")) EXPECT_EQ(v, -999.0);
    NcReader nc(dir / kWinds);
    for (const auto& name : nc.var_names()) {
        if (name == "time" || name == "lats" || name == "lons") continue;
        for (double v : nc.doubles(name)) EXPECT_SAME_DOUBLE(v, -0.0) << name;
    }
}

// The column maximum on the northernmost row (copied unchanged): every level
// counts, the lowest included; truncation toward zero; a column without
// any present value holds -999.
TEST_F(DisplayProducts, MaximumReflectivityIsTruncatedTowardZero) {
    TestAnalysis a = display_analysis(5, 2, 2);
    const int tenths[5][2] = {{457, 100}, {-123, -200}, {-5, -9}, {0, 0}, {-3000, 250}};
    for (int i = 1; i <= 5; ++i) {
        for (int k = 1; k <= 2; ++k) a.set_dbz_tenths(i, 2, k, tenths[i - 1][k - 1]);
    }
    a.set_missing(4, 2, 1);
    a.set_missing(4, 2, 2);
    a.set_missing(1, 2, 2);  // 45.7 at the lowest level is the only present value
    ASSERT_EQ(run(a).status, 0);
    const auto maxima = NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY");
    const double row2[5] = {45.0, -12.0, 0.0, -999.0, 25.0};
    for (int i = 1; i <= 5; ++i) EXPECT_SAME_DOUBLE(maxima[static_cast<std::size_t>(5 + i - 1)], row2[i - 1]) << i;
}

// Knots where u is present, as the 4-byte product; below -250 stored as a
// (negative) zero; -250 itself kept; a present zero stored as +0.  A u of -950 passes the reader but is
// not present for the display: then v keeps its value in m/s.
TEST_F(DisplayProducts, WindInKnotsAndTheClipAtMinus250) {
    TestAnalysis a = display_analysis(8, 2, 2);
    float u_at_limit = -250.0f / 1.94384f;
    for (int n = 0; n < 8 && u_at_limit * 1.94384f != -250.0f; ++n) u_at_limit = std::nextafter(u_at_limit, -200.0f);
    ASSERT_EQ(u_at_limit * 1.94384f, -250.0f);
    // The last two are present calm winds, one of them given as -0.
    const float u[8] = {10.0f, -20.0f, -130.0f, -950.0f, -950.0f, u_at_limit, 0.0f, -0.0f};
    const float v[8] = {-20.0f, 10.0f, 5.0f, -250.0f, -250.5f, 0.25f, 0.0f, -0.0f};
    for (int i = 1; i <= 8; ++i) {
        a.at(i, 2, 2).u = u[i - 1];
        a.at(i, 2, 2).v = v[i - 1];
    }
    ASSERT_EQ(run(a).status, 0);
    NcReader nc(dir / kWinds);
    const std::string level = u_name(static_cast<int>(std::lround(1000.0f * expected_z(a.header, 2))));
    const auto uk = nc.doubles(level);
    const auto vk = nc.doubles("v" + level.substr(1));
    // A missing wind is -0 and a present calm one +0, so a reader can tell them apart.
    const double want_u[8] = {19.438400268554688, -38.876800537109375, -0.0, -0.0, -0.0, -250.0, 0.0, 0.0};
    const double want_v[8] = {-38.876800537109375, 19.438400268554688, static_cast<double>(5.0f * 1.94384f), -250.0, -0.0,
                              static_cast<double>(0.25f * 1.94384f), 0.0, 0.0};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_SAME_DOUBLE(uk[static_cast<std::size_t>(8 + i - 1)], want_u[i - 1]) << i;
        EXPECT_SAME_DOUBLE(vk[static_cast<std::size_t>(8 + i - 1)], want_v[i - 1]) << i;
    }
}

// h(L) = 1000 * z(L) in 4-byte arithmetic, rounded half away from zero.
TEST_F(DisplayProducts, LevelNameFromAHalfMetreProductRoundsAway) {
    TestAnalysis a = display_analysis(2, 2, 2);
    a.header.reals[9] = 0.0f;     // Z0
    a.header.reals[6] = 2.5005f;  // dz: level 2 at 2.5005 km
    ASSERT_EQ(1000.0f * expected_z(a.header, 2), 2500.5f);
    ASSERT_EQ(run(a).status, 0);
    NcReader nc(dir / kWinds);
    EXPECT_EQ(nc.var_names(), (std::vector<std::string>{"time", "lats", "lons", "u_02501", "v_02501"}));
    EXPECT_EQ(nc.attribute(nc.varid("u_02501"), "long_name"), text_att("long_name", "east-west wind component at   2501 meters"));
}

// ---------------------------------------------------------------- valid time

TEST_F(DisplayProducts, TimeHoldsTheExactValidTime) {
    const DisplayRun r = run(display_analysis(3, 2, 2));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& file : {kMaxdbz, kWinds}) {
        NcReader nc(dir / file);
        EXPECT_EQ(nc.var_type("time"), NC_DOUBLE);
        EXPECT_SAME_DOUBLE(nc.doubles("time")[0], 1536582600.0);
        EXPECT_EQ(nc.attribute(nc.varid("time"), "time_origin"), text_att("time_origin", "2018-09-10 12:30:00"));
        EXPECT_EQ(nc.attribute(NC_GLOBAL, "time_origin"), text_att("time_origin", "2018-09-10 12:30:00"));
    }
    EXPECT_EQ(printed(r.out, "ZEPRA DBZ TT(1) - "), std::vector<std::string>{"1536582600.0"});
    EXPECT_EQ(printed(r.out, "ZEPRA WINDS TT(1) - "), std::vector<std::string>{"1536582600.0"});
    EXPECT_NE(r.out.find("\nYYYY = 2018-09-10 12:30:00\n"), std::string::npos);
}

struct ValidTimeCase {
    const char* name;
    std::string output;  // the output name; its first 13 characters are the identifier
    std::string fltname;
    std::optional<FlightDate> settings;  // entry 1 of the settings file, as written there
    std::string text;
    double dsecs;
};
void PrintTo(const ValidTimeCase& c, std::ostream* os) { *os << c.name; }

class DisplayValidTime : public ::testing::TestWithParam<ValidTimeCase> {};

TEST_P(DisplayValidTime, NumberFromTheFlightDateTextFromTheIdentifier) {
    const ValidTimeCase& c = GetParam();
    TempDir dir;
    TestAnalysis a = display_analysis(2, 2, 2);
    a.header.text[1] = c.fltname;
    const DisplayRun r = run_display(dir, a, c.output, c.settings);
    ASSERT_EQ(r.status, 0) << r.err;
    // The identifier: the first 13 characters of the name, blank-padded.
    const std::string id = (c.output + std::string(13, ' ')).substr(0, 13);
    NcReader nc(dir / ("ZEPRAWindComponents_" + id + "z.nc"));
    EXPECT_SAME_DOUBLE(nc.doubles("time")[0], c.dsecs);
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "time_origin"), text_att("time_origin", c.text));
    NcReader maxdbz(dir / ("ZEPRAMaxdb_" + id + "z.nc"));
    EXPECT_SAME_DOUBLE(maxdbz.doubles("time")[0], c.dsecs);
}

constexpr double kDay = 86400.0;
constexpr double k20180910 = 1536537600.0;

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayValidTime,
    ::testing::Values(
        ValidTimeCase{"HourAndMinute", "180910abc1230_xy.nc", "180910I1", std::nullopt, "2018-09-10 12:30:00",
                      k20180910 + 45000.0},
        // Blanks in characters 10 to 13 read as 0 and stay blanks in the text.
        ValidTimeCase{"BlankHourAndMinute", "180910abc    _xy.nc", "180910I1", std::nullopt, "2018-09-10   :  :00",
                      k20180910},
        ValidTimeCase{"BlankMinuteDigit", "180910abc 7 5_xy.nc", "180910I1", std::nullopt, "2018-09-10  7: 5:00",
                      k20180910 + 7 * 3600.0 + 5 * 60.0},
        // A name shorter than the identifier is padded with blanks.
        ValidTimeCase{"ShortOutputName", "1809.nc", "180910I1", std::nullopt, "2018-09-.n   :  :00", k20180910},
        // The text always says 20YY; the number follows the flight date.
        ValidTimeCase{"CenturyOfTheText", "990101abc1200_xy.nc", "180910I1", std::nullopt, "2099-01-01 12:00:00",
                      k20180910 + 43200.0},
        // The settings date, when there is one, replaces FLTNAME's.
        ValidTimeCase{"FlightDateFromTheSettings", "180910abc1230_xy.nc", "180910I1", FlightDate{2018, 9, 11},
                      "2018-09-10 12:30:00", k20180910 + kDay + 45000.0},
        // A two-digit year of the settings gets the century rule of FLTNAME.
        ValidTimeCase{"TwoDigitSettingsYear", "180910abc1230_xy.nc", "050828I1", FlightDate{18, 9, 12},
                      "2018-09-10 12:30:00", k20180910 + 2 * kDay + 45000.0},
        ValidTimeCase{"TwoDigitSettingsYearLastCentury", "180910abc0000_xy.nc", "180910I1", FlightDate{99, 12, 31},
                      "2018-09-10 00:00:00", 946598400.0},
        ValidTimeCase{"FourDigitSettingsYearKept", "180910abc0000_xy.nc", "180910I1", FlightDate{1999, 12, 31},
                      "2018-09-10 00:00:00", 946598400.0},
        // Nothing checks the hour: 25 simply adds its seconds.
        ValidTimeCase{"HourBeyondTheDay", "180910abc2500_xy.nc", "180910I1", std::nullopt, "2018-09-10 25:00:00",
                      k20180910 + 25 * 3600.0}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- failures

// A bad hour or minute is found before either file is begun: the run stops
// with one line naming the output, and nothing is printed or left behind.
TEST_F(DisplayProducts, BadHourStopsBeforeEitherFile) {
    for (const std::string output : {"180910abc1x30_xy.nc", "180910abc12.5_xy.nc"}) {
        SCOPED_TRACE(output);
        TempDir d;
        const DisplayRun r = run_display(d, display_analysis(2, 2, 2), output);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(output), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(d.listing(), listing_of({kAnalysisFile}));
    }
}

// Levels above 37 are not written, so their heights need no name.
TEST_F(DisplayProducts, HeightsAboveTheWrittenLevelsDoNotMatter) {
    TestAnalysis a = display_analysis(2, 2, 38);
    a.header.reals[9] = 0.0f;
    a.header.reals[6] = 2.75f;  // level 37 at 99 km, level 38 at 101.75 km
    const DisplayRun r = run(a);
    ASSERT_EQ(r.status, 0) << r.err;
    NcReader nc(dir / kWinds);
    EXPECT_EQ(nc.var_names().size(), 75u);
    EXPECT_EQ(nc.var_names().back(), "v_99000");
}

// The column maximum does not depend on where a NaN stands in the column.
TEST(ColumnMaximum, NaNTakesNoPartWhileTheColumnHoldsANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto maximum = [](std::vector<float> column) {
        float m = column[0];
        for (std::size_t k = 1; k < column.size(); ++k) m = column_maximum(m, column[k]);
        return m;
    };
    EXPECT_EQ(maximum({nan, -inf}), -inf);
    EXPECT_EQ(maximum({-inf, nan}), -inf);
    EXPECT_EQ(maximum({nan, 3.5f, nan, -999.9f}), 3.5f);
    EXPECT_EQ(maximum({-999.9f, nan, 12.0f}), 12.0f);
    EXPECT_EQ(maximum({nan, inf}), inf);
    EXPECT_TRUE(std::isnan(maximum({nan, nan, nan})));
    EXPECT_EQ(maximum({-999.9f, -999.9f}), -999.9f);
}

}  // namespace
}  // namespace radar::testing

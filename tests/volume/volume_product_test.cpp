// The volume product, written by a whole volcast pass and read back with the
// netCDF-C API and ncdump: layout, every value, the time value and units
// text, the composite flag, replacement of an existing file, and the
// failures that must leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/nc_read_back.h"
#include "support/analysis_fixture.h"

namespace radar::testing {
namespace {

// Checks finished products against values worked out separately from the same synthetic analysis.
// A test builds a TestAnalysis, changes its header or punches holes in it where needed, then hands
// it to convert, which writes the analysis and both lists into the temporary directory and runs
// the conversion. Header changes, settings and summary must therefore be in place before that
// call. The status is asserted before the product is opened, so a failed run shows its error text
// instead of a read failure. Tests that need two pairs, or a second pass over the same analysis,
// call run_volcast_in with their own names.
const std::filesystem::path kGolden = GOLDEN_DIR;

// GoogleTest builds a new fixture object for each test, so files one test leaves in dir, such as a
// settings file or summary, cannot change the result of another.
class VolumeProduct : public ::testing::Test {
protected:
    TempDir dir;
};

// ---------------------------------------------------------------- layout

TEST_F(VolumeProduct, LayoutWithTheCompleteSettingsFileMatchesGolden) {
    TestAnalysis a(3, 2, 2);
    // The settings are found by this fixed name in the working directory, so the file has to be
    // there before the pass starts.
    dir.write("parameters.txt", example_parameters());
    const VolcastRun run = convert(dir, a, "small.ruv", "vol_settings.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto file = dir / "vol_settings.nc";
    // The diagnostics mention netCDF-4 constants, but the stored file must be of the classic kind.
    // The golden layout is compared separately, so the kind gets its own check.
    EXPECT_EQ(ncdump("-k", file), "classic\n");
    expect_golden_layout(file, kGolden, "volume_with_settings.cdl");
}

TEST_F(VolumeProduct, LayoutWithoutSettingsMatchesGoldenAndHoldsOnlyTheHeaderAttributes) {
    TestAnalysis a(3, 2, 2);
    const VolcastRun run = convert(dir, a, "small.ruv", "vol_plain.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto file = dir / "vol_plain.nc";
    EXPECT_EQ(ncdump("-k", file), "classic\n");
    expect_golden_layout(file, kGolden, "volume_without_settings.cdl");
    NcReader nc(file);
    // An exact count catches a settings attribute that slips in with no parameters.txt, as well as
    // a header attribute that is dropped.
    EXPECT_EQ(nc.natts(NC_GLOBAL), 38);
}

// Names, order and dimensions of the variables, independent of ncdump's
// rendering; text attributes carry no terminating null.
TEST_F(VolumeProduct, VariablesAndExactTextLengths) {
    TestAnalysis a(3, 2, 2);
    ASSERT_EQ(convert(dir, a, "small.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    // The order matters as well as the names: netCDF numbers variables from 0 in the order they
    // are defined, so U is 5, REFLECTIVITY 8 and TANGENTIAL_WIND 13. The ids in the diagnostic
    // lines rest on this order.
    EXPECT_EQ(nc.var_names(),
              (std::vector<std::string>{"time", "level", "y", "x", "includeincomposite", "U", "V", "W", "REFLECTIVITY",
                                        "WIND_SPEED", "LATITUDE", "LONGITUDE", "RADIAL_WIND", "TANGENTIAL_WIND"}));
    for (const char* field : {"U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "RADIAL_WIND", "TANGENTIAL_WIND"}) {
        // The C interface lists the slowest dimension first, so time and then level vary fastest
        // in the stored data. The index formulas in the value tests depend on this.
        EXPECT_EQ(nc.var_dims(field), (std::vector<std::string>{"x", "y", "level", "time"})) << field;
        EXPECT_EQ(nc.var_type(field), NC_FLOAT) << field;
    }
    EXPECT_EQ(nc.var_dims("LATITUDE"), (std::vector<std::string>{"x", "y", "time"}));
    EXPECT_EQ(nc.var_type("includeincomposite"), NC_INT);
    EXPECT_EQ(nc.attribute(nc.varid("time"), "UNITS"), text_att("UNITS", "seconds since 2005-08-28 00:00:00 00:00"));
    EXPECT_EQ(nc.attribute(nc.varid("includeincomposite"), "1_OR_0"), text_att("1_OR_0", "integer"));
    // The three trailing blanks belong to the stored value: the 12-character header field is kept
    // at full width, not trimmed.
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "STMNAME"), text_att("STMNAME", "TESTSTORM   "));
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "EXPERIMENT").text.size(), 32u);
    // The limit is an integer attribute although the variable is float; a float -31 would differ
    // in type.
    EXPECT_EQ(nc.attribute(nc.varid("REFLECTIVITY"), "valid_min"), int_att("valid_min", -31));
    EXPECT_FALSE(nc.has_att(nc.varid("REFLECTIVITY"), "UNITS"));
}

// The writer's diagnostic lines, in order, with the statuses and ids.
TEST_F(VolumeProduct, DiagnosticLinesInOrder) {
    TestAnalysis a(3, 2, 2);
    const VolcastRun run = convert(dir, a, "small.ruv", "vol.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    // The asterisks take the place of the file id, which the library assigns. In a line such as
    // IUVARID the numbers are the status 0, the dimension ids 0 1 2 3 (time, level, y, x) and the
    // variable id 5. Lines come in the order the writer prints them, so REFLECTIVITY, id 8,
    // follows TANGENTIAL_WIND, id 13. The time line cannot tell the two time rules apart, since
    // (45000 + 46800) / 2 is also 45900; VolumeTimeValue does that.
    expect_printed_lines(run.out, {"IMAX,JMAX,KMAX = 3 2 2",
                                   "NF90_FLOAT = 5",
                                   "NF90_NOCLOBBER = 4",
                                   "NF90_NETCDF4 = 4096",
                                   "NF90_CLASSIC_MODEL = 256",
                                   "NF90_FORMAT_NETCDF4 = 3",
                                   "NF90_FORMAT_NETCDF4 = 3",
                                   "CREATE,ISTAT,NCID = 0 *",
                                   "IDIM1,ISTAT = 0",
                                   "IDIM2,ISTAT = 0",
                                   "IDIM3,ISTAT = 0",
                                   "IDIM4,ISTAT = 0",
                                   "NCID,IDIMIDS = * 0 1 2 3",
                                   "seconds since 2005-08-28 00:00:00 00:00",
                                   "FIRST WRITCHAR ISTAT = 0",
                                   "IXDIMID,IYDIMID,IZDIMID,ITDIMID = 3 2 1 0",
                                   "def_var_includeincomposite, ISTAT = 0",
                                   "PUT_ATT includeincomposite, ISTAT = 0",
                                   "ISTAT,IDIMIDS,IUVARID = 0 0 1 2 3 5",
                                   "ISTAT,IDIMIDS,IVVARID = 0 0 1 2 3 6",
                                   "ISTAT,IDIMIDS,IWVARID = 0 0 1 2 3 7",
                                   "ISTAT,IDIMIDS,IWSVARID = 0 0 1 2 3 9",
                                   "ISTAT,IDIMIDS,IRWVARID = 0 0 1 2 3 12",
                                   "ISTAT,IDIMIDS,ITWVARID = 0 0 1 2 3 13",
                                   "ISTAT,IDIMIDS,IDBZVARID = 0 0 1 2 3 8",
                                   "TT,ETIME1,STIME,ETIME = 45900 45900 45000 46800",
                                   "PUT_VAR includeincomposite, ISTAT = 0"});
    // ICALLTEST is 1 for this name: nothing follows.
    EXPECT_TRUE(run.out.ends_with("PUT_VAR includeincomposite, ISTAT = 0\n")) << run.out;
}

// ---------------------------------------------------------------- values

// U[i][j][k][0] = u(i, j, k) for every point, the other fields likewise,
// missing points kept as -999.9.  The derived winds follow from u and v at
// each point, and are missing at the origin itself.  The shapes put points
// in every part of the writer's tiles of columns and levels: whole blocks of
// four, the columns and levels left over, grids narrower than a block, and
// a grid written in several slabs.
struct FieldShape {
    int imax, jmax, kmax;
    bool origin_on_a_point;  // column 1 and row 1 at x = y = 0
};

class VolumeFieldValues : public ::testing::TestWithParam<FieldShape> {
protected:
    TempDir dir;
};

TEST_P(VolumeFieldValues, EveryFieldHoldsItsGridValueAtEveryPoint) {
    const FieldShape shape = GetParam();
    const int ni = shape.imax, nj = shape.jmax, nk = shape.kmax;
    TestAnalysis a(ni, nj, nk);
    if (shape.origin_on_a_point) {
        // For column 1 the position is (dx - dx / 2) - dx / 2, which is exactly 0 in float, and
        // row 1 likewise. The distance r then equals 0.0f exactly, which the comparisons below
        // need.
        a.header.reals[7] = 0.5f * a.header.reals[4];  // X0 = dx / 2
        a.header.reals[8] = 0.5f * a.header.reals[5];  // Y0 = dy / 2
    }
    // The holes are the first corner, the last corner and the middle, halved with integer
    // division. For 2 x 2 x 8 the middle is (1, 1, 4), so two holes share the column over the
    // origin.
    std::vector<std::array<int, 3>> holes = {{1, 1, 1}, {ni, nj, nk}, {(ni + 1) / 2, (nj + 1) / 2, (nk + 1) / 2}};
    // Column 6 and level 6 both lie in the second group of four, counting from 1, so this hole
    // falls among points handled as whole blocks. Smaller grids do not contain it.
    if (ni >= 6 && nk >= 6) holes.push_back({6, 1, 6});
    for (const auto& p : holes) a.set_missing(p[0], p[1], p[2]);
    ASSERT_EQ(convert(dir, a, "grid.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    const auto U = nc.floats("U"), V = nc.floats("V"), W = nc.floats("W"), DBZ = nc.floats("REFLECTIVITY");
    const auto WS = nc.floats("WIND_SPEED"), RW = nc.floats("RADIAL_WIND"), TW = nc.floats("TANGENTIAL_WIND");
    // The loops below index the arrays without a bounds check, so a wrong size must end the test
    // here.
    ASSERT_EQ(U.size(), static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj) * static_cast<std::size_t>(nk));
    const Header& h = a.header;
    int missing = 0, at_origin = 0;
    // Mismatches are counted and only the first is described. The largest grid has 40 * 700 * 40 =
    // 1,120,000 points with seven fields each, and one assertion per value would flood the output
    // on a failure.
    std::size_t wrong = 0;
    std::string first_wrong;
    const auto expect = [&](const char* name, float got, float want, int i, int j, int k) {
        // Bits are compared, not values, so a difference in the last place or a zero of the wrong
        // sign counts as wrong.
        if (std::memcmp(&got, &want, sizeof got) == 0) return;
        if (wrong++ == 0) {
            first_wrong = std::string(name) + " at i=" + std::to_string(i) + " j=" + std::to_string(j) +
                          " k=" + std::to_string(k) + ": " + std::to_string(got) + ", not " + std::to_string(want);
        }
    };
    for (int i = 1; i <= ni; ++i) {
        for (int j = 1; j <= nj; ++j) {
            // Positions are worked out in float and in this order of operations; regrouping the
            // terms or using double could change the last bit and fail the comparison.
            const float x = (static_cast<float>(i) * h.dx() - 0.5f * h.dx()) - h.x0();
            const float y = (static_cast<float>(j) * h.dy() - 0.5f * h.dy()) - h.y0();
            const float r = std::sqrt(x * x + y * y);
            for (int k = 1; k <= nk; ++k) {
                // Level varies fastest, then row, then column; the time dimension of length 1 adds
                // nothing. On the 5 x 4 x 3 grid, i = 2, j = 1, k = 1 gives 0 + 3 * (0 + 4 * 1) =
                // 12.
                const auto p = static_cast<std::size_t>((k - 1) + nk * ((j - 1) + nj * (i - 1)));
                expect("U", U[p], a.u(i, j, k), i, j, k);
                expect("V", V[p], a.v(i, j, k), i, j, k);
                expect("W", W[p], a.w(i, j, k), i, j, k);
                expect("REFLECTIVITY", DBZ[p], a.dbz(i, j, k), i, j, k);
                const float uu = a.u(i, j, k), vv = a.v(i, j, k);
                // Derived winds have to test for missing input first. Computing with -999.9 in
                // both components would give a plausible-looking speed of about 1414.
                const bool present = a.present(i, j, k);
                missing += present ? 0 : 1;
                at_origin += present && r == 0.0f ? 1 : 0;
                // Speed needs no position, so it is defined at the origin too, where the two
                // components below are missing because they divide by r.
                expect("WIND_SPEED", WS[p], present ? std::sqrt(vv * vv + uu * uu) : -999.9f, i, j, k);
                const bool defined = present && r != 0.0f;
                // With x = 3, y = 4, r = 5, u = 1 and v = 2 the tangential wind is (2 * 3 - 1 * 4)
                // / 5 = 0.4 and the radial wind is (1 * 3 + 2 * 4) / 5 = 2.2. Positive means
                // counterclockwise and outward.
                expect("TANGENTIAL_WIND", TW[p], defined ? (vv * x - uu * y) / r : -999.9f, i, j, k);
                expect("RADIAL_WIND", RW[p], defined ? (uu * x + vv * y) / r : -999.9f, i, j, k);
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << first_wrong;
    // A set, because the corner and middle formulas can name the same point on a very small grid,
    // and a point made missing twice is still one missing point.
    std::set<std::array<int, 3>> distinct(holes.begin(), holes.end());
    EXPECT_EQ(missing, static_cast<int>(distinct.size()));
    if (shape.origin_on_a_point) {
        // Holes above the origin were counted as missing, not as points at the origin. For 2 x 2 x
        // 8 the holes at levels 1 and 4 leave 8 - 2 = 6.
        const auto on_origin = std::count_if(distinct.begin(), distinct.end(),
                                             [](const std::array<int, 3>& p) { return p[0] == 1 && p[1] == 1; });
        EXPECT_EQ(at_origin, nk - static_cast<int>(on_origin));
    }
}

// 37 columns and 9 levels each leave one over after whole fours, while 16 columns and 4 levels
// leave none. The shapes with 1 or 2 columns, or a single level, never fill a block in that
// direction. The 40 columns of the last shape split into slabs of 16, 16 and 8.
INSTANTIATE_TEST_SUITE_P(Shapes, VolumeFieldValues,
                         ::testing::Values(FieldShape{5, 4, 3, false}, FieldShape{37, 5, 9, true},
                                           FieldShape{16, 3, 4, false}, FieldShape{2, 2, 8, true},
                                           FieldShape{19, 1, 1, false}, FieldShape{1, 6, 5, false},
                                           // Slabs of 16 columns: three of them.
                                           FieldShape{40, 700, 40, true}));

TEST_F(VolumeProduct, CoordinatesAndColumnPositions) {
    TestAnalysis a(5, 4, 3);
    ASSERT_EQ(convert(dir, a, "grid.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    const Header& h = a.header;
    const auto x = nc.floats("x"), y = nc.floats("y"), z = nc.floats("level");
    const auto lat = nc.floats("LATITUDE"), lon = nc.floats("LONGITUDE");
    ASSERT_EQ(x.size(), 5u);
    ASSERT_EQ(y.size(), 4u);
    ASSERT_EQ(z.size(), 3u);
    // Coordinates are compared for exact equality, so the expected_ helpers must follow the
    // writer's float arithmetic step by step.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(x[static_cast<std::size_t>(i - 1)], expected_x(h, i)) << i;
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(y[static_cast<std::size_t>(j - 1)], expected_y(h, j)) << j;
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(z[static_cast<std::size_t>(k - 1)], expected_z(h, k)) << k;
    // The spacings make the rounding visible: 0.5 * 1.7 - 3.1 is not -2.25.
    EXPECT_EQ(x[0], 0.5f * 1.7f - 3.1f);
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) {
            // Positions have no level dimension: the row varies fastest, with 4 rows to a column.
            const auto p = static_cast<std::size_t>((j - 1) + 4 * (i - 1));
            EXPECT_EQ(lat[p], expected_lat(h, j)) << i << ',' << j;
            EXPECT_EQ(lon[p], expected_lon(h, i, j)) << i << ',' << j;
        }
    }
    // Each row uses its own latitude: the same x lies farther east in degrees
    // on the northern rows.
    EXPECT_GT(lon[3 + 4 * 4], lon[0 + 4 * 4]);
}

// Many rows, so that the order of the 4-byte operations shows in the last
// bits of some positions.
TEST_F(VolumeProduct, ColumnPositionsOverManyRows) {
    TestAnalysis a(3, 150, 1);
    a.header.reals[8] = 170.0f;  // Y0
    a.header.reals[7] = 40.0f;   // X0
    // Near an origin such as -88.25 neighbouring floats are about 0.0000076 degrees apart, which
    // would hide small differences in the offset.
    a.header.reals[3] = 0.0f;    // at the prime meridian the last bits are not lost to the origin
    ASSERT_EQ(convert(dir, a, "rows.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    const auto lat = nc.floats("LATITUDE"), lon = nc.floats("LONGITUDE");
    ASSERT_EQ(lon.size(), 450u);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 150; ++j) {
            const auto p = static_cast<std::size_t>((j - 1) + 150 * (i - 1));
            EXPECT_EQ(lat[p], expected_lat(a.header, j)) << i << ',' << j;
            EXPECT_EQ(lon[p], expected_lon(a.header, i, j)) << i << ',' << j;
        }
    }
}

TEST_F(VolumeProduct, SingleLevelKeepsFourDimensionalFields) {
    TestAnalysis a(3, 2, 1);
    ASSERT_EQ(convert(dir, a, "flat.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    EXPECT_EQ(nc.dim_length("level"), 1u);
    // The first level lies at Z0 itself, with no half-spacing shift like the one in x and y.
    EXPECT_EQ(nc.floats("level"), (std::vector<float>{a.header.z0()}));
    EXPECT_EQ(nc.var_dims("U"), (std::vector<std::string>{"x", "y", "level", "time"}));
    const auto U = nc.floats("U");
    ASSERT_EQ(U.size(), 6u);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 2; ++j) EXPECT_EQ(U[static_cast<std::size_t>((j - 1) + 2 * (i - 1))], a.u(i, j, 1));
    }
}

struct TimeCase {
    const char* name;
    float stime, etime, etime1;
    float expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimeCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class VolumeTimeValue : public ::testing::TestWithParam<TimeCase> {};

TEST_P(VolumeTimeValue, IsEtime1InsideThePeriodOtherwiseTheTruncatedMidTime) {
    const TimeCase& c = GetParam();
    TempDir dir;
    TestAnalysis a(2, 2, 1);
    a.header.reals[0] = c.stime;
    a.header.reals[1] = c.etime;
    a.header.reals[20] = c.etime1;
    const VolcastRun run = convert(dir, a, "t.ruv", "vol.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    NcReader nc(dir / "vol.nc");
    EXPECT_EQ(nc.floats("time"), (std::vector<float>{c.expected}));
    // The printed time is checked as well as the stored one; TT is the first of the four numbers
    // on the line.
    const auto line = printed(run.out, "TT,ETIME1,STIME,ETIME = ");
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(std::stof(line[0]), c.expected);
}

// The period 3600 to 3701 has its middle at 3650.5, so a dropped fraction shows as 3650. Both ends
// count as inside. In NegativeMid, ETIME1 = 5 lies after the end at 0, and -1850.5 becomes -1850
// where rounding down would give -1851. The names become part of the test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeTimeValue,
                         ::testing::Values(TimeCase{"Inside", 3600.0f, 3701.0f, 3650.25f, 3650.25f},
                                           TimeCase{"AtStart", 3600.0f, 3701.0f, 3600.0f, 3600.0f},
                                           TimeCase{"AtEnd", 3600.0f, 3701.0f, 3701.0f, 3701.0f},
                                           TimeCase{"Before", 3600.0f, 3701.0f, 3599.0f, 3650.0f},
                                           TimeCase{"After", 3600.0f, 3701.0f, 3702.0f, 3650.0f},
                                           // Truncation toward zero, not rounding down.
                                           TimeCase{"NegativeMid", -3701.0f, 0.0f, 5.0f, -1850.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

struct UnitsCase {
    const char* fltname;
    const char* units;
};

class VolumeUnitsText : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(VolumeUnitsText, FlightDateFromTheFlightNameWithTheCenturyRule) {
    TempDir dir;
    TestAnalysis a(2, 2, 1);
    a.header.text[1] = GetParam().fltname;
    const VolcastRun run = convert(dir, a, "t.ruv", "vol.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    NcReader nc(dir / "vol.nc");
    const StoredAttribute units = nc.attribute(nc.varid("time"), "UNITS");
    EXPECT_EQ(units, text_att("UNITS", GetParam().units));
    // The length is the same for each date because month and day are padded with zeros, even when
    // the flight name has blanks there.
    EXPECT_EQ(units.text.size(), 39u);
    // Printed alone on a line, as stored.
    EXPECT_NE(run.out.find("\n" + std::string(GetParam().units) + "\n"), std::string::npos);
}

// The first six characters are read as two-digit year, month and day. Year 50 is the last placed
// in the 2000s and 51 the first in the 1900s. In " 5 8 3N1" the pairs read as 5, 8 and 3, giving
// 2005-08-03.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeUnitsText,
                         ::testing::Values(UnitsCase{"050828I1", "seconds since 2005-08-28 00:00:00 00:00"},
                                           UnitsCase{"051231I2", "seconds since 2005-12-31 00:00:00 00:00"},
                                           UnitsCase{"500101H1", "seconds since 2050-01-01 00:00:00 00:00"},
                                           UnitsCase{"510101H1", "seconds since 1951-01-01 00:00:00 00:00"},
                                           // Blanks inside a field are ignored.
                                           UnitsCase{" 5 8 3N1", "seconds since 2005-08-03 00:00:00 00:00"}));

TEST_F(VolumeProduct, CompositeFlagIsStored) {
    TestAnalysis a(2, 2, 1);
    ASSERT_EQ(convert(dir, a, "t.ruv", "agree.nc").status, 0);
    // A summary for another flight keeps the analysis out of composites.
    std::string summary = std::string(13, ' ') + "999999X9\n";
    for (int n = 2; n <= 16; ++n) summary += "\n";
    dir.write("summary", summary);
    // The analysis written by convert above is used again, so the summary is what differs between
    // the two products.
    ASSERT_EQ(run_volcast_in(dir, {"t.ruv"}, {"other.nc"}).status, 0);
    EXPECT_EQ(NcReader(dir / "agree.nc").ints("includeincomposite"), std::vector<int>{1});
    EXPECT_EQ(NcReader(dir / "other.nc").ints("includeincomposite"), std::vector<int>{0});
}

TEST_F(VolumeProduct, AnExistingFileIsReplaced) {
    dir.write("vol.nc", "an older product that is not netCDF at all\n");
    TestAnalysis a(3, 2, 2);
    ASSERT_EQ(convert(dir, a, "t.ruv", "vol.nc").status, 0);
    NcReader nc(dir / "vol.nc");
    EXPECT_EQ(nc.format(), NC_FORMAT_CLASSIC);
    // Index 1 is the second level of the first column and row, as level varies fastest.
    EXPECT_EQ(nc.floats("U")[1], a.u(1, 1, 2));
    EXPECT_EQ(dir.listing(), "fort.81\ninfiles\noutfiles\nt.ruv\nvol.nc\n");
}

// ---------------------------------------------------------------- failures

TEST_F(VolumeProduct, OutputInAMissingDirectoryIsReportedAndTheRunGoesOn) {
    TestAnalysis a(2, 2, 1);
    a.write(dir / "one.ruv");
    a.write(dir / "two.ruv");
    // The directory nowhere is not created, so the first product cannot be opened. Status 1 must
    // still be returned at the end although the second pair succeeds.
    const VolcastRun run = run_volcast_in(dir, {"one.ruv", "two.ruv"}, {"nowhere/one.nc", "two.nc"});
    EXPECT_EQ(run.status, 1);
    const auto err = lines_of(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_NE(err[0].find("nowhere/one.nc"), std::string::npos) << err[0];
    EXPECT_EQ(NcReader(dir / "two.nc").floats("U").size(), 4u);
    EXPECT_EQ(dir.listing(), "fort.81\ninfiles\none.ruv\noutfiles\ntwo.nc\ntwo.ruv\n");
}

// A product that cannot be put in place (a directory holds its name) is
// abandoned with one error line; the run goes on with the next pair.
TEST_F(VolumeProduct, OutputThatCannotBeReplacedIsReportedAndTheRunGoesOn) {
    TestAnalysis a(2, 2, 1);
    a.write(dir / "one.ruv");
    a.write(dir / "two.ruv");
    std::filesystem::create_directory(dir / "one.nc");
    const VolcastRun run = run_volcast_in(dir, {"one.ruv", "two.ruv"}, {"one.nc", "two.nc"});
    EXPECT_EQ(run.status, 1);
    const auto err = lines_of(run.err);
    ASSERT_EQ(err.size(), 1u) << run.err;
    EXPECT_NE(err[0].find("one.nc"), std::string::npos) << err[0];
    // The directory must survive with nothing placed inside it, and the listing below shows that
    // no temporary stays beside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "one.nc"));
    EXPECT_EQ(NcReader(dir / "two.nc").floats("U").size(), 4u);
    EXPECT_EQ(dir.listing(), "fort.81\ninfiles\none.nc\none.ruv\noutfiles\ntwo.nc\ntwo.ruv\n");
}

TEST_F(VolumeProduct, FlightNameWithoutADateStopsTheRunAndLeavesNothing) {
    TestAnalysis bad(2, 2, 1);
    // The month characters are AB, so no date can be formed. Unlike an output that cannot be
    // written, this ends the whole run.
    bad.header.text[1] = "05AB28I1";
    bad.write(dir / "bad.ruv");
    TestAnalysis good(2, 2, 1);
    good.write(dir / "good.ruv");
    const std::string older = "an existing file of the output name\n";
    dir.write("vol.nc", older);
    const VolcastRun run = run_volcast_in(dir, {"bad.ruv", "good.ruv"}, {"vol.nc", "next.nc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("FLTNAME"), std::string::npos) << run.err;
    // The existing file is untouched, the next pair is not converted, and no
    // temporary is left.
    EXPECT_EQ(dir.read("vol.nc"), older);
    // The presence of fort.81 shows that the header listing was written before the date was
    // rejected, and the absence of next.nc that the second pair was not reached.
    EXPECT_EQ(dir.listing(), "bad.ruv\nfort.81\ngood.ruv\ninfiles\noutfiles\nvol.nc\n");
}

}  // namespace
}  // namespace radar::testing

// The plan fields read back: a display product's stored missing winds, and
// the column maximum of a volume product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "readback/plan.h"
#include "support/analysis_fixture.h"
#include "support/known_analysis.h"
#include "support/workdir.h"

namespace radar::readback {
namespace {

using testing::TempDir;

// A wind display product stores a missing wind as zero with the sign bit
// set in both components; a present calm wind is +0.
TEST(DisplayWind, ReadsNegativeZeroPairsAsMissingAndEverythingElseAsWind) {
    TempDir dir;
    const auto path = dir / "winds.nc";
    {
        NcFile nc(path, NC_NETCDF4, "winds.nc");
        int t = 0, la = 0, lo = 0, lats = 0, lons = 0, u = 0, v = 0;
        nc.def_dim("time", 1, t);
        nc.def_dim("lats", 2, la);
        nc.def_dim("lons", 3, lo);
        nc.def_var("lats", NC_DOUBLE, {la}, lats);
        nc.def_var("lons", NC_DOUBLE, {lo}, lons);
        nc.def_var("u_02000", NC_DOUBLE, {la, lo}, u);
        nc.def_var("v_02000", NC_DOUBLE, {la, lo}, v);
        nc.enddef();
        const double lat_values[] = {26.0, 26.1}, lon_values[] = {-88.0, -87.9, -87.8};
        const double us[] = {-0.0, 0.0, -0.0, 3.0, -0.0, 10.0};
        const double vs[] = {-0.0, 0.0, 5.0, 4.0, -0.0, -0.0};
        nc.put_vara(lats, {0}, {2}, lat_values);
        nc.put_vara(lons, {0}, {3}, lon_values);
        nc.put_vara(u, {0, 0}, {2, 3}, us);
        nc.put_vara(v, {0, 0}, {2, 3}, vs);
        nc.close();
    }
    const NcFile nc = NcFile::open_for_reading(path, "winds.nc");
    const ProductInfo info = read_info(nc, "winds.nc");
    ASSERT_EQ(info.kind, ProductKind::wind_display);
    const PlanReader reader(nc, info);
    EXPECT_EQ(reader.levels(), std::vector<double>{2.0});
    const Wind w = reader.wind(0);
    EXPECT_TRUE(w.knots);
    ASSERT_EQ(w.u.size(), 6u);
    const float nan = std::nanf("");
    const float want_u[] = {nan, 0.0f, -0.0f, 3.0f, nan, 10.0f};  // a due-north wind keeps its -0 u
    const float want_v[] = {nan, 0.0f, 5.0f, 4.0f, nan, -0.0f};
    for (std::size_t n = 0; n < 6; ++n) {
        EXPECT_EQ(std::isnan(w.u[n]), std::isnan(want_u[n])) << n;
        EXPECT_EQ(std::isnan(w.v[n]), std::isnan(want_v[n])) << n;
        if (!std::isnan(want_u[n])) {
            EXPECT_EQ(w.u[n], want_u[n]) << n;
            EXPECT_EQ(w.v[n], want_v[n]) << n;
        }
    }
}

TEST(VolumeMaximum, IsTheLargestPresentValueOfEachColumnAndMissingWithoutAny) {
    TempDir dir;
    testing::KnownAnalysis a(3, 2, 3);
    a.set_dbz_tenths(1, 1, 1, 455);
    a.set_dbz_tenths(1, 1, 2, -123);
    a.set_dbz_tenths(1, 1, 3, 100);
    for (int k = 1; k <= 3; ++k) a.set_missing(2, 1, k);
    a.set_missing(3, 1, 1);  // the lowest level missing, the others count
    ASSERT_EQ(testing::convert(dir, a, "small.ruv", "small.nc").status, 0);
    const NcFile nc = NcFile::open_for_reading(dir / "small.nc", "small.nc");
    const ProductInfo info = read_info(nc, "small.nc");
    const Field m = PlanReader(nc, info).column_maximum();
    EXPECT_FLOAT_EQ(m[0], 45.5f);
    EXPECT_TRUE(std::isnan(m[1]));
    EXPECT_FLOAT_EQ(m[2], std::max(a.dbz(3, 1, 2), a.dbz(3, 1, 3)));
    EXPECT_FLOAT_EQ(m[3], a.dbz(1, 2, 3));
}

}  // namespace
}  // namespace radar::readback

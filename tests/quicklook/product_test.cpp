// Reading the products: which product a file is, the errors that name the
// file and what is missing, the display products' stored missing winds, and
// the grids' cells.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <sstream>

#include "files/errors.h"
#include "quicklook/product.h"
#include "quicklook/quicklook.h"
#include "storm_fixture.h"

namespace radar::quicklook {
namespace {

using testing::TempDir;

// A hand-made file: dimensions and float variables of chosen shapes, all
// values 1 except those of a volume product's LATITUDE and LONGITUDE (y and
// x of 4 x 5 grid columns, 0.1 degree apart), unless `flat_positions`.
struct Var {
    std::string name;
    std::vector<std::string> dims;
};

void make_file(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::size_t>>& dims,
               const std::vector<Var>& vars, bool flat_positions = false) {
    NcFile nc(path, NC_CLOBBER, path.string());
    std::map<std::string, int> ids;
    for (const auto& [name, length] : dims) nc.def_dim(name, length, ids[name]);
    std::vector<std::pair<int, std::size_t>> written;
    for (const Var& v : vars) {
        std::vector<int> d;
        std::size_t size = 1;
        for (const auto& name : v.dims) {
            d.push_back(ids.at(name));
            for (const auto& [dn, length] : dims) if (dn == name) size *= length;
        }
        int id = 0;
        nc.def_var(v.name, NC_FLOAT, std::span<const int>(d), id);
        written.emplace_back(id, size);
    }
    nc.enddef();
    for (const auto& [id, size] : written) {
        std::vector<float> values(size, 1.0f);
        char name[NC_MAX_NAME + 1] = {};
        nc_inq_varname(nc.ncid(), id, name);
        for (std::size_t n = 0; n < size && !flat_positions; ++n) {
            if (std::string(name) == "LATITUDE") values[n] = 26.0f + 0.1f * static_cast<float>(n % 4);
            if (std::string(name) == "LONGITUDE") values[n] = -88.0f + 0.1f * static_cast<float>(n / 4);
        }
        ASSERT_EQ(nc_put_var_float(nc.ncid(), id, values.data()), NC_NOERR);
    }
    nc.close();
}

std::string error_of(const std::filesystem::path& path, Picture picture) {
    try {
        const NcFile nc = NcFile::open_for_reading(path, "the.nc");
        const ProductInfo info = read_info(nc, "the.nc");
        if (picture == Picture::section) {
            read_section(nc, info);
        } else {
            read_plan(nc, info, picture, 2.0);
        }
    } catch (const InputError& e) {
        return e.file() + ": " + e.what();
    }
    return "no error";
}

const std::vector<std::pair<std::string, std::size_t>> kVolumeDims = {{"time", 1}, {"level", 3}, {"y", 4}, {"x", 5}};

TEST(ProductErrors, NameTheFileAndWhatIsWrong) {
    TempDir dir;
    struct Case {
        const char* file;
        std::vector<Var> vars;
        Picture picture;
        const char* error;
    };
    const Var refl{"REFLECTIVITY", {"x", "y", "level", "time"}};
    const Var lat{"LATITUDE", {"x", "y", "time"}}, lon{"LONGITUDE", {"x", "y", "time"}};
    const std::vector<Case> cases = {
        {"none.nc", {{"foo", {"x"}}}, Picture::maxdbz, "the.nc: not a product of this system"},
        {"nolon.nc", {refl, lat}, Picture::maxdbz, "the.nc: no variable LONGITUDE (a volume product holds one)"},
        {"turned.nc", {{"REFLECTIVITY", {"y", "x", "level", "time"}}, lat, lon}, Picture::maxdbz,
         "the.nc: variable REFLECTIVITY has the dimensions (y, x, level, time), not (x, y, level, time)"},
        {"rows.nc", {refl, lat, lon}, Picture::maxdbz, "the.nc: LATITUDE does not change steadily from row to row"},
        {"nou.nc", {refl, lat, lon, {"level", {"level"}}}, Picture::wind,
         "the.nc: no variable U (a volume product holds one)"},
        {"plan.nc", {refl, lat, lon}, Picture::section, "the.nc: a volume product holds no radius-height section"},
    };
    for (const Case& c : cases) {
        make_file(dir / c.file, kVolumeDims, c.vars, std::string(c.file) == "rows.nc");
        EXPECT_EQ(error_of(dir / c.file, c.picture).rfind(c.error, 0), 0u) << error_of(dir / c.file, c.picture);
    }
    dir.write("text.nc", "not netCDF at all\n");
    EXPECT_EQ(error_of(dir / "text.nc", Picture::maxdbz).rfind("the.nc: open: ", 0), 0u);
    EXPECT_EQ(error_of(dir / "absent.nc", Picture::maxdbz).rfind("the.nc: open: No such file", 0), 0u);
}

TEST(ProductErrors, AskingAProductForWhatItDoesNotHoldNamesTheFile) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    EXPECT_EQ(error_of(dir / testing::kStormMaxdbz, Picture::wind),
              "the.nc: a maximum-reflectivity display product holds no wind (its wind display product does)");
    EXPECT_EQ(error_of(dir / testing::kStormWind, Picture::tangential),
              "the.nc: a wind display product holds only the earth-relative wind (the tangential picture needs a "
              "volume product)");
    EXPECT_EQ(error_of(dir / testing::kStormWind, Picture::maxdbz),
              "the.nc: a wind display product holds only the earth-relative wind (the maxdbz picture needs a "
              "volume product)");
}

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
        nc.put_vara_double(lats, {0}, {2}, lat_values);
        nc.put_vara_double(lons, {0}, {3}, lon_values);
        nc.put_vara_double(u, {0, 0}, {2, 3}, us);
        nc.put_vara_double(v, {0, 0}, {2, 3}, vs);
        nc.close();
    }
    const NcFile nc = NcFile::open_for_reading(path, "winds.nc");
    const ProductInfo info = read_info(nc, "winds.nc");
    ASSERT_EQ(info.kind, ProductKind::wind_display);
    const PlanData d = read_plan(nc, info, Picture::wind, 1.0);
    ASSERT_EQ(d.shade.size(), 6u);
    EXPECT_TRUE(std::isnan(d.shade[0]));
    EXPECT_EQ(d.shade[1], 0.0f);  // calm
    EXPECT_EQ(d.shade[2], 5.0f);  // a due-north wind keeps its -0 u
    EXPECT_EQ(d.shade[3], 5.0f);
    EXPECT_TRUE(std::isnan(d.shade[4]));
    EXPECT_EQ(d.shade[5], 10.0f);
    EXPECT_EQ(d.scale.title, "kt");
    ASSERT_TRUE(d.height_km.has_value());
    EXPECT_DOUBLE_EQ(*d.height_km, 2.0);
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
    const PlanData d = read_plan(nc, read_info(nc, "small.nc"), Picture::maxdbz, 0.0);
    EXPECT_FLOAT_EQ(d.shade[0], 45.5f);
    EXPECT_TRUE(std::isnan(d.shade[1]));
    EXPECT_FLOAT_EQ(d.shade[2], std::max(a.dbz(3, 1, 2), a.dbz(3, 1, 3)));
    EXPECT_FLOAT_EQ(d.shade[3], a.dbz(1, 2, 3));
}

}  // namespace
}  // namespace radar::quicklook

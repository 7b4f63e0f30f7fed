// A CF copy reads back as its product: the same grid, levels, fields, wind,
// section and words about itself, its missing values marked by _FillValue;
// and copies of the display products, read by their standard names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "cf/cfcast.h"
#include "profile/legcast.h"
#include "readback/plan.h"
#include "readback/section.h"
#include "support/analysis_fixture.h"
#include "support/known_analysis.h"
#include "support/workdir.h"

namespace radar::readback {
namespace {

using testing::TempDir;

// Equal value for value, NaN where the other is NaN, the sign of zero too.
void expect_same(const std::vector<float>& a, const std::vector<float>& b, const std::string& what) {
    // ASSERT returns from this helper only, not from the test that called it. Here it keeps the
    // loop from reading b[n] past the end when b is shorter.
    ASSERT_EQ(a.size(), b.size()) << what;
    std::size_t differ = 0;
    for (std::size_t n = 0; n < a.size(); ++n) {
        // memcmp tells 0.0f from -0.0f, which == takes as equal. It would also tell apart two NaNs
        // with different bits, so the second half lets any NaN match any other.
        if (std::memcmp(&a[n], &b[n], sizeof(float)) != 0 && !(std::isnan(a[n]) && std::isnan(b[n]))) ++differ;
    }
    // The differences are counted and reported once, so a field that is wrong throughout gives one
    // message with a number instead of one for each point.
    EXPECT_EQ(differ, 0u) << what;
}

// Runs cfcast in the test's own process on one product in dir. The tests then open the copy beside
// it under the name with _cf before the extension: vol.nc gives vol_cf.nc. If the status is not 0,
// the text in err becomes the failure message.
void copy(const TempDir& dir, const std::string& product) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {(dir / product).string()};
    ASSERT_EQ(run_cfcast(args, out, err), 0) << err.str();
}

// A file open for reading, together with what read_info found in it. nc must stay declared before
// info: members are initialised in the order of their declaration, and info is read from nc.
struct Opened {
    NcFile nc;
    ProductInfo info;
    explicit Opened(const std::filesystem::path& path)
        : nc(NcFile::open_for_reading(path, path.filename().string())), info(read_info(nc, path.filename().string())) {}
};

// Product and copy are opened side by side and asked the same questions. The grid has two kinds of
// gap: point (2, 3) is missing at all four levels, so its column maximum has nothing to go by, and
// point (5, 1) is missing at level 2 only, so its other levels still count.
TEST(CfCopy, OfAVolumeProductReadsBackAsTheProduct) {
    TempDir dir;
    testing::KnownAnalysis a(6, 5, 4);
    for (int k = 1; k <= 4; ++k) a.set_missing(2, 3, k);
    a.set_missing(5, 1, 2);
    dir.write("parameters.txt", testing::example_parameters());
    ASSERT_EQ(testing::convert(dir, a, "vol.ruv", "vol.nc").status, 0);
    copy(dir, "vol.nc");
    const Opened product(dir / "vol.nc"), cf(dir / "vol_cf.nc");
    EXPECT_FALSE(product.info.copy);
    EXPECT_TRUE(cf.info.copy);
    EXPECT_EQ(cf.info.kind, ProductKind::volume);
    EXPECT_EQ(what_it_is(cf.info), "CF copy of a volume product");
    EXPECT_EQ(cf.info.storm, product.info.storm);
    EXPECT_EQ(cf.info.flight, product.info.flight);
    // Two empty optionals compare equal, so without this check the next line would pass even if
    // neither file gave a time.
    ASSERT_TRUE(product.info.valid_time.has_value());
    EXPECT_EQ(cf.info.valid_time, product.info.valid_time);
    ASSERT_TRUE(cf.info.centre.has_value());
    EXPECT_EQ(cf.info.centre->lat, product.info.centre->lat);
    EXPECT_EQ(cf.info.centre->lon, product.info.centre->lon);
    // Both files are held to the same fixed numbers, so an error common to product and copy shows
    // as well as a difference between them.
    for (const Opened* o : {&product, &cf}) {
        ASSERT_TRUE(o->info.motion.has_value());
        EXPECT_FLOAT_EQ(static_cast<float>(o->info.motion->eastward), 2.5f);
        EXPECT_FLOAT_EQ(static_cast<float>(o->info.motion->northward), -1.0f);
    }

    const PlanReader p(product.nc, product.info), c(cf.nc, cf.info);
    EXPECT_EQ(c.grid().row_lat, p.grid().row_lat);
    EXPECT_EQ(c.grid().lon, p.grid().lon);
    EXPECT_EQ(c.levels(), p.levels());
    expect_same(c.column_maximum(), p.column_maximum(), "column maximum");
    // The product's names are pinned in their order. The copy must have the same number of fields,
    // and each is then asked for by name, so its own order is left free.
    std::vector<std::string> names;
    for (const FieldInfo& f : p.fields()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "RADIAL_WIND",
                                               "TANGENTIAL_WIND"}));
    ASSERT_EQ(c.fields().size(), names.size());
    // Levels count from 0 here and from 1 in set_missing: k = 0 is the fixture's level 1.
    for (std::size_t k = 0; k < 4; ++k) {
        for (const std::string& name : names) {
            expect_same(c.level(name, k), p.level(name, k), name + " level " + std::to_string(k));
        }
        const Wind pw = p.wind(k), cw = c.wind(k);
        EXPECT_FALSE(cw.knots);
        expect_same(cw.u, pw.u, "u");
        expect_same(cw.v, pw.v, "v");
    }
    // The copy's standard names find its fields too.
    EXPECT_EQ(c.field("upward_air_velocity").name, "W");
    EXPECT_EQ(c.field("W").units, "m s-1");
    // A missing point in the product is missing in the copy.
    EXPECT_TRUE(std::isnan(c.level("W", 0)[1 + 6 * 2]));
    // Point (1, 1) was never set missing, which rules out a reader that returns NaN everywhere.
    // The index above is point (2, 3) counted from zero in rows of six: 1 + 6 * 2 = 13.
    EXPECT_FALSE(std::isnan(c.level("W", 0)[0]));
}

// Text for aziradin: nine groups of 400 values each. Group 1 holds 2.0 four times and then -999.9,
// group 5 holds 30, group 6 holds 40 and the others hold 0. The test relies on these numbers for
// its altitude and ws_air checks.
std::string track() {
    std::ostringstream s;
    for (int group = 0; group < 9; ++group) {
        for (int t = 1; t <= 400; ++t) {
            const double value = group == 1 ? (t <= 4 ? 2.0 : -999.9) : group == 5 ? 30.0 : group == 6 ? 40.0 : 0.0;
            // t starts at 1 and 400 is a multiple of 10, so every group fills 40 whole lines and
            // the next one begins on a new line.
            s << value << (t % 10 == 0 ? "\n" : " ");
        }
    }
    return s.str();
}

// legcast finds its work through files in the directory, so all of them are written before it
// runs: the analysis, aziradin, and the two lists that name the input and the output.
TEST(CfCopy, OfAProfileProductReadsBackAsTheProduct) {
    TempDir dir;
    testing::KnownAnalysis a(7, 2, 5, "TESTLEG");
    a.set_missing(3, 1, 2);
    // The same string names the file and fills infiles_profile. The two must agree.
    const std::string input = "050828I1_1230_leg1_inbound.ruv";
    a.write(dir / input);
    dir.write("aziradin", track());
    dir.write("infiles_profile", input + "\n");
    dir.write("outfiles_profile", "leg.nc\n");
    std::ostringstream out, err;
    ASSERT_EQ(run_legcast(dir.path(), "", out, err), 0) << err.str();
    copy(dir, "leg.nc");
    const Opened product(dir / "leg.nc"), cf(dir / "leg_cf.nc");
    EXPECT_EQ(cf.info.kind, ProductKind::profile);
    EXPECT_TRUE(cf.info.copy);
    EXPECT_EQ(cf.info.valid_time, product.info.valid_time);
    // The axes are compared with ==, which a single NaN on either side would fail. The fields have
    // gaps, so they go through expect_same.
    const SectionData p = read_section(product.nc, product.info), c = read_section(cf.nc, cf.info);
    EXPECT_EQ(c.radius, p.radius);
    EXPECT_EQ(c.height, p.height);
    EXPECT_EQ(c.heading, p.heading);
    expect_same(c.tangential, p.tangential, "tangential");
    expect_same(c.radial, p.radial, "radial");
    expect_same(c.reflectivity, p.reflectivity, "reflectivity");
    expect_same(c.speed, p.speed, "speed");
    expect_same(c.altitude_km, p.altitude_km, "altitude");
    expect_same(c.ws_air, p.ws_air, "ws air");
    // The point set missing above is (3, 1, 2). The section holds five heights for each radius,
    // heights running fastest, so it is found at 2 * 5 + 1 = 11.
    EXPECT_TRUE(std::isnan(c.reflectivity[2 * 5 + 1]));
    // Index 5 is the sixth entry, past the four values of 2.0 that track() writes before its
    // -999.9.
    EXPECT_TRUE(std::isnan(c.altitude_km[5]));
    // 50 is the length of the vector made of track()'s 30 and 40: the square root of 900 + 1600.
    EXPECT_FLOAT_EQ(c.ws_air[0], 50.0f);
}

// The display products' copies as cfcast writes them (the wind levels one
// level axis of U and V) read back as their products: the same grid, column
// maximum, levels and winds, the gaps where the products have them.
TEST(CfCopy, OfTheDisplayProductsReadBackAsTheProducts) {
    TempDir dir;
    testing::KnownAnalysis a(7, 5, 4);
    a.header.text[1] = "180910I1";
    a.set_missing(3, 2, 2);
    // A column missing at every level leaves a gap in the winds whichever levels the display
    // product takes them from. The check on gaps at the end depends on it.
    for (int k = 1; k <= 4; ++k) a.set_missing(6, 4, k);
    ASSERT_EQ(testing::convert(dir, a, "180910abc1230_xy.w", "180910abc1230_xy.nc").status, 0);
    // One conversion has written both display products. Each is copied and compared in turn.
    for (const char* name : {"ZEPRAMaxdb_180910abc1230z.nc", "ZEPRAWindComponents_180910abc1230z.nc"}) {
        SCOPED_TRACE(name);
        copy(dir, name);
        const Opened product(dir / name), cf(dir / cf_copy_path(name));
        EXPECT_TRUE(cf.info.copy);
        EXPECT_EQ(cf.info.kind, product.info.kind);
        EXPECT_EQ(cf.info.valid_time, product.info.valid_time);
        const PlanReader p(product.nc, product.info), c(cf.nc, cf.info);
        EXPECT_EQ(c.grid().row_lat, p.grid().row_lat);
        EXPECT_EQ(c.levels(), p.levels());
        // This product is compared by its column maximum alone. The rest of the loop is for the
        // wind product.
        if (product.info.kind == ProductKind::maxdbz_display) {
            expect_same(c.column_maximum(), p.column_maximum(), "column maximum");
            continue;
        }
        // Pinning the count makes sure the loop below runs: two empty level lists would also have
        // compared equal.
        ASSERT_EQ(c.levels().size(), 3u);
        std::size_t gaps = 0;
        for (std::size_t k = 0; k < c.levels().size(); ++k) {
            const Wind pw = p.wind(k), cw = c.wind(k);
            expect_same(cw.u, pw.u, "u of level " + std::to_string(k));
            expect_same(cw.v, pw.v, "v of level " + std::to_string(k));
            EXPECT_TRUE(cw.knots);
            // Counting in the copy is enough, since expect_same has already compared its u with
            // the product's, NaN for NaN.
            gaps += static_cast<std::size_t>(std::count_if(cw.u.begin(), cw.u.end(), [](float u) { return std::isnan(u); }));
        }
        // Without a gap somewhere, the comparisons would show nothing about how missing winds are
        // carried over.
        EXPECT_GT(gaps, 0u);
    }
}

// A copy of a wind display product as the CF rules make it: lats and lons
// as latitude and longitude coordinates, the winds eastward_wind and
// northward_wind in knots with a _FillValue where the product held -0, the
// time decoded.  `standard_only`: its wind variables named otherwise, their
// height a scalar coordinate.
void write_wind_copy(const std::filesystem::path& path, bool standard_only) {
    // Dimensions, variables and attributes are defined first, and values are written only after
    // enddef. The dimensions keep the names lats and lons in both forms; only the variables are
    // renamed.
    NcFile nc(path, NC_NETCDF4, path.string());
    int t = 0, la = 0, lo = 0, time = 0, lats = 0, lons = 0, u = 0, v = 0, h = 0;
    nc.def_dim("time", 1, t);
    nc.def_dim("lats", 2, la);
    nc.def_dim("lons", 3, lo);
    nc.def_var("time", NC_DOUBLE, {t}, time);
    nc.put_att_text(time, "units", "seconds since 1970-01-01 00:00:00");
    nc.def_var(standard_only ? "latitude" : "lats", NC_DOUBLE, {la}, lats);
    nc.put_att_text(lats, "standard_name", "latitude");
    nc.put_att_text(lats, "units", "degrees_north");
    nc.def_var(standard_only ? "longitude" : "lons", NC_DOUBLE, {lo}, lons);
    nc.put_att_text(lons, "standard_name", "longitude");
    nc.put_att_text(lons, "units", "degrees_east");
    if (standard_only) {
        // The empty dimension list makes a scalar. In this form it is what gives the wind level,
        // which the other form carries in the names u_02000 and v_02000.
        nc.def_var("height", NC_DOUBLE, {}, h);
        nc.put_att_text(h, "units", "m");
        nc.put_att_text(h, "positive", "up");
    }
    nc.def_var(standard_only ? "eastward_wind_low" : "u_02000", NC_DOUBLE, {t, la, lo}, u);
    nc.def_var(standard_only ? "northward_wind_low" : "v_02000", NC_DOUBLE, {t, la, lo}, v);
    for (int id : {u, v}) {
        nc.put_att_text(id, "standard_name", id == u ? "eastward_wind" : "northward_wind");
        nc.put_att_text(id, "units", "knot");
        // netCDF wants _FillValue in the variable's own type, so it is a double here like u and v.
        nc.put_att_double(id, "_FillValue", NC_FILL_DOUBLE);
        // latitude and longitude are not named after their dimensions here, and height has none,
        // so under the CF rules the winds must list them as their coordinates.
        if (standard_only) nc.put_att_text(id, "coordinates", "time height latitude longitude");
    }
    nc.put_att_text(NC_GLOBAL, "Conventions", "CF-1.8");
    nc.enddef();
    const double when = 1125232200.0, height = 2000.0;
    // The longitudes run on past 180 instead of jumping to -179.9, so the axis stays increasing.
    const double lat_values[] = {-15.0, -14.9}, lon_values[] = {179.9, 180.0, 180.1};
    const double fill = NC_FILL_DOUBLE;  // netCDF's default: no value of the products' missing rule
    // Entries of us and vs pair up by index, three longitudes to a row. Pairs 0 and 4 are missing,
    // pair 1 is calm, and pairs 2 and 5 have -0 in one component only.
    const double us[] = {fill, 0.0, -0.0, 3.0, fill, 10.0};
    const double vs[] = {fill, 0.0, 5.0, 4.0, fill, -0.0};
    nc.put_one(time, {0}, {1}, when);
    nc.put_vara(lats, {0}, {2}, lat_values);
    nc.put_vara(lons, {0}, {3}, lon_values);
    if (standard_only) nc.put_one(h, {}, {}, height);
    nc.put_vara(u, {0, 0, 0}, {1, 2, 3}, us);
    nc.put_vara(v, {0, 0, 0}, {1, 2, 3}, vs);
    // The file is closed before the test opens it again for reading.
    nc.close();
}

// Both forms of the file must give the same answers, so the expectations are written once and run
// twice.
TEST(CfCopy, OfAWindDisplayProductReadsByItsStandardNames) {
    for (const bool standard_only : {false, true}) {
        SCOPED_TRACE(standard_only ? "standard names only" : "the product's names");
        TempDir dir;
        write_wind_copy(dir / "w_cf.nc", standard_only);
        const Opened cf(dir / "w_cf.nc");
        EXPECT_EQ(cf.info.kind, ProductKind::wind_display);
        EXPECT_TRUE(cf.info.copy);
        EXPECT_EQ(cf.info.valid_time, 1125232200);
        const PlanReader reader(cf.nc, cf.info);
        EXPECT_EQ(reader.grid().row_lat, (std::vector<double>{-15.0, -14.9}));
        EXPECT_EQ(reader.grid().lon_at(2, 1), 180.1);
        // 2000 m, whether from the height variable or from the name u_02000, is read as 2.0:
        // levels are in kilometres.
        EXPECT_EQ(reader.levels(), std::vector<double>{2.0});
        const Wind w = reader.wind(0);
        EXPECT_TRUE(w.knots);
        // The fill value is missing; a -0 of a copy is a value like any other.
        EXPECT_TRUE(std::isnan(w.u[0]) && std::isnan(w.v[0]));
        EXPECT_TRUE(std::isnan(w.u[4]) && std::isnan(w.v[4]));
        EXPECT_EQ(w.u[1], 0.0f);
        EXPECT_EQ(w.v[2], 5.0f);
        EXPECT_EQ(w.u[5], 10.0f);
        // -0 and 0 compare equal and NaN equals nothing, so this shows that the value is present,
        // not which sign its zero has.
        EXPECT_EQ(w.v[5], 0.0f);
    }
}

}  // namespace
}  // namespace radar::readback

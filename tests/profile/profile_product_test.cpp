// The profile product, written by whole legcast passes and read back with
// the netCDF-C API and ncdump: layout, the cut row of every field, the
// coordinates, the flight-level arrays, the wind-speed threshold, the time
// value, and replacement of an existing file.
#include "profile/profile_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/nc_read_back.h"
#include "support/profile_fixture.h"

namespace radar::testing {
namespace {

const std::filesystem::path kGolden = GOLDEN_DIR;

// Each test gets a fresh fixture and so its own working directory. Conversions within one test
// share that directory: they write the same leg.nc, and track files from the first pass are kept
// for later ones.
class ProfileProduct : public ::testing::Test {
protected:
    TempDir dir;

    // Uses EXPECT because a gtest ASSERT can't return from a function with a result, so a failed
    // run still goes on to open leg.nc. The captured error text is printed with the failure.
    NcReader converted(const ProfileAnalysis& a, const std::string& input = leg_name("inbound")) {
        const LegcastRun run = convert(dir, a, input, "leg.nc");
        EXPECT_EQ(run.status, 0) << run.err;
        return NcReader(dir / "leg.nc");
    }
};

TEST_F(ProfileProduct, LayoutMatchesGolden) {
    ProfileAnalysis a(3, 2, 2);
    const LegcastRun run = convert(dir, a, leg_name("inbound"), "leg.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    // The format kind is checked apart from the layout, as ncdump's -k prints only that one word.
    EXPECT_EQ(ncdump("-k", dir / "leg.nc"), "classic\n");
    expect_golden_layout(dir / "leg.nc", kGolden, "profile.cdl");
}

// Names, ids and dimensions independent of ncdump's rendering, the exact
// attribute lists of a coordinate, a flight-level variable and a field, and
// the 38 header attributes alone as global attributes.
TEST_F(ProfileProduct, VariablesAndAttributes) {
    NcReader nc = converted(ProfileAnalysis(3, 2, 2));
    // The comparison is ordered, so moving a variable fails here as well as adding or renaming
    // one. Several names hold a space and must be matched exactly.
    EXPECT_EQ(nc.var_names(), (std::vector<std::string>{"time", "height", "heading", "radius", "azimuth", "altitude",
                                                        "latitude", "longitude", "seconds", "u air", "v air", "w air",
                                                        "vgw air", "ws air", "Radial_wind", "Tangential_Wind",
                                                        "Vertical_wind", "Wind_Speed", "REFLECTIVITY"}));
    for (const auto& name : nc.var_names()) EXPECT_EQ(nc.var_type(name), NC_FLOAT) << name;
    for (const char* field : {"Radial_wind", "Tangential_Wind", "Vertical_wind", "Wind_Speed", "REFLECTIVITY"}) {
        // In netCDF the last dimension varies fastest, so with heading and time of length 1 a
        // value's flat position is (i - 1) * kmax + (k - 1).
        EXPECT_EQ(nc.var_dims(field), (std::vector<std::string>{"radius", "heading", "height", "time"})) << field;
    }
    // Flight-level arrays lie along radius, so their length follows the grid's imax and not the
    // 400 entries of a track group.
    EXPECT_EQ(nc.var_dims("vgw air"), std::vector<std::string>{"radius"});
    EXPECT_EQ(nc.dim_length("heading"), 1u);

    EXPECT_EQ(nc.attributes(nc.varid("time")),
              (std::vector<StoredAttribute>{text_att("UNITS", "seconds"), text_att("STANDARD_NAME", "time"),
                                            text_att("AXIS", "T")}));
    for (const char* coordinate : {"time", "height", "heading", "radius"}) {
        EXPECT_EQ(nc.natts(nc.varid(coordinate)), 3) << coordinate;
    }
    EXPECT_EQ(nc.attributes(nc.varid("seconds")),
              (std::vector<StoredAttribute>{text_att("UNITS", "seconds"),
                                            text_att("STANDARD_NAME", "seconds since midnight"), text_att("AXIS", "X"),
                                            float_att("missing_value", -999.9f), float_att("undef", -999.9f)}));
    // The one attribute here with two numbers; the empty braces are its unused text part.
    const StoredAttribute range{"valid_range", NC_FLOAT, {}, {-900.0, 900.0}};
    EXPECT_EQ(nc.attributes(nc.varid("REFLECTIVITY")),
              (std::vector<StoredAttribute>{text_att("UNITS", "dBZ"), range, float_att("valid_min", -900.0f),
                                            float_att("valid_max", 900.0f), float_att("missing_value", -999.9f),
                                            float_att("undef", -999.9f)}));

    const auto global = nc.attributes(NC_GLOBAL);
    // An ASSERT, since the fixed positions and front() and back() below would read out of bounds
    // on a shorter list.
    ASSERT_EQ(global.size(), 38u);
    EXPECT_EQ(global.front(), text_att("KEYWORD", "RUV "));
    // STIME2 precedes ETIME1 among the attributes, although the fixture's header keeps ETIME1 in
    // reals[20] and STIME2 in reals[21].
    EXPECT_EQ(global[34].name, "STIME2");
    EXPECT_EQ(global[35].name, "ETIME1");
    EXPECT_EQ(global.back().name, "EXTRA7");
}

// Field[i-1][0][k-1][0] holds the grid value at (i, INOUT, k) for both legs,
// on a grid with more rows than the cut needs.
TEST_F(ProfileProduct, FieldsHoldRowInoutOfTheGrid) {
    // The leg names are cut to seven characters to fill characters 20 to 26 of the input name,
    // which choose the row: 1 for inbound, 2 for outboun.
    for (const auto& [leg, row] : {std::pair{"inbound", 1}, std::pair{"outboun", 2}}) {
        SCOPED_TRACE(leg);
        ProfileAnalysis a(4, 3, 3);
        a.at(2, row, 3).w = kMissing;  // a missing point stays missing in every field
        NcReader nc = converted(a, leg_name(leg));
        const auto U = nc.floats("Radial_wind"), V = nc.floats("Tangential_Wind"), W = nc.floats("Vertical_wind");
        const auto WS = nc.floats("Wind_Speed"), DBZ = nc.floats("REFLECTIVITY");
        // Four radii by one heading, three heights and one time give 12 values; the largest p
        // below is 3 * 3 + 2 = 11.
        ASSERT_EQ(U.size(), 12u);
        for (int i = 1; i <= 4; ++i) {
            for (int k = 1; k <= 3; ++k) {
                SCOPED_TRACE(::testing::Message() << "i=" << i << " k=" << k);
                const auto p = static_cast<std::size_t>((i - 1) * 3 + (k - 1));
                EXPECT_EQ(U[p], a.u(i, row, k));
                EXPECT_EQ(V[p], a.v(i, row, k));
                // EXPECT_EQ takes -0.0 and +0.0 as equal, so the sign needs the signbit check
                // below. The fixture puts w = -0.0 at i = 1, k = 1 in both rows tested.
                EXPECT_EQ(W[p], a.w(i, row, k));
                EXPECT_EQ(DBZ[p], a.dbz(i, row, k));
                const float uu = a.u(i, row, k), vv = a.v(i, row, k);
                EXPECT_EQ(WS[p], a.present(i, row, k) ? std::sqrt(uu * uu + vv * vv) : -999.9f);
            }
        }
        // Point i = 2, k = 3 lands at 1 * 3 + 2 = 5. The literal checks the stored missing value
        // without relying on the fixture's own present().
        EXPECT_EQ(U[1 * 3 + 2], -999.9f);
        // legcast's reader stores w = -0.0 as +0.0.
        EXPECT_FALSE(std::signbit(W[0]));
    }
}

TEST_F(ProfileProduct, WindSpeedThresholdIsMinus998) {
    // These values are all above the missing value -999.9, so the reader keeps the points as
    // present; a missing speed can then come only from the threshold. A component of exactly -998
    // already counts as missing, in u or in v alone.
    const std::pair<float, float> cases[] = {
        {3.0f, 4.0f}, {-998.0f, 0.0f}, {0.0f, -998.0f}, {-997.0f, 0.0f}, {-997.5f, -997.5f}};
    const float expected[] = {5.0f, -999.9f, -999.9f, 997.0f, std::sqrt(-997.5f * -997.5f + -997.5f * -997.5f)};
    // With a single level the flat position is i - 1, so ws[n] belongs to cases[n]. The cases go
    // into row 1, which the default inbound leg cuts.
    ProfileAnalysis a(5, 2, 1);
    for (int i = 1; i <= 5; ++i) {
        a.at(i, 1, 1).u = cases[i - 1].first;
        a.at(i, 1, 1).v = cases[i - 1].second;
    }
    const auto ws = converted(a).floats("Wind_Speed");
    for (std::size_t n = 0; n < 5; ++n) EXPECT_EQ(ws[n], expected[n]) << "case " << n;

    EXPECT_EQ(profile_wind_speed(-998.0f, 3.0f), -999.9f);
    EXPECT_EQ(profile_wind_speed(-997.9f, 0.0f), 997.9f);
}

// radius without the half-cell shift and with X0 added; height from Z0;
// heading is header real 6 for either leg.
TEST_F(ProfileProduct, Coordinates) {
    // The replacement values are exact in binary, so the literals can be compared for equality:
    // radius is 10 + (i - 1) * 2 and height 0.5 + (k - 1) * 0.5.
    ProfileAnalysis a(3, 2, 3);
    a.header.reals[4] = 2.0f;     // dx
    a.header.reals[7] = 10.0f;    // X0
    a.header.reals[6] = 0.5f;     // dz
    a.header.reals[9] = 0.5f;     // Z0
    a.header.reals[5] = 247.25f;  // dy
    for (const char* leg : {"inbound", "outboun"}) {
        SCOPED_TRACE(leg);
        NcReader nc = converted(a, leg_name(leg));
        EXPECT_EQ(nc.floats("radius"), (std::vector<float>{10.0f, 12.0f, 14.0f}));
        EXPECT_EQ(nc.floats("height"), (std::vector<float>{0.5f, 1.0f, 1.5f}));
        EXPECT_EQ(nc.floats("heading"), std::vector<float>{247.25f});
    }
    // Uneven spacings, in 4-byte arithmetic.
    ProfileAnalysis b(4, 2, 3);
    // The fixture's own spacings, such as 1.7 and 0.3, have no exact float value. The expected
    // values therefore repeat the product and sum in float; working in double could round
    // differently.
    NcReader nc = converted(b);
    const Header& h = b.header;
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(nc.floats("radius")[static_cast<std::size_t>(i - 1)], static_cast<float>(i - 1) * h.dx() + h.x0());
    }
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(nc.floats("height")[static_cast<std::size_t>(k - 1)], static_cast<float>(k - 1) * h.dz() + h.z0());
    }
}

TEST_F(ProfileProduct, TimeValue) {
    struct Case {
        float stime, etime, etime1, tt;
    };
    // The bounds add up to an odd number, which makes the truncation visible: (3600 + 3701) / 2 =
    // 3650.5 is stored as 3650, while an ETIME1 of 3650.5 inside the bounds keeps its fraction.
    const Case cases[] = {
        {3600.0f, 3701.0f, 3650.5f, 3650.5f},                                        // inside
        {3600.0f, 3701.0f, 3600.0f, 3600.0f},                                        // on a bound
        {3600.0f, 3701.0f, 3701.0f, 3701.0f}, {3600.0f, 3701.0f, 9999.0f, 3650.0f},  // outside: the mid-time, truncated
        {3600.0f, 3701.0f, 0.0f, 3650.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.etime1);
        ProfileAnalysis a(3, 2, 2);
        a.header.reals[0] = c.stime;
        a.header.reals[1] = c.etime;
        a.header.reals[20] = c.etime1;
        EXPECT_EQ(converted(a).floats("time"), std::vector<float>{c.tt});
    }
}

// The flight-level variables hold the first IMAX entries of their arrays:
// the bearings and the derived wind speed, the rest as read.
TEST_F(ProfileProduct, FlightLevelVariablesHoldTheFirstImaxEntries) {
    // u = 3t and v = 4t give a wind speed of exactly 5t. The missing azimuth and the missing u sit
    // at different t, so each derived array is seen to handle its own gap.
    const TrackValue raw = [](int group, int t) {
        const float ft = static_cast<float>(t);
        switch (group) {
            case 0: return t == 3 ? -999.9f : ft - 100.0f;  // azimuth
            case 5: return t == 5 ? -999.9f : 3.0f * ft;    // u air
            case 6: return 4.0f * ft;                       // v air
            default: return 100.0f * static_cast<float>(group) + 0.5f * ft;
        }
    };
    // Must come before the conversion, which writes a default aziradin only if none exists.
    dir.write("aziradin", track_text(raw, 8));
    // 250 is below the 400 entries in the file, so the cut to imax shows, and above 190, so the
    // bearing's wrap-around is reached.
    ProfileAnalysis a(250, 2, 1);
    NcReader nc = converted(a);
    const char* names[] = {"azimuth", "altitude", "latitude", "longitude", "seconds",
                           "u air",   "v air",    "w air",    "vgw air"};
    // The names stand in group order. Group 0 is left out because azimuth is stored as a bearing
    // and is checked separately below.
    for (int g = 1; g < kTrackGroups; ++g) {
        const auto values = nc.floats(names[g]);
        ASSERT_EQ(values.size(), 250u) << names[g];
        for (int t = 1; t <= 250; ++t) EXPECT_EQ(values[static_cast<std::size_t>(t - 1)], raw(g, t)) << names[g] << t;
    }
    const auto azimuth = nc.floats("azimuth"), ws = nc.floats("ws air");
    for (int t = 1; t <= 250; ++t) {
        const auto n = static_cast<std::size_t>(t - 1);
        // The bearing is 190 - t here: 0 at t = 190 stays as it is, and -1 at t = 191 becomes 359.
        float bearing = 90.0f - raw(0, t);
        if (bearing < 0.0f) bearing = bearing + 360.0f;
        EXPECT_EQ(azimuth[n], t == 3 ? -999.9f : bearing) << t;
        EXPECT_EQ(ws[n], t == 5 ? -999.9f : 5.0f * static_cast<float>(t)) << t;
    }
}

TEST_F(ProfileProduct, ExistingFileIsReplaced) {
    // Not being netCDF, the old content can't be opened and updated, so the pass has to create the
    // file anew.
    dir.write("leg.nc", "an older file that is not netCDF");
    NcReader nc = converted(ProfileAnalysis(3, 2, 2));
    EXPECT_EQ(nc.format(), NC_FORMAT_CLASSIC);
    EXPECT_EQ(nc.dim_length("radius"), 3u);
    // The whole listing is compared, so a temporary file left behind by the replacement would fail
    // the test.
    EXPECT_EQ(dir.listing(), leg_name("inbound") +
                                 "\naziradin\naziradout\nfort.81\ninfiles_profile\nleg.nc\n"
                                 "outfiles_profile\n");
}

}  // namespace
}  // namespace radar::testing

// The storm centre of products that do not record it: the circulation
// centre of a vortex placed by construction, north and south of the equator,
// moving and with gaps, and of the wind display product volcast wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quicklook/centre.h"
#include "generated_storm.h"

namespace radar::quicklook {
namespace {

// A regular latitude-longitude grid of n x n cells about `middle` (0.02°
// latitude, the longitude step square in km there), with a vortex about
// `centre` drifting east at `drift` m/s and every seventh point missing.
struct VortexField {
    GeoGrid grid;
    Field u, v;
};

VortexField vortex(LatLon middle, LatLon centre, double drift, bool gaps) {
    VortexField f;
    const int n = 120;
    const double dlat = 0.02, dlon = dlat / std::cos(middle.lat * 3.14159265358979323846 / 180.0);
    f.grid.ni = f.grid.nj = n;
    for (int j = 0; j < n; ++j) f.grid.row_lat.push_back(middle.lat + (j - n / 2) * dlat);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) f.grid.lon.push_back(middle.lon + (i - n / 2) * dlon);
    }
    const double turn = centre.lat >= 0 ? 1.0 : -1.0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double x = 0, y = 0;
            km_from(centre, {f.grid.row_lat[static_cast<std::size_t>(j)], f.grid.lon_at(i, j)}, x, y);
            const double r = std::hypot(x, y);
            const double vt = turn * testing::storm_tangential(r);
            const bool missing = gaps && (i * 31 + j * 17) % 7 == 0;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            f.u.push_back(missing ? nan : static_cast<float>(r > 0 ? -vt * y / r + drift : drift));
            f.v.push_back(missing ? nan : static_cast<float>(r > 0 ? vt * x / r : 0.0));
        }
    }
    return f;
}

double km_between(LatLon a, LatLon b) {
    double x = 0, y = 0;
    km_from(a, b, x, y);
    return std::hypot(x, y);
}

TEST(CirculationCentre, FindsTheVortexNorthAndSouthMovingAndWithGaps) {
    struct Case {
        LatLon middle, centre;
        double drift;
        bool gaps;
    };
    const Case cases[] = {
        {{26.5, -88.25}, {26.5, -88.25}, 0.0, false},
        {{26.5, -88.25}, {26.63, -88.41}, 5.0, true},   // off the grid's middle, moving, gaps
        {{-15.0, 145.0}, {-15.21, 145.12}, 4.0, true},  // clockwise south of the equator
        {{12.0, 179.9}, {12.1, 180.05}, 0.0, false},    // across the date line
    };
    for (const Case& c : cases) {
        const VortexField f = vortex(c.middle, c.centre, c.drift, c.gaps);
        const auto found = circulation_centre(f.grid, f.u, f.v);
        ASSERT_TRUE(found.has_value()) << c.centre.lat << " " << c.centre.lon;
        EXPECT_LT(km_between(c.centre, *found), 1.0) << c.centre.lat << " " << c.centre.lon << ": found "
                                                     << found->lat << " " << found->lon;
    }
}

TEST(CirculationCentre, FindsNothingInAFlowThatDoesNotTurnAndTheCentreOfOneTurningEitherWay) {
    VortexField f = vortex({26.5, -88.25}, {26.5, -88.25}, 0.0, false);
    for (auto& x : f.u) x = 10.0f;
    for (auto& x : f.v) x = -3.0f;
    EXPECT_FALSE(circulation_centre(f.grid, f.u, f.v).has_value());
    // A vortex turning clockwise north of the equator still has its centre.
    const LatLon centre{26.4, -88.1};
    VortexField a = vortex({26.5, -88.25}, centre, 3.0, true);
    for (auto& x : a.u) x = -x;
    for (auto& x : a.v) x = -x;
    const auto found = circulation_centre(a.grid, a.u, a.v);
    ASSERT_TRUE(found.has_value());
    EXPECT_LT(km_between(centre, *found), 1.0);
}

TEST(CirculationCentre, OfTheWindDisplayProductLiesAtTheAnalysisOrigin) {
    testing::TempDir dir;
    testing::StormPlace place;
    place.x0 = 60.0f;  // the storm 20 km west and 10 km north of the grid's middle
    place.y0 = 90.0f;
    testing::convert_storm(dir, place);
    const NcFile nc = NcFile::open_for_reading(dir / testing::kStormWind, testing::kStormWind);
    GeoGrid grid;
    Field u, v;
    ASSERT_TRUE(read_display_wind(nc, 2.0, grid, u, v));
    const auto found = circulation_centre(grid, u, v);
    ASSERT_TRUE(found.has_value());
    EXPECT_LT(km_between({place.lat, place.lon}, *found), 1.0) << found->lat << " " << found->lon;
}

// The generator's storm is stronger on one side and moves: the circle
// through which most of the wind turns lies off the centre, towards the
// strong side, while the eyewall's ring of strongest wind stays about it.
TEST(CirculationCentre, OfAnAsymmetricMovingGeneratedStormLiesAtItsCentre) {
    struct Case {
        LatLon origin;
        float max_azimuth, motion_u, motion_v;
    };
    const Case cases[] = {
        {testing::kNorth, 45.0f, -3.5f, 3.5f},   // the generator's defaults
        {testing::kNorth, 135.0f, 0.0f, 9.0f},
        {testing::kSouth, 225.0f, -3.5f, 3.5f},
        {testing::kSouth, 315.0f, 6.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.origin.lat) + ", strongest at " + std::to_string(c.max_azimuth));
        testing::TempDir dir;
        StormSettings s = testing::generated_settings(c.max_azimuth);
        s.motion_u = c.motion_u;
        s.motion_v = c.motion_v;
        const testing::GeneratedStorm g(s, static_cast<float>(c.origin.lat), static_cast<float>(c.origin.lon));
        testing::convert_generated(dir, g);
        const NcFile nc = NcFile::open_for_reading(dir / testing::kStormWind, testing::kStormWind);
        GeoGrid grid;
        Field u, v;
        ASSERT_TRUE(read_display_wind(nc, 2.0, grid, u, v));
        const auto found = circulation_centre(grid, u, v);
        ASSERT_TRUE(found.has_value());
        EXPECT_LT(km_between(g.origin(), *found), 1.0) << found->lat << " " << found->lon;
    }
}

}  // namespace
}  // namespace radar::quicklook

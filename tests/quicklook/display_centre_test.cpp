// The storm centre of the display products, which do not record it: the
// circulation centre of the wind display product volcast wrote, of a storm
// placed by construction and of an asymmetric moving generated storm.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "centre/centre.h"
#include "support/generated_storm.h"

namespace radar::quicklook {
namespace {

using centre::circulation_centre;

double km_between(LatLon a, LatLon b) {
    double x = 0, y = 0;
    km_from(a, b, x, y);
    return std::hypot(x, y);
}

// The circulation centre of the wind display product converted in `dir`,
// found at 2 km as quicklook finds it.
std::optional<LatLon> display_centre(const testing::TempDir& dir) {
    const NcFile nc = NcFile::open_for_reading(dir / testing::kStormWind, testing::kStormWind);
    GeoGrid grid;
    Field u, v;
    if (!read_display_wind(nc, 2.0, grid, u, v)) return std::nullopt;
    return circulation_centre(grid, u, v);
}

TEST(CirculationCentre, OfTheWindDisplayProductLiesAtTheAnalysisOrigin) {
    testing::TempDir dir;
    testing::StormPlace place;
    place.x0 = 60.0f;  // the storm 20 km west and 10 km north of the grid's middle
    place.y0 = 90.0f;
    testing::convert_storm(dir, place);
    const auto found = display_centre(dir);
    ASSERT_TRUE(found.has_value());
    EXPECT_LT(km_between({static_cast<double>(place.lat), static_cast<double>(place.lon)}, *found), 1.0) << found->lat << " " << found->lon;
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
        const auto found = display_centre(dir);
        ASSERT_TRUE(found.has_value());
        EXPECT_LT(km_between(g.origin(), *found), 1.0) << found->lat << " " << found->lon;
    }
}

}  // namespace
}  // namespace radar::quicklook

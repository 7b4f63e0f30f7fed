// The circulation centre of a vortex placed by construction, north and
// south of the equator, moving and with gaps, turning either way, and only
// within the area it is looked for in.
#include "centre/centre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace radar::centre {
namespace {

using readback::km_from;

// The test vortex's tangential speed: 50 r/30 m/s inside 30 km, 50 (30/r)^0.6 beyond.
double tangential(double r) { return r < 30.0 ? 50.0 * r / 30.0 : 50.0 * std::pow(30.0 / r, 0.6); }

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
            const double vt = turn * tangential(r);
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

TEST(CirculationCentre, OnlyWithinTheAreaAskedFor) {
    const LatLon middle{26.5, -88.25};
    const LatLon centre = readback::offset_km(middle, 24.0, -32.0);  // 40 km from the grid's middle
    const VortexField f = vortex(middle, centre, 3.0, true);
    struct Case {
        double radius_km;
        bool found;
    };
    for (const Case c : {Case{20.0, false}, Case{36.0, false}, Case{44.0, true}, Case{80.0, true}}) {
        const auto found = circulation_centre(f.grid, f.u, f.v, SearchArea{middle, c.radius_km});
        ASSERT_EQ(found.has_value(), c.found) << c.radius_km;
        if (found) {
            EXPECT_LT(km_between(centre, *found), 1.0) << c.radius_km;
        }
    }
}

}  // namespace
}  // namespace radar::centre

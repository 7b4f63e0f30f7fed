// The reduction on fields whose answers are known by hand: solid-body
// rotation, a uniform flow, fields made of the fit's own terms, a hole that
// leaves 271 of a ring's 360 points, and centres that differ by level.
#include "vortex/structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/storm_volume.h"

namespace radar::vortex {
namespace {

using testing::field_volume;
using testing::origin_centres;

const std::vector<double> kFive = {-2, -1, 0, 1, 2};
constexpr double kDeg = M_PI / 180.0;

float zero(double, double) { return 0.0f; }
float twenty(double, double) { return 20.0f; }

std::vector<double> axis(int n, double step) {
    std::vector<double> c;
    for (int i = 0; i < n; ++i) c.push_back((i - 0.5 * (n - 1)) * step);
    return c;
}

Settings every_km() {
    Settings s;
    s.dr_km = 1.0;
    return s;
}

// Rotation at 2 per second about the origin (m/s at each km): bilinear
// interpolation is exact, so every point of ring r has Vt = 2 r, Vr = 0.
// W = x there, missing at the grid point (1, 1): the bearings 1..89 of
// rings 1 and 2 need it, leaving 271 points; the mean of x over them is
// -r S / 271 with S = sum of sin(a) for a = 1..89 = sin 44.5 sin 45 / sin 0.5.
Volume solid_body_with_hole() {
    Volume v = field_volume(
        kFive, kFive, [](double, double y) { return static_cast<float>(-2.0 * y); },
        [](double x, double) { return static_cast<float>(2.0 * x); },
        [](double x, double y) { return x == 1 && y == 1 ? -999.9f : static_cast<float>(x); }, twenty);
    return v;
}

TEST(Reduce, HandComputedRingMeansOnFiveByFive) {
    const Structure s = reduce(solid_body_with_hole(), std::vector<Centre>(1), Settings{});
    ASSERT_EQ(s.rings(), 3u);  // dr = the grid spacing, 1 km
    EXPECT_EQ(s.radius, (std::vector<double>{0, 1, 2}));
    const double sum89 = std::sin(44.5 * kDeg) * std::sin(45 * kDeg) / std::sin(0.5 * kDeg);
    for (std::size_t n = 0; n < 3; ++n) {
        const double r = static_cast<double>(n);
        EXPECT_NEAR(s.tangential[n], 2.0 * r, 1e-5) << n;
        EXPECT_NEAR(s.radial[n], 0.0, 1e-5) << n;
        EXPECT_EQ(s.coverage[n], 1.0f);
        EXPECT_EQ(s.reflectivity[n], 20.0f);
        EXPECT_FLOAT_EQ(s.vertical_coverage[n], n == 0 ? 1.0f : 271.0f / 360.0f);
        EXPECT_NEAR(s.vertical[n], n == 0 ? 0.0 : -r * sum89 / 271.0, 1e-6) << n;
    }
    // Vmax at the outermost ring; the even reflectivity has no asymmetry.
    EXPECT_FLOAT_EQ(s.vmax[0], 4.0f);
    EXPECT_EQ(s.rmw[0], 2.0f);
    EXPECT_NEAR(s.dbz_wn1_amplitude[1], 0.0f, 1e-6);
    EXPECT_NEAR(s.dbz_wn2_amplitude[2], 0.0f, 1e-6);
}

TEST(Reduce, CoverageShareDecidesEachFieldsMean) {
    struct Case {
        double coverage;
        bool w_mean;  // rings 1 and 2 of W keep their 271 points
    };
    for (const Case c : {Case{0.75, true}, Case{271.0 / 360.0, true}, Case{0.76, false}, Case{1.0, false},
                         Case{0.1, true}}) {
        Settings set;
        set.coverage = c.coverage;
        const Structure s = reduce(solid_body_with_hole(), std::vector<Centre>(1), set);
        for (std::size_t n = 1; n < 3; ++n) {
            EXPECT_EQ(!std::isnan(s.vertical[n]), c.w_mean) << "coverage " << c.coverage << " ring " << n;
            EXPECT_FLOAT_EQ(s.vertical_coverage[n], 271.0f / 360.0f);  // written either way
            EXPECT_FALSE(std::isnan(s.tangential[n]));                 // the wind is all there
        }
    }
}

// dbz = 30 + 0.5 (x sin 60 + y cos 60) + 0.1 x y, all terms bilinear: on
// ring r it is 30 + 0.5 r cos(φ - 60) + 0.05 r² cos 2(φ - 45).
float fitted_terms(double x, double y) {
    return static_cast<float>(30.0 + 0.5 * (x * std::sin(60 * kDeg) + y * std::cos(60 * kDeg)) + 0.1 * x * y);
}

TEST(Reduce, WavenumbersOfAFieldMadeOfThem) {
    const std::vector<double> c = axis(21, 1.0);
    for (const bool hole : {false, true}) {
        // A quarter of the grid missing leaves rings of 270 points or more
        // near the centre, to which the least-squares fit is still exact.
        Volume v = field_volume(c, c, zero, zero, zero, [&](double x, double y) {
            return hole && x > 0 && y > 0 && x < 2.5 && y < 2.5 ? std::numeric_limits<float>::quiet_NaN()
                                                                : fitted_terms(x, y);
        });
        const Structure s = reduce(v, origin_centres(v), every_km());
        for (std::size_t n = 1; n < s.rings(); ++n) {
            const double r = s.radius[n];
            if (std::isnan(s.dbz_wn1_amplitude[n])) {
                EXPECT_TRUE(hole) << "ring " << n;
                continue;
            }
            EXPECT_NEAR(s.dbz_wn1_amplitude[n], 0.5 * r, 1e-4) << "ring " << n << " hole " << hole;
            EXPECT_NEAR(s.dbz_wn1_phase[n], 60.0, 1e-3) << "ring " << n;
            EXPECT_NEAR(s.dbz_wn2_amplitude[n], 0.05 * r * r, 1e-4) << "ring " << n;
            EXPECT_NEAR(s.dbz_wn2_phase[n], 45.0, 1e-3) << "ring " << n;
            if (!hole) {
                EXPECT_NEAR(s.reflectivity[n], 30.0, 1e-4);
            }
        }
        if (hole) {
            EXPECT_FALSE(std::isnan(s.dbz_wn1_amplitude[2]));  // 2 km: part of the ring is gone
            EXPECT_LT(s.reflectivity_coverage[2], 1.0f);
        }
    }
}

TEST(Reduce, UniformFlowHasNoMeanAndItsSpeedAsWavenumberOne) {
    const std::vector<double> c = axis(21, 1.0);
    // 6 m/s east, 8 m/s south: 10 m/s towards bearing 143.13.  The
    // counter-clockwise tangential wind is strongest where the tangent points
    // downwind, 90 degrees clockwise of the flow: at 233.13.
    const double towards = std::atan2(6.0, -8.0) / kDeg;
    Volume v = field_volume(c, c, [](double, double) { return 6.0f; }, [](double, double) { return -8.0f; }, zero,
                            twenty);
    struct Case {
        int sense;
        bool storm_relative;
        double amplitude, phase;
    };
    for (const Case k : {Case{1, false, 10.0, towards + 90.0}, Case{-1, false, 10.0, towards + 90.0 - 180.0},
                         Case{1, true, 0.0, 0.0}}) {
        Settings set = every_km();
        set.sense = k.sense;
        set.storm_relative = k.storm_relative;
        set.motion_u = 6.0;
        set.motion_v = -8.0;
        const Structure s = reduce(v, origin_centres(v), set);
        for (std::size_t n = 0; n < s.rings(); ++n) {
            EXPECT_NEAR(s.tangential[n], 0.0, 1e-5) << n;
            EXPECT_NEAR(s.radial[n], 0.0, 1e-5) << n;
            EXPECT_NEAR(s.vt_wn1_amplitude[n], k.amplitude, 1e-5) << "ring " << n << " sense " << k.sense;
            EXPECT_NEAR(s.vt_wn2_amplitude[n], 0.0, 1e-5) << n;
            if (k.amplitude > 0) {
                EXPECT_NEAR(s.vt_wn1_phase[n], k.phase, 1e-3) << n;
            }
        }
    }
}

TEST(Reduce, IntensityTakesTheSmallerRadiusAtATie) {
    // No wind at all: every ring's mean is 0, so the RMW is the centre.
    Volume calm = field_volume(kFive, kFive, zero, zero, zero, twenty);
    const Structure s = reduce(calm, origin_centres(calm), Settings{});
    EXPECT_EQ(s.vmax[0], 0.0f);
    EXPECT_EQ(s.rmw[0], 0.0f);
    // Solid-body rotation counter-clockwise is anticyclonic in the south:
    // there the largest cyclonic mean is the centre's 0.
    Settings south;
    south.sense = -1;
    const Structure r = reduce(solid_body_with_hole(), std::vector<Centre>(1), south);
    EXPECT_NEAR(r.vmax[0], 0.0f, 1e-6);
    EXPECT_EQ(r.rmw[0], 0.0f);
    EXPECT_NEAR(r.tangential[2], 4.0f, 1e-5);  // the means stay counter-clockwise positive
}

// Two levels at 2 and 8 km, each rotating about its own centre.
Volume two_levels(double cx2, double cy2) {
    Volume v;
    v.x = kFive;
    v.y = kFive;
    v.z = {2.0, 8.0};
    const double cx[2] = {0.0, cx2}, cy[2] = {0.0, cy2};
    for (double x : kFive) {
        for (double y : kFive) {
            for (int k = 0; k < 2; ++k) {
                v.u.push_back(static_cast<float>(-(y - cy[k])));
                v.v.push_back(static_cast<float>(x - cx[k]));
                v.w.push_back(0.0f);
                v.dbz.push_back(10.0f);
            }
        }
    }
    return v;
}

TEST(Reduce, EachLevelAboutItsOwnCentreAndTheTiltBetweenThem) {
    const Volume v = two_levels(0.6, -0.8);
    std::vector<Centre> centres = {{0.0, 0.0, CentreSource::found}, {0.6, -0.8, CentreSource::found}};
    const Structure s = reduce(v, centres, Settings{});
    // Three rings about the origin; the upper centre lies 1.2 km from the
    // south side, so its ring of 2 km is outside the grid: missing there.
    ASSERT_EQ(s.rings(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t n = 0; n < (k == 0 ? 3u : 2u); ++n) {
            EXPECT_NEAR(s.tangential[s.at(k, n)], s.radius[n], 1e-5) << "level " << k << " ring " << n;
            EXPECT_NEAR(s.radial[s.at(k, n)], 0.0, 1e-5);
        }
    }
    for (const auto* f : {&s.tangential, &s.coverage, &s.reflectivity_coverage, &s.vt_wn1_amplitude}) {
        EXPECT_TRUE(std::isnan((*f)[s.at(1, 2)]));
    }
    EXPECT_EQ(s.rmw[0], 2.0f);
    EXPECT_EQ(s.rmw[1], 1.0f);
    ASSERT_TRUE(s.tilt_km && s.tilt_bearing);
    EXPECT_NEAR(*s.tilt_km, 1.0, 1e-12);
    EXPECT_NEAR(*s.tilt_bearing, std::atan2(0.6, -0.8) / kDeg, 1e-9);

    // No tilt unless both centres were found.
    for (const CentreSource lost : {CentreSource::not_found, CentreSource::origin}) {
        centres[1].source = lost;
        const Structure t = reduce(v, centres, Settings{});
        EXPECT_FALSE(t.tilt_km);
        EXPECT_FALSE(t.tilt_bearing);
    }
    // The same centre found at both heights: no distance, no bearing.
    const Volume upright = two_levels(0.0, 0.0);
    const Structure u = reduce(upright, {{0, 0, CentreSource::found}, {0, 0, CentreSource::found}}, Settings{});
    EXPECT_EQ(u.tilt_km, 0.0);
    EXPECT_FALSE(u.tilt_bearing);
}

TEST(Reduce, NearestLevelWithinHalfASpacing) {
    const std::vector<double> z = {0.5, 1.0, 1.5, 2.0, 2.5};
    struct Case {
        double height;
        std::optional<std::size_t> level;
    };
    for (const Case c : {Case{2.0, 3}, Case{1.75, 2}, Case{1.76, 3}, Case{0.25, 0}, Case{0.24, std::nullopt},
                         Case{2.75, 4}, Case{3.0, std::nullopt}, Case{std::nan(""), std::nullopt}}) {
        EXPECT_EQ(nearest_level(z, c.height), c.level) << c.height;
    }
    EXPECT_EQ(nearest_level({4.0}, 2.0), 0u);  // a single level serves any height
}

TEST(Reduce, SummaryAtTheNearestLevel) {
    Volume v = two_levels(0.0, 0.0);
    for (std::size_t n = 0; n < v.dbz.size(); n += 2) v.dbz[n] = 30.0f;  // the lower level brighter
    const Structure s = reduce(v, origin_centres(v), Settings{});
    const Summary at2 = summarise(s, 2.0);
    ASSERT_EQ(at2.level, 0u);
    EXPECT_FLOAT_EQ(static_cast<float>(*at2.vmax), 2.0f);
    EXPECT_EQ(at2.rmw, 2.0);
    EXPECT_EQ(at2.max_reflectivity, 30.0);
    EXPECT_EQ(at2.max_reflectivity_radius, 0.0);  // equal at every ring: the smallest radius
    EXPECT_EQ(at2.rmw_slope, 0.0);
    EXPECT_EQ(at2.coverage_at_rmw, 1.0);
    EXPECT_NEAR(*at2.vt_wn1_amplitude, 0.0, 1e-5);
    EXPECT_FALSE(at2.tilt_km);  // centres at the origin, not found
    EXPECT_EQ(summarise(s, 8.0).max_reflectivity, 10.0);
    const Summary far = summarise(s, 20.0);
    EXPECT_FALSE(far.level);
    EXPECT_FALSE(far.vmax);
    EXPECT_EQ(far.rmw_slope, 0.0);  // between the tilt heights, whatever --height says
}

TEST(Reduce, RefusesWhatTheMethodCannotWorkWith) {
    const Volume good = solid_body_with_hole();
    auto refused = [&](Volume v, std::vector<Centre> centres, Settings set, const std::string& what) {
        try {
            reduce(v, centres, set);
            ADD_FAILURE() << "accepted: " << what;
        } catch (const VortexError& e) {
            EXPECT_NE(std::string(e.what()), "") << what;
        }
    };
    Volume narrow = good;
    narrow.x = {0.0};
    refused(narrow, {Centre{}}, Settings{}, "one column");
    Volume backwards = good;
    backwards.x = {2, 1, 0, -1, -2};
    refused(backwards, {Centre{}}, Settings{}, "x decreasing");
    Volume short_field = good;
    short_field.dbz.pop_back();
    refused(short_field, {Centre{}}, Settings{}, "a field short of a point");
    refused(good, {}, Settings{}, "no centre");
    refused(good, {Centre{3.0, 0.0, CentreSource::found}}, Settings{}, "centre outside");
    for (const double coverage : {0.0, -0.5, 1.01, std::nan("")}) {
        Settings set;
        set.coverage = coverage;
        refused(good, {Centre{}}, set, "coverage " + std::to_string(coverage));
    }
    Settings tiny;
    tiny.dr_km = 1e-6;
    refused(good, {Centre{}}, tiny, "rings far below the grid spacing");
    Settings moving;
    moving.storm_relative = true;
    moving.motion_u = std::nan("");
    refused(good, {Centre{}}, moving, "motion not a number");
}

}  // namespace
}  // namespace radar::vortex

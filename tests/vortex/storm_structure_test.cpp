// The synthetic storm's formulas (stormgen/storm.h) fix its structure: with
// nothing missing and no motion the azimuthal-mean tangential wind is
// vmax shape(r / R(z)) decay(z) / (1 + aw), peaking at R(z) = rmw + slope z; its wavenumber-one
// maximum lies at the chosen azimuth with the amplitude vmax decay aw /
// (1 + aw), the radial wind is the tangential times the inflow factor, and
// a southern storm is the northern one mirrored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/storm_volume.h"
#include "stormgen/storm.h"
#include "vortex/structure.h"

namespace radar::vortex {
namespace {

using testing::clear_storm;
using testing::origin_centres;
using testing::storm_volume;

double decay(double z) { return std::exp(-(z / 12.0) * (z / 12.0)); }

double angle_between(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

struct StormCase {
    int n;
    float dx, rmw, slope, max_azimuth;
};

TEST(StormStructure, RmwVmaxAndAsymmetryAtSeveralHeightsAndSizes) {
    const std::vector<double> heights = {0.5, 2.0, 5.0, 8.0};
    for (const StormCase c : {StormCase{96, 2.0f, 30.0f, 0.8f, 45.0f}, StormCase{121, 1.0f, 20.0f, 0.5f, 135.0f},
                              StormCase{81, 1.5f, 25.0f, 1.0f, 290.0f}, StormCase{64, 2.5f, 40.0f, 0.0f, 225.0f}}) {
        StormSettings s = clear_storm(c.n, c.dx);
        s.rmw_km = c.rmw;
        s.eyewall_slope = c.slope;
        s.max_azimuth_deg = c.max_azimuth;
        const Structure st = reduce(storm_volume(s, 26.5, heights), std::vector<Centre>(heights.size()), Settings{});
        const double aw = static_cast<double>(s.wind_asymmetry), vmax = static_cast<double>(s.vmax);
        for (std::size_t k = 0; k < heights.size(); ++k) {
            const double z = heights[k];
            const std::string where = "grid " + std::to_string(c.n) + " x " + std::to_string(c.dx) + " km, " +
                                      std::to_string(z) + " km";
            const double rmw = static_cast<double>(c.rmw) + static_cast<double>(c.slope) * z;
            ASSERT_FALSE(std::isnan(st.rmw[k])) << where;
            EXPECT_LE(std::fabs(static_cast<double>(st.rmw[k]) - rmw), c.dx) << where;
            // The mean profile vmax shape(r / R) decay / (1 + aw) at its
            // largest on the rings (R need not be one of them).
            double peak = 0.0;
            for (double r : st.radius) {
                const double q = r / rmw;
                peak = std::max(peak, vmax * (q < 1.0 ? q : std::pow(q, -0.6)) * decay(z) / (1.0 + aw));
            }
            EXPECT_NEAR(st.vmax[k], peak, 0.02 * peak) << where;

            const std::size_t at = st.at(k, *st.rmw_ring[k]);
            EXPECT_LE(angle_between(static_cast<double>(st.vt_wn1_phase[at]), static_cast<double>(c.max_azimuth)), 10.0) << where;
            const double asymmetry = vmax * decay(z) * aw / (1.0 + aw);
            EXPECT_NEAR(st.vt_wn1_amplitude[at], asymmetry, 0.05 * asymmetry) << where;
            EXPECT_NEAR(st.coverage[at], 1.0f, 0.0f) << where;

            // Inflow below, outflow aloft: Vr = Vt (-0.18 e^(-z/1.5) + 0.04 e^(-((z-12)/2.5)^2)).
            const double factor = -0.18 * std::exp(-z / 1.5) + 0.04 * std::exp(-((z - 12) / 2.5) * ((z - 12) / 2.5));
            EXPECT_NEAR(st.radial[at], static_cast<double>(st.tangential[at]) * factor, 0.02 * static_cast<double>(st.vmax[k]))
                << where;
            // Sinking in the eye: -0.5 m/s at the centre.
            EXPECT_NEAR(st.vertical[st.at(k, 0)], -0.5, 0.02) << where;
        }
    }
}

TEST(StormStructure, EyewallReflectivityPeaksNearTheRmw) {
    StormSettings s = clear_storm(96, 2.0f);
    s.bands = 0;
    const std::vector<double> heights = {1.0, 2.0};
    const Structure st = reduce(storm_volume(s, 26.5, heights), origin_centres(storm_volume(s, 26.5, heights)),
                                Settings{});
    for (std::size_t k = 0; k < heights.size(); ++k) {
        const Summary sum = summarise(st, heights[k]);
        ASSERT_TRUE(sum.max_reflectivity_radius);
        EXPECT_LE(std::fabs(*sum.max_reflectivity_radius - (30.0 + 0.8 * heights[k])), 2.0 * 2.0) << heights[k];
        // The eyewall's wavenumber one: 22 ar at the ring's peak, at the strongest azimuth.
        const std::size_t at = st.at(k, static_cast<std::size_t>(*sum.max_reflectivity_radius / 2.0));
        EXPECT_LE(angle_between(static_cast<double>(st.dbz_wn1_phase[at]), 45.0), 10.0);
        EXPECT_NEAR(st.dbz_wn1_amplitude[at], 22.0 * 0.45, 0.1 * 22.0 * 0.45);
    }
}

TEST(StormStructure, SouthernStormIsTheNorthernMirrored) {
    // Mirrored north to south: the strongest azimuth φ goes to 180 - φ, the
    // band's phase likewise; one band, so that the band amplitudes mirror.
    StormSettings north = clear_storm(72, 2.0f);
    north.bands = 1;
    north.max_azimuth_deg = 60.0f;
    north.band_phase_deg = 200.0f;
    StormSettings south = north;
    south.max_azimuth_deg = 120.0f;
    south.band_phase_deg = -20.0f;
    const std::vector<double> heights = {1.0, 3.0, 6.0};
    const Volume vn = storm_volume(north, 26.5, heights), vs = storm_volume(south, -15.0, heights);
    Settings set_s;
    set_s.sense = -1;
    const Structure n = reduce(vn, origin_centres(vn), Settings{});
    const Structure s = reduce(vs, origin_centres(vs), set_s);
    ASSERT_EQ(n.rings(), s.rings());
    auto mirrored = [](float phase, double period) {
        return std::isnan(phase) ? phase : static_cast<float>(std::fmod(180.0 - static_cast<double>(phase) + 2 * period, period));
    };
    for (std::size_t at = 0; at < n.tangential.size(); ++at) {
        const std::string where = "level " + std::to_string(at / n.rings()) + " ring " + std::to_string(at % n.rings());
        EXPECT_NEAR(s.tangential[at], -n.tangential[at], 1e-4) << where;
        EXPECT_NEAR(s.radial[at], n.radial[at], 1e-4) << where;
        EXPECT_NEAR(s.vertical[at], n.vertical[at], 1e-4) << where;
        EXPECT_NEAR(s.reflectivity[at], n.reflectivity[at], 1e-4) << where;
        EXPECT_NEAR(s.vt_wn1_amplitude[at], n.vt_wn1_amplitude[at], 1e-4) << where;
        EXPECT_NEAR(s.dbz_wn2_amplitude[at], n.dbz_wn2_amplitude[at], 1e-4) << where;
        if (at % n.rings() == 0) continue;  // the centre's phases are the rounding's
        EXPECT_LE(angle_between(static_cast<double>(s.vt_wn1_phase[at]), static_cast<double>(mirrored(n.vt_wn1_phase[at], 360.0))), 1e-2) << where;
        EXPECT_LE(angle_between(static_cast<double>(s.dbz_wn1_phase[at]), static_cast<double>(mirrored(n.dbz_wn1_phase[at], 360.0))), 1e-2) << where;
        EXPECT_LE(angle_between(2 * static_cast<double>(s.vt_wn2_phase[at]), 2 * static_cast<double>(mirrored(n.vt_wn2_phase[at], 180.0))), 2e-2) << where;
    }
    for (std::size_t k = 0; k < heights.size(); ++k) {
        EXPECT_NEAR(s.vmax[k], n.vmax[k], 1e-4);
        EXPECT_EQ(s.rmw[k], n.rmw[k]);
        EXPECT_GT(s.vmax[k], 30.0f);  // the cyclonic wind, though the means are negative
    }
}

TEST(StormStructure, StormRelativeTakesOutTheMotion) {
    StormSettings still = clear_storm(80, 2.0f);
    StormSettings moving = still;
    moving.motion_u = -3.5f;
    moving.motion_v = 5.0f;
    const std::vector<double> heights = {2.0};
    const Volume vs = storm_volume(still, 26.5, heights), vm = storm_volume(moving, 26.5, heights);
    const Structure a = reduce(vs, origin_centres(vs), Settings{});
    Settings relative;
    relative.storm_relative = true;
    relative.motion_u = -3.5;
    relative.motion_v = 5.0;
    const Structure b = reduce(vm, origin_centres(vm), relative);
    const Structure c = reduce(vm, origin_centres(vm), Settings{});
    for (std::size_t n = 1; n < a.rings(); ++n) {
        EXPECT_NEAR(b.tangential[n], a.tangential[n], 1e-4) << n;
        EXPECT_NEAR(b.radial[n], a.radial[n], 1e-4) << n;
        EXPECT_NEAR(b.vt_wn1_amplitude[n], a.vt_wn1_amplitude[n], 1e-4) << n;
        // A uniform motion has no mean about the centre, but it is in the
        // earth-relative wavenumber one.
        EXPECT_NEAR(c.tangential[n], a.tangential[n], 1e-4) << n;
    }
    const std::size_t at = *a.rmw_ring[0];
    EXPECT_GT(std::fabs(c.vt_wn1_amplitude[at] - a.vt_wn1_amplitude[at]), 1.0f);
}

}  // namespace
}  // namespace radar::vortex

// The synthetic storm: every value of a written file agrees with the storm's
// formulas at the position the header gives it (in both encodings and both
// hemispheres), the features sit where the formulas say, the same seed gives
// the same bytes, and the file appears complete or not at all.
#include "stormgen/storm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/errors.h"
#include "stormgen/analysis_writer.h"
#include "support/analysis_bytes.h"
#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::read_analysis;
using radar::testing::read_file;
using radar::testing::TempDir;

constexpr double kPi = 3.141592653589793;

double wrap_deg(double a) {
    a = std::remainder(a, 360.0);
    return a <= -180.0 ? a + 360.0 : a;
}

// A point at radius r, compass azimuth az (degrees).
struct Polar {
    double x, y;
};
Polar at(double r, double az) { return {r * std::sin(az * kPi / 180.0), r * std::cos(az * kPi / 180.0)}; }

StormSettings small_storm(int iuv) {
    StormSettings s;
    s.imax = 41;
    s.jmax = 37;
    s.kmax = 3;
    s.iuv = iuv;
    s.gap_fraction = 0.0f;
    return s;
}

// Reads the file back and checks every point against the formulas: points
// outside the observed area are missing, the written reflectivity lies
// within the noise bound of dbz0, echo clearly above the detection
// threshold is present and echo clearly below it missing, and present winds
// are the storm's earth-relative winds.
struct Tally {
    int present = 0, unobserved = 0, below_threshold = 0;
};

void check_against_formulas(const TempDir& dir, const std::string& name, const Header& h, const StormSettings& s,
                            Tally& t) {
    const Storm storm(s, static_cast<double>(h.origin_latitude()));
    const int iuv = s.iuv;
    const auto r = read_analysis(dir, name, iuv);
    const double wind_tol = iuv == kWindEncoding ? 0.12 : 1e-4;
    const double w_tol = iuv == kWindEncoding ? 0.0051 : 1e-5;
    for (int j = 1; j <= h.jmax(); ++j) {
        const double y = (j - 0.5) * static_cast<double>(h.dy()) - static_cast<double>(h.y0());
        for (int i = 1; i <= h.imax(); ++i) {
            const double x = (i - 0.5) * static_cast<double>(h.dx()) - static_cast<double>(h.x0());
            const bool observed = storm.observed(x, y);
            const double thr = storm.threshold_dbz(x, y);
            for (int k = 1; k <= h.kmax(); ++k) {
                const double z = (k - 1) * static_cast<double>(h.dz()) + static_cast<double>(h.z0());
                // The noise is the vortex's, about its centre at this height.
                const double bound = storm.noise_bound_db(x - storm.centre_x_km(z), y - storm.centre_y_km(z));
                const float u = r.grids.u.at(i, j, k), v = r.grids.v.at(i, j, k), w = r.grids.w.at(i, j, k);
                const float dbz = r.grids.dbz.at(i, j, k);
                const bool present = u > -900.0f;
                ASSERT_EQ(present, dbz > -900.0f) << i << " " << j << " " << k;
                if (!observed) {
                    ASSERT_FALSE(present) << "unobserved point written at " << x << " " << y << " " << z;
                    ++t.unobserved;
                    continue;
                }
                const double dbz0 = storm.reflectivity_dbz(x, y, z);
                if (dbz0 - bound > thr + 0.05) {
                    ASSERT_TRUE(present) << "echo missing at " << x << " " << y << " " << z;
                }
                if (std::min(75.0, dbz0 + bound) < thr - 0.05) {
                    ASSERT_FALSE(present) << "echo below the threshold at " << x << " " << y << " " << z;
                }
                if (!present) {
                    ++t.below_threshold;
                    continue;
                }
                ++t.present;
                ASSERT_GT(static_cast<double>(dbz), thr - 0.05);
                ASSERT_GE(static_cast<double>(dbz), std::min(75.0, dbz0 - bound) - 0.051) << x << " " << y << " " << z;
                ASSERT_LE(static_cast<double>(dbz), std::min(75.0, dbz0 + bound) + 0.051) << x << " " << y << " " << z;
                const StormWind expected = storm.wind(x, y, z);
                ASSERT_NEAR(u, expected.u, wind_tol) << x << " " << y << " " << z;
                ASSERT_NEAR(v, expected.v, wind_tol) << x << " " << y << " " << z;
                ASSERT_NEAR(w, expected.w, w_tol) << x << " " << y << " " << z;
            }
        }
    }
}

TEST(Storm, FileHoldsTheFormulasInBothEncodingsAndHemispheres) {
    for (int iuv : {kWindEncoding, kRuvEncoding}) {
        for (float latitude : {26.5f, -15.0f}) {
            SCOPED_TRACE(std::to_string(iuv) + " " + std::to_string(latitude));
            TempDir dir;
            StormSettings s;
            s.imax = 91;
            s.jmax = 77;
            s.kmax = 12;
            s.dx = 2.5f;
            s.dy = 2.0f;
            s.dz = 1.0f;
            s.iuv = iuv;
            s.gap_fraction = 0.0f;
            Header h = storm_header(s);
            h.reals[2] = latitude;
            h.reals[7] = 100.0f;  // the centre off the middle of the grid
            h.reals[8] = 70.0f;
            write_storm(dir / "storm.w", h, s);
            const AnalysisFile f = readheader("storm.w", dir.path());
            EXPECT_EQ(f.header().keyword(), iuv == kWindEncoding ? "WIND" : "RUV ");
            EXPECT_EQ(f.header().imax(), 91);
            EXPECT_EQ(f.header().jmax(), 77);
            EXPECT_EQ(f.header().kmax(), 12);
            Tally t;
            check_against_formulas(dir, "storm.w", h, s, t);
            if (HasFatalFailure()) return;
            EXPECT_GT(t.present, 20000);
            EXPECT_GT(t.unobserved, 1000);
            EXPECT_GT(t.below_threshold, 1000);  // above the echo tops
        }
    }
}

TEST(Storm, TiltedVortexLeansWithHeightUnderTheSameCoverage) {
    TempDir dir;
    StormSettings s;
    s.imax = 81;
    s.jmax = 71;
    s.kmax = 9;
    s.dz = 1.0f;
    s.iuv = kRuvEncoding;
    s.gap_fraction = 0.0f;
    s.tilt_x = 1.5f;
    s.tilt_y = -0.75f;
    const Header h = storm_header(s);
    write_storm(dir / "tilted.w", h, s);
    Tally t;
    check_against_formulas(dir, "tilted.w", h, s, t);
    if (HasFatalFailure()) return;
    EXPECT_GT(t.present, 10000);

    // The wind at each height is the upright storm's about (1.5 z, -0.75 z).
    StormSettings upright_settings = s;
    upright_settings.tilt_x = upright_settings.tilt_y = 0.0f;
    const Storm tilted(s, 26.5), upright(upright_settings, 26.5);
    for (const double z : {0.5, 4.5, 8.5}) {
        EXPECT_DOUBLE_EQ(tilted.centre_x_km(z), 1.5 * z);
        EXPECT_DOUBLE_EQ(tilted.centre_y_km(z), -0.75 * z);
        for (const double az : {0.0, 100.0, 250.0}) {
            const Polar p = at(35.0, az);
            const StormWind a = tilted.wind(p.x + 1.5 * z, p.y - 0.75 * z, z), b = upright.wind(p.x, p.y, z);
            EXPECT_DOUBLE_EQ(a.u, b.u);
            EXPECT_DOUBLE_EQ(a.v, b.v);
            EXPECT_DOUBLE_EQ(a.w, b.w);
        }
    }
    // What the aircraft saw is the upright storm's: the same columns unseen.
    TempDir other;
    write_storm(other / "upright.w", h, upright_settings);
    const auto a = read_analysis(dir, "tilted.w", kRuvEncoding), b = read_analysis(other, "upright.w", kRuvEncoding);
    for (int j = 1; j <= h.jmax(); ++j) {
        for (int i = 1; i <= h.imax(); ++i) {
            const double x = (i - 0.5) * static_cast<double>(h.dx()) - static_cast<double>(h.x0());
            const double y = (j - 0.5) * static_cast<double>(h.dy()) - static_cast<double>(h.y0());
            if (upright.observed(x, y)) continue;
            for (int k = 1; k <= h.kmax(); ++k) ASSERT_LE(a.grids.u.at(i, j, k), -900.0f) << i << " " << j << " " << k;
        }
    }
    EXPECT_GT(b.grids.u.at(41, 36, 1), -900.0f);
}

TEST(Storm, RandomGapsOnlyRemovePoints) {
    TempDir dir;
    StormSettings s = small_storm(kWindEncoding);
    s.kmax = 6;
    const Header h = storm_header(s);
    write_storm(dir / "full.w", h, s);
    s.gap_fraction = 0.25f;
    write_storm(dir / "gappy.w", h, s);
    const auto full = read_analysis(dir, "full.w", kWindEncoding);
    const auto gappy = read_analysis(dir, "gappy.w", kWindEncoding);
    std::size_t kept = 0, dropped = 0;
    for (std::size_t p = 0; p < full.grids.u.values.size(); ++p) {
        if (full.grids.u.values[p] <= -900.0f) {
            ASSERT_LE(gappy.grids.u.values[p], -900.0f);
            continue;
        }
        if (gappy.grids.u.values[p] > -900.0f) {
            ++kept;
            ASSERT_EQ(gappy.grids.dbz.values[p], full.grids.dbz.values[p]);
        } else {
            ++dropped;
        }
    }
    const double share = static_cast<double>(dropped) / static_cast<double>(kept + dropped);
    EXPECT_NEAR(share, 0.25, 0.03);
}

// The strongest eyewall lies at the chosen azimuth, for the wind (storm
// relative, and earth relative with a motion along the cyclonic wind there
// in the north, against it in the south) and the reflectivity, at every
// height.
TEST(Storm, StrongestEyewallAtTheChosenAzimuth) {
    for (const auto& [quadrant, latitude] : {std::pair{45.0f, 26.5}, std::pair{135.0f, 26.5}, std::pair{225.0f, 26.5},
                                             std::pair{315.0f, 26.5}, std::pair{20.0f, 26.5}, std::pair{45.0f, -15.0},
                                             std::pair{250.0f, -15.0}}) {
        StormSettings s;
        s.max_azimuth_deg = quadrant;
        // A motion at right angles to the left of the strongest azimuth
        // (northern hemisphere): it adds to the cyclonic wind there.
        const double left = (static_cast<double>(quadrant) - 90.0) * kPi / 180.0;
        s.motion_u = static_cast<float>(5.0 * std::sin(left));
        s.motion_v = static_cast<float>(5.0 * std::cos(left));
        const Storm storm(s, latitude);
        EXPECT_DOUBLE_EQ(storm.strongest_azimuth_deg(), static_cast<double>(quadrant));
        for (double z : {0.5, 2.0, 6.0}) {
            const double r = storm.eyewall_radius_km(z);
            double best_rel = -1, best_earth = -1, best_dbz = -1e9, az_rel = -1, az_earth = -1, az_dbz = -1;
            for (int a = 0; a < 360; ++a) {
                const Polar p = at(r, a);
                const StormWind rel = storm.storm_relative_wind(p.x, p.y, z);
                const StormWind earth = storm.wind(p.x, p.y, z);
                const double dbz = storm.reflectivity_dbz(p.x, p.y, z);
                if (std::hypot(rel.u, rel.v) > best_rel) best_rel = std::hypot(rel.u, rel.v), az_rel = a;
                if (std::hypot(earth.u, earth.v) > best_earth) best_earth = std::hypot(earth.u, earth.v), az_earth = a;
                if (dbz > best_dbz) best_dbz = dbz, az_dbz = a;
            }
            const auto q = static_cast<double>(quadrant);
            EXPECT_LE(std::abs(wrap_deg(az_rel - q)), 1.0) << quadrant << " " << z;
            EXPECT_LE(std::abs(wrap_deg(az_dbz - q)), 1.0) << quadrant << " " << z;
            // The low-level inflow turns the vortex wind away from the
            // motion by up to atan(0.18) = 10 degrees.
            EXPECT_LE(std::abs(wrap_deg(az_earth - q)), 10.0) << quadrant << " " << z;
        }
        // vmax is the peak storm-relative tangential wind, at R(0).
        const Polar p = at(static_cast<double>(storm.eyewall_radius_km(0.0)), static_cast<double>(quadrant));
        const StormWind rel = storm.storm_relative_wind(p.x, p.y, 0.0);
        EXPECT_NEAR(storm.sense() * (rel.v * p.x - rel.u * p.y) / std::hypot(p.x, p.y), 55.0, 1e-9);
    }
}

// Cyclonic flow and bands: counter-clockwise north of the equator,
// clockwise south of it.
TEST(Storm, SenseOfRotationFromTheHemisphere) {
    const StormSettings s;
    for (const auto& [latitude, sense] : {std::pair{26.5, 1}, std::pair{0.0, 1}, std::pair{-15.0, -1}}) {
        const Storm storm(s, latitude);
        EXPECT_EQ(storm.sense(), sense) << latitude;
        for (double r : {5.0, 30.0, 120.0}) {
            for (int a = 0; a < 360; a += 30) {
                const Polar p = at(r, a);
                const StormWind w = storm.storm_relative_wind(p.x, p.y, 1.0);
                const double counter_clockwise = (w.v * p.x - w.u * p.y) / r;
                EXPECT_GT(counter_clockwise * sense, 0.0) << latitude << " " << r << " " << a;
                EXPECT_LT((w.u * p.x + w.v * p.y) / r, 0.0) << "inflow near the surface";
            }
        }
        ASSERT_EQ(storm.band_count(), 3);
        for (int n = 1; n <= 3; ++n) {
            const Band& b = storm.band(n);
            // Going inward a band turns cyclonically: towards smaller compass
            // azimuths (counter-clockwise) in the north.
            const double turn = wrap_deg(storm.band_azimuth_deg(n, 0.8 * b.ref_radius_km) - b.ref_azimuth_deg);
            EXPECT_LT(turn * sense, -5.0) << latitude << " band " << n;
            EXPECT_NEAR(storm.band_azimuth_deg(n, b.ref_radius_km), b.ref_azimuth_deg, 1e-9);
        }
    }
}

// Bands are brighter than the air between them, by about their amplitude.
TEST(Storm, BandsStandOutFromTheGapsBetweenThem) {
    const StormSettings s;
    const Storm storm(s, 26.5);
    const Disc core = storm.band_core();
    for (int n = 1; n <= storm.band_count(); ++n) {
        const Band& b = storm.band(n);
        const double r = b.ref_radius_km;
        const double az = storm.band_azimuth_deg(n, r);
        const Polar on = at(r, az);
        EXPECT_NEAR(storm.band_distance_km(n, on.x, on.y), 0.0, 1e-9);
        // The point of the same circle farthest from every band.
        Polar off{0, 0};
        double farthest = -1;
        for (int a = 0; a < 360; ++a) {
            const Polar p = at(r, a);
            double nearest = 1e9;
            for (int m = 1; m <= storm.band_count(); ++m) nearest = std::min(nearest, storm.band_distance_km(m, p.x, p.y));
            if (nearest > farthest) farthest = nearest, off = p;
        }
        ASSERT_GT(farthest, 25.0) << "band " << n;
        const double core_part = 8.0 * std::exp(-std::pow(std::hypot(on.x - core.x, on.y - core.y) / 10.0, 2));
        const double contrast = storm.reflectivity_dbz(on.x, on.y, 1.0) - storm.reflectivity_dbz(off.x, off.y, 1.0);
        EXPECT_NEAR(contrast - core_part, b.amplitude_db, 1.0) << "band " << n;
    }
    // Band 1's core is the heaviest rain along it.
    const double heaviest = storm.reflectivity_dbz(core.x, core.y, 1.0);
    const Band& b1 = storm.band(1);
    for (double r = b1.inner_km; r <= b1.outer_km; r += 1.0) {
        const Polar p = at(r, storm.band_azimuth_deg(1, r));
        if (std::hypot(p.x - core.x, p.y - core.y) < 15.0) continue;
        EXPECT_LT(storm.reflectivity_dbz(p.x, p.y, 1.0), heaviest - 3.0) << r;
    }
}

TEST(Storm, VerticalStructure) {
    const StormSettings s;
    const Storm storm(s, 26.5);
    // The eyewall slopes outward, and the wind maximum follows it.
    EXPECT_DOUBLE_EQ(storm.eyewall_radius_km(0.0), 30.0);
    EXPECT_NEAR(storm.eyewall_radius_km(10.0), 38.0, 1e-6);
    double previous_peak = 1e9;
    for (double z : {0.5, 3.0, 6.0, 10.0}) {
        double best = -1, best_r = -1;
        for (double r = 10.0; r <= 60.0; r += 0.1) {
            const Polar p = at(r, 45.0);
            const StormWind w = storm.storm_relative_wind(p.x, p.y, z);
            if (std::hypot(w.u, w.v) > best) best = std::hypot(w.u, w.v), best_r = r;
        }
        EXPECT_NEAR(best_r, storm.eyewall_radius_km(z), 0.15) << z;
        EXPECT_LT(best, previous_peak) << "wind decays with height at " << z;
        previous_peak = best;
    }
    // A stratiform point outside the eyewall and the bands: a bright band at
    // the melting level, 4 dB/km less above it.
    Polar p{0, 0};
    for (int a = 0; a < 360; a += 5) {
        p = at(150.0, a);
        bool clear = true;
        for (int n = 1; n <= storm.band_count(); ++n) clear = clear && storm.band_distance_km(n, p.x, p.y) > 40.0;
        if (clear) break;
    }
    const double below = storm.reflectivity_dbz(p.x, p.y, 2.0);
    EXPECT_NEAR(storm.reflectivity_dbz(p.x, p.y, 4.5) - below, 6.0, 0.01);
    EXPECT_NEAR(storm.reflectivity_dbz(p.x, p.y, 3.0) - below, 0.0, 0.01);
    EXPECT_NEAR(storm.reflectivity_dbz(p.x, p.y, 8.5) - below, -16.0, 0.01);
    // The eye is weak echo, the eyewall strong.
    const Polar eyewall = at(30.0, 45.0);
    EXPECT_LT(storm.reflectivity_dbz(0.0, 0.0, 1.0), 10.0);
    EXPECT_GT(storm.reflectivity_dbz(eyewall.x, eyewall.y, 1.0), 45.0);
}

TEST(Storm, FootprintAlongTwoCrossingLegs) {
    StormSettings s;  // legs at headings 20 and 110, 150 km each way, 60 km swath
    const Storm storm(s, 26.5);
    struct Case {
        double r, az;
        bool inside;
    };
    const Case cases[] = {
        {100.0, 20.0, true},          {100.0, 200.0, true},  {100.0, 110.0, true}, {100.0, 290.0, true},
        {209.0, 20.0, true},          {211.0, 20.0, false},  // beyond the end of the leg plus the swath
        {100.0, 65.0, false},         {100.0, 155.0, false}, // between the legs: 70.7 km from both
        {84.0, 65.0, true},           {0.0, 0.0, true},
    };
    for (const auto& c : cases) {
        const Polar p = at(c.r, c.az);
        EXPECT_EQ(storm.in_footprint(p.x, p.y), c.inside) << c.r << " " << c.az;
    }
    // Across leg 1 at 120 km along it (far from leg 2): inside up to the
    // swath width.
    const Polar along = at(120.0, 20.0);
    const Polar right = at(1.0, 110.0);
    for (const auto& [across, inside] : {std::pair{59.5, true}, std::pair{60.5, false}}) {
        EXPECT_EQ(storm.in_footprint(along.x + across * right.x, along.y + across * right.y), inside) << across;
        EXPECT_NEAR(storm.track_distance_km(along.x + across * right.x, along.y + across * right.y), across, 1e-9);
    }
    // The threshold rises with the distance from the track.
    EXPECT_DOUBLE_EQ(storm.threshold_dbz(along.x, along.y), -6.0);
    EXPECT_NEAR(storm.threshold_dbz(along.x + 40.0 * right.x, along.y + 40.0 * right.y), -6.0 + 20.0 * std::log10(4.0), 1e-9);

    // Without legs everything inside the coverage radius is seen.
    s.legs = 0;
    s.coverage_km = 100.0f;
    const Storm everywhere(s, 26.5);
    EXPECT_TRUE(everywhere.in_footprint(99.0 * 0.6, 99.0 * 0.8));
    EXPECT_FALSE(everywhere.in_footprint(101.0 * 0.6, 101.0 * 0.8));
}

TEST(Storm, HolesAndShadows) {
    StormSettings s;
    const Storm storm(s, 26.5);
    ASSERT_EQ(storm.holes().size(), 6u);
    for (const Disc& h : storm.holes()) {
        EXPECT_TRUE(storm.in_footprint(h.x, h.y));
        EXPECT_TRUE(storm.in_hole(h.x, h.y));
        EXPECT_FALSE(storm.observed(h.x, h.y));
        EXPECT_GE(h.radius_km, 3.0);
        EXPECT_LE(h.radius_km, 10.0);
    }
    s.seed = 2;
    const Storm other(s, 26.5);
    EXPECT_NE(other.holes().front().x, storm.holes().front().x);

    // Behind the eyewall core (30 km, NE, 9 km wide) out to 40 km beyond it.
    ASSERT_EQ(storm.shadow_casters().size(), 2u);
    const double half = std::asin(9.0 / 30.0) * 180.0 / kPi;
    struct Case {
        double r, az;
        bool shadowed;
    };
    const Case cases[] = {{38.0, 45.0, false}, {40.0, 45.0, true},         {78.0, 45.0, true},
                          {80.0, 45.0, false}, {60.0, 45.0 + half - 0.5, true}, {60.0, 45.0 + half + 0.5, false}};
    for (const auto& c : cases) {
        const Polar p = at(c.r, c.az);
        EXPECT_EQ(storm.in_shadow(p.x, p.y), c.shadowed) << c.r << " " << c.az;
    }
    // Behind band 1's core.
    const Disc core = storm.band_core();
    const double rc = std::hypot(core.x, core.y);
    const Polar behind = at(rc + 20.0, compass_azimuth_deg(core.x, core.y));
    const Polar before = at(rc - 20.0, compass_azimuth_deg(core.x, core.y));
    EXPECT_TRUE(storm.in_shadow(behind.x, behind.y));
    EXPECT_FALSE(storm.in_shadow(before.x, before.y));

    s.shadow_km = 0.0f;
    EXPECT_FALSE(Storm(s, 26.5).in_shadow(behind.x, behind.y));
}

TEST(Storm, SameSeedSameBytesOtherSeedOtherGaps) {
    TempDir dir;
    StormSettings s = small_storm(kWindEncoding);
    s.gap_fraction = 0.1f;
    write_storm(dir / "a.w", storm_header(s), s);
    write_storm(dir / "b.w", storm_header(s), s);
    s.seed = 2;
    write_storm(dir / "c.w", storm_header(s), s);
    EXPECT_EQ(read_file(dir / "a.w"), read_file(dir / "b.w"));
    EXPECT_NE(read_file(dir / "a.w"), read_file(dir / "c.w"));
}

TEST(Storm, PaddedRecordsReadTheSame) {
    for (int iuv : {kWindEncoding, kRuvEncoding}) {
        TempDir dir;
        StormSettings s = small_storm(iuv);
        write_storm(dir / "plain.w", storm_header(s), s);
        s.padding = 13;
        write_storm(dir / "padded.w", storm_header(s), s);
        const auto plain_size = read_file(dir / "plain.w").size();
        EXPECT_EQ(read_file(dir / "padded.w").size(), plain_size + 13u * 37u * 3u);
        const auto a = read_analysis(dir, "plain.w", iuv);
        const auto b = read_analysis(dir, "padded.w", iuv);
        EXPECT_EQ(a.grids.u.values, b.grids.u.values);
        EXPECT_EQ(a.grids.dbz.values, b.grids.dbz.values);
    }
}

// The file appears complete under its name or not at all: a failure leaves
// an existing file as it was and no temporary beside it.
TEST(Storm, WritesAtomically) {
    TempDir dir;
    const StormSettings s = small_storm(kRuvEncoding);
    dir.write("storm.w", "old\n");
    write_storm(dir / "storm.w", storm_header(s), s);
    EXPECT_EQ(read_file(dir / "storm.w").size(), 264u + 37u * 3u * (8u + 18u * 41u));
    EXPECT_EQ(dir.listing(), "storm.w\n");

    // Sizes of 0: the header alone.
    Header empty = storm_header(s);
    empty.ints[1] = 0;
    write_storm(dir / "empty.w", empty, s);
    EXPECT_EQ(read_file(dir / "empty.w").size(), 264u);

    dir.write("big.w", "old\n");
    Header big = storm_header(s);
    big.ints[0] = 200000000;  // a row of 3.6 GB cannot be framed
    try {
        write_storm(dir / "big.w", big, s);
        ADD_FAILURE() << "no error";
    } catch (const ProductError& e) {
        EXPECT_EQ(e.file(), (dir / "big.w").string());
        EXPECT_NE(std::string(e.what()).find("4-byte"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dir.read("big.w"), "old\n");

    try {
        write_storm(dir / "no-such-dir" / "storm.w", storm_header(s), s);
        ADD_FAILURE() << "no error";
    } catch (const ProductError& e) {
        EXPECT_EQ(e.file(), (dir / "no-such-dir" / "storm.w").string());
    }
    EXPECT_EQ(dir.listing(), "big.w\nempty.w\nstorm.w\n");
}

}  // namespace
}  // namespace radar

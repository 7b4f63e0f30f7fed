// Pictures of storms made by the synthetic storm generator, probed where its
// formulas put the features: the eyewall strongest in the quadrant chosen
// and weaker opposite, the eye, a rainband crossing and the gap beside it,
// data missing outside the flight legs' footprint, in a hole and in a
// shadow; the strongest eyewall and winds in the chosen quadrant on the
// volume and the display products, north and south of the equator (a
// flipped or transposed axis moves them); the wind about the centre of a
// moving storm; the display products' range rings about the storm centre.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "support/generated_storm.h"
#include "quicklook/quicklook.h"

namespace radar::testing {
namespace {

using quicklook::Picture;
using quicklook::Rgb;

struct Hemisphere {
    const char* name;
    quicklook::LatLon origin;
};
const Hemisphere kHemispheres[] = {{"north", kNorth}, {"south", kSouth}, {"south, across 180 degrees", kDateline}};

std::string colour_text(Rgb c) {
    std::ostringstream s;
    quicklook::PrintTo(c, &s);
    return s.str();
}

std::string colours_text(const std::vector<Rgb>& colours) {
    std::string s;
    for (Rgb c : colours) s += colour_text(c) + " ";
    return s;
}

// The spot's colour is one its cells' values allow.
void expect_spot(const DrawnPlan& d, const GeneratedStorm& g, Km p, const CellValue& value, const char* what,
                 double tolerance = 0.06) {
    const std::vector<Rgb> allowed = spot_colours(d, g, p, value, tolerance);
    const Rgb seen = d.km(p.east, p.north);
    EXPECT_TRUE(holds(allowed, seen)) << what << " at " << p.east << " km east, " << p.north << " km north: "
                                      << colour_text(seen) << ", expected one of " << colours_text(allowed);
}

// The lower edge of the class of a colour of the scale (NaN for any other).
double class_floor(const quicklook::ColourScale& scale, Rgb c) {
    const auto k = class_of_colour(scale, c);
    return k ? (*k == 0 ? -1e9 : scale.edges[*k - 1]) : std::nan("");
}

TEST(GeneratedStormPicture, MaximumReflectivityShowsEachFeatureWhereTheFormulasPutIt) {
    for (const Hemisphere& h : kHemispheres) {
        SCOPED_TRACE(h.name);
        TempDir dir;
        const GeneratedStorm g(generated_settings(135.0f), static_cast<float>(h.origin.lat),
                               static_cast<float>(h.origin.lon));
        convert_generated(dir, g);
        const Storm& s = g.storm;
        const DrawnPlan d = draw_plan(dir, g.origin(), kStormVolume);
        const auto& scale = d.data.scale;
        const CellValue column_max = [&](int i, int j) { return g.column_max(i, j); };
        auto probe = [&](Km p, const char* what) {
            expect_spot(d, g, p, column_max, what);
            return d.km(p.east, p.north);
        };

        // The eyewall: strongest (40 dBZ and more) at the azimuth chosen,
        // weaker (below 35) opposite it.
        const double r_wall = s.eyewall_radius_km(0.0) + 1.0;
        const Rgb strong = probe(at_azimuth(r_wall, s.strongest_azimuth_deg()), "strongest eyewall");
        const Rgb weak = probe(at_azimuth(r_wall, s.strongest_azimuth_deg() + 180.0), "opposite eyewall");
        EXPECT_GE(class_floor(scale, strong), 40.0) << colour_text(strong);
        EXPECT_LT(class_floor(scale, weak), 35.0) << colour_text(weak);
        // The eye: below 20 dBZ.
        const Rgb eye = probe({1.0, 1.0}, "eye");
        EXPECT_LT(class_floor(scale, eye), 20.0) << colour_text(eye);

        // A crossing of band 1 where it is seen whole, and beside it, at the
        // same radius, the point farthest from every band.
        bool found = false;
        for (double r = 66.0; r <= 108.0 && !found; r += 2.0) {
            const double on = s.band_azimuth_deg(1, r);
            const Km band = at_azimuth(r, on);
            Km gap{};
            double farthest = 0.0;
            for (double a = on - 60.0; a <= on + 60.0; a += 2.0) {
                const Km p = at_azimuth(r, a);
                double nearest = 1e9;
                for (int n = 1; n <= s.band_count(); ++n) nearest = std::min(nearest, s.band_distance_km(n, p.east, p.north));
                if (nearest > farthest) {
                    farthest = nearest;
                    gap = p;
                }
            }
            // Both seen all round the spot, and their values far apart.
            auto seen_all_round = [&](Km p) {
                for (double de : {-3.0, 0.0, 3.0}) {
                    for (double dn : {-3.0, 0.0, 3.0}) {
                        if (!s.observed(p.east + de, p.north + dn)) return false;
                    }
                }
                return true;
            };
            if (!seen_all_round(band) || !seen_all_round(gap) || farthest < 12.0) continue;
            const auto band_colours = spot_colours(d, g, band, column_max);
            const auto gap_colours = spot_colours(d, g, gap, column_max);
            double band_low = 1e9, gap_high = -1e9;
            for (Rgb c : band_colours) band_low = std::min(band_low, class_floor(scale, c));
            for (Rgb c : gap_colours) gap_high = std::max(gap_high, class_floor(scale, c));
            if (!(band_low > gap_high)) continue;
            found = true;
            SCOPED_TRACE("band 1 crossed at " + std::to_string(r) + " km, azimuth " + std::to_string(on));
            const Rgb in_band = probe(band, "rainband");
            const Rgb between = probe(gap, "gap between bands");
            EXPECT_GT(class_floor(scale, in_band), class_floor(scale, between));
        }
        EXPECT_TRUE(found) << "no crossing of band 1 seen whole, with a gap beside it";

        // Missing: outside the footprint of the legs, in a hole, in the
        // shadow behind the strongest eyewall.
        std::optional<Km> outside;
        for (double a = 0.0; a < 360.0 && !outside; a += 5.0) {
            const Km p = at_azimuth(100.0, a);
            if (s.track_distance_km(p.east, p.north) > static_cast<double>(g.settings.swath_km) + 6.0) outside = p;
        }
        ASSERT_TRUE(outside.has_value());
        std::optional<Km> hole;
        for (const Disc& disc : s.holes()) {
            if (disc.radius_km >= 5.0 && std::fabs(disc.x) < static_cast<double>(g.header.x0()) - 8.0 &&
                std::fabs(disc.y) < static_cast<double>(g.header.y0()) - 8.0 &&
                std::hypot(disc.x, disc.y) > 15.0 && s.in_footprint(disc.x, disc.y) && !s.in_shadow(disc.x, disc.y)) {
                hole = Km{disc.x, disc.y};
            }
        }
        ASSERT_TRUE(hole.has_value()) << "no hole of 5 km inside the grid";
        const double behind = s.eyewall_radius_km(0.0) + s.eyewall_width_km() + 20.0;
        const Km shadow = at_azimuth(behind, s.strongest_azimuth_deg());
        ASSERT_TRUE(s.in_shadow(shadow.east, shadow.north) && s.in_footprint(shadow.east, shadow.north));
        for (const auto& [p, what] : {std::pair{*outside, "outside the footprint"}, std::pair{*hole, "in a hole"},
                                      std::pair{shadow, "in the shadow of the eyewall"}}) {
            EXPECT_EQ(spot_colours(d, g, p, column_max), std::vector<Rgb>{quicklook::kMissingColour}) << what;
            EXPECT_EQ(d.km(p.east, p.north), quicklook::kMissingColour) << what;
        }
    }
}

// The quadrant (0 NE, 1 SE, 2 SW, 3 NW) in which the picture's colours on
// the circle of radius `r` about the centre lie highest on its scale, and
// the one in which they lie lowest: from 72 spots, each counted by its
// class, spots without a colour of the scale left out.
std::pair<int, int> strongest_and_weakest_quadrant(const DrawnPlan& d, double r) {
    double sum[4] = {}, count[4] = {};
    for (int n = 0; n < 72; ++n) {
        const double azimuth = 2.5 + 5.0 * n;
        const Km p = at_azimuth(r, azimuth);
        const auto k = class_of_colour(d.data.scale, d.png->around(d.x(p.east, p.north), d.y(p.east, p.north), 4));
        if (!k) continue;
        const int q = static_cast<int>(azimuth / 90.0);
        sum[q] += static_cast<double>(*k);
        count[q] += 1.0;
    }
    int best = 0, worst = 0;
    for (int q = 0; q < 4; ++q) {
        EXPECT_GE(count[q], 9.0) << "quadrant " << q << ": too few spots in the colours of the scale";
        const double mean = sum[q] / std::max(count[q], 1.0);
        if (mean > sum[best] / std::max(count[best], 1.0)) best = q;
        if (mean < sum[worst] / std::max(count[worst], 1.0)) worst = q;
    }
    return {best, worst};
}

TEST(GeneratedStormPicture, StrongestEyewallAndWindsLieInTheQuadrantChosen) {
    const char* const quadrants[] = {"NE", "SE", "SW", "NW"};
    for (const Hemisphere& h : kHemispheres) {
        for (int q = 0; q < 4; ++q) {
            TempDir dir;
            const GeneratedStorm g(generated_settings(45.0f + 90.0f * static_cast<float>(q)), static_cast<float>(h.origin.lat),
                                   static_cast<float>(h.origin.lon));
            convert_generated(dir, g);
            const double r_dbz = g.storm.eyewall_radius_km(0.0) + 1.0;
            const double r_wind = g.storm.eyewall_radius_km(2.0) + 0.5;
            struct Case {
                std::string product;
                std::optional<double> height;
                double r;
            };
            for (const Case& c : {Case{kStormVolume, std::nullopt, r_dbz}, Case{kStormMaxdbz, std::nullopt, r_dbz},
                                  Case{kStormVolume, 2.0, r_wind}, Case{kStormWind, 2.0, r_wind}}) {
                SCOPED_TRACE(std::string(h.name) + ", strongest " + quadrants[q] + ", " + c.product +
                             (c.height ? " wind" : " reflectivity"));
                const DrawnPlan d = draw_plan(dir, g.origin(), c.product, Picture::automatic, c.height);
                const auto [best, worst] = strongest_and_weakest_quadrant(d, c.r);
                EXPECT_EQ(std::string(quadrants[best]), quadrants[q]);
                EXPECT_EQ(std::string(quadrants[worst]), quadrants[(q + 2) % 4]);
            }
        }
    }
}

// A storm without asymmetry moving north at 9 m/s: the volume product's
// winds are earth-relative, so the wind speed and the tangential wind about
// the centre are strongest on the side where the motion adds to the
// cyclonic wind (east in the north, west in the south) and weakest
// opposite, and the radial wind flows out ahead of the storm and in behind
// it; the storm-relative tangential wind alone would be the same all round.
StormSettings moving_north() {
    StormSettings s = generated_settings();
    s.wind_asymmetry = 0.0f;
    s.motion_u = 0.0f;
    s.motion_v = 9.0f;
    return s;
}

TEST(GeneratedStormPicture, WindsOfAMovingStormAboutItsCentre) {
    for (const Hemisphere& h : kHemispheres) {
        SCOPED_TRACE(h.name);
        const StormSettings s = moving_north();
        TempDir dir;
        const GeneratedStorm g(s, static_cast<float>(h.origin.lat), static_cast<float>(h.origin.lon));
        convert_generated(dir, g);
        const int k = 4;  // 2.0 km
        ASSERT_DOUBLE_EQ(g.z_of(k), 2.0);
        auto about_centre = [&](int i, int j, bool tangential) -> std::optional<double> {
            const auto w = g.wind(i, j, k);
            if (!w) return std::nullopt;
            const double x = g.x_of(i), y = g.y_of(j), r = std::hypot(x, y);
            return tangential ? (w->v * x - w->u * y) / r : (w->u * x + w->v * y) / r;
        };
        const CellValue speed = [&](int i, int j) -> std::optional<double> {
            const auto w = g.wind(i, j, k);
            if (!w) return std::nullopt;
            return std::hypot(w->u, w->v);
        };
        const CellValue tangential = [&](int i, int j) { return about_centre(i, j, true); };
        const CellValue radial = [&](int i, int j) { return about_centre(i, j, false); };

        const int sense = g.storm.sense();
        const double fast = sense > 0 ? 90.0 : 270.0, slow = fast + 180.0;
        const Km at_fast = at_azimuth(45.0, fast), at_slow = at_azimuth(45.0, slow);
        const Km ahead = at_azimuth(45.0, 0.0), behind = at_azimuth(45.0, 180.0);

        const DrawnPlan w = draw_plan(dir, g.origin(), kStormVolume, Picture::wind, 2.0);
        const DrawnPlan t = draw_plan(dir, g.origin(), kStormVolume, Picture::tangential, 2.0);
        const DrawnPlan r = draw_plan(dir, g.origin(), kStormVolume, Picture::radial, 2.0);
        for (const Km& p : {at_fast, at_slow, ahead, behind}) {
            expect_spot(w, g, p, speed, "wind speed", 0.05);
            expect_spot(t, g, p, tangential, "tangential wind", 0.05);
            expect_spot(r, g, p, radial, "radial wind", 0.05);
        }
        auto class_at = [](const DrawnPlan& d, Km p) {
            return static_cast<int>(class_of_colour(d.data.scale, d.km(p.east, p.north)).value_or(999));
        };
        EXPECT_GT(class_at(w, at_fast), class_at(w, at_slow));
        // Counter-clockwise positive: cyclonic is positive in the north,
        // negative in the south.
        EXPECT_GT(sense * (class_at(t, at_fast) - class_at(t, ahead)), 0);
        EXPECT_GT(sense * (class_at(t, ahead) - class_at(t, at_slow)), 0);
        EXPECT_EQ(class_at(t, ahead), class_at(t, behind));
        const auto& radial_scale = r.data.scale;
        EXPECT_GE(class_at(r, ahead), static_cast<int>(radial_scale.class_of(0.1)));
        EXPECT_LE(class_at(r, behind), static_cast<int>(radial_scale.class_of(-5.1)));
        // Not the storm-relative tangential wind (that of the motion removed).
        const StormWind sr = g.storm.storm_relative_wind(at_fast.east, at_fast.north, 2.0);
        const double storm_relative = (sr.v * at_fast.east - sr.u * at_fast.north) / 45.0;
        EXPECT_NE(t.km(at_fast.east, at_fast.north), t.data.scale.colour(storm_relative));
    }
}

// The display products record no centre: their rings go about the one found
// in the wind, which must be the storm's although it is stronger on one
// side and moves.
TEST(GeneratedStormPicture, DisplayProductsRingTheStormCentre) {
    for (const Hemisphere& h : kHemispheres) {
        TempDir dir;
        const GeneratedStorm g(generated_settings(h.origin.lat > 0 ? 45.0f : 135.0f), static_cast<float>(h.origin.lat),
                               static_cast<float>(h.origin.lon));
        convert_generated(dir, g);
        for (const auto& [product, height] : {std::pair{kStormMaxdbz, std::optional<double>()},
                                              std::pair{kStormWind, std::optional<double>(2.0)}}) {
            SCOPED_TRACE(std::string(h.name) + ", " + product);
            const DrawnPlan d = draw_plan(dir, g.origin(), product, Picture::automatic, height);
            auto darkest = [&](double r, double azimuth, int n) {
                const Km p = at_azimuth(r, azimuth);
                return d.png->darkest_around(d.x(p.east, p.north), d.y(p.east, p.north), n);
            };
            // The ring of 50 km (on the wind picture barbs cross the rings).
            for (double azimuth : {10.0, 100.0, 190.0, 280.0}) {
                if (height) break;
                EXPECT_LT(darkest(50.0, azimuth, 2), 90) << azimuth;
                EXPECT_GT(darkest(45.0, azimuth, 2), 130) << azimuth;
                EXPECT_GT(darkest(55.0, azimuth, 2), 130) << azimuth;
            }
            // The cross on the centre.
            EXPECT_LT(d.png->darkest_around(d.x(0, 0) + 5, d.y(0, 0), 0), 90);
            EXPECT_LT(d.png->darkest_around(d.x(0, 0) - 5, d.y(0, 0), 0), 90);
            EXPECT_LT(d.png->darkest_around(d.x(0, 0), d.y(0, 0) - 5, 0), 90);
            EXPECT_LT(d.png->darkest_around(d.x(0, 0), d.y(0, 0) + 5, 0), 90);
        }
    }
}

// Any field at the level nearest the height: the vertical wind at 4.5 km
// (the eyewall's updraft, sloping outward, and the eye's downdraft) on the
// diverging scale, the reflectivity at 3 km on the radar scale, each spot in
// the colours of the values the generator wrote at that level.
TEST(GeneratedStormPicture, AnyFieldAtTheLevelNearestTheHeight) {
    for (const Hemisphere& h : kHemispheres) {
        SCOPED_TRACE(h.name);
        TempDir dir;
        const GeneratedStorm g(generated_settings(), static_cast<float>(h.origin.lat), static_cast<float>(h.origin.lon));
        convert_generated(dir, g);
        const Storm& s = g.storm;
        const auto field = [&](const char* var, double height) {
            return draw_plan(dir, g.origin(), kStormVolume, Picture::field, height,
                             [&](quicklook::Options& o) { o.var = var; });
        };
        const DrawnPlan w = field("W", 4.4);
        ASSERT_EQ(w.data.height_km, 4.5);
        EXPECT_EQ(w.data.scale.edges, quicklook::vertical_wind_scale().edges);
        const int k_w = 9;
        ASSERT_DOUBLE_EQ(g.z_of(k_w), 4.5);
        const CellValue updraft = [&](int i, int j) -> std::optional<double> {
            const auto v = g.wind(i, j, k_w);
            if (!v) return std::nullopt;
            return v->w;
        };
        const double ring = s.eyewall_radius_km(4.5);
        const Km wall = at_azimuth(ring, s.strongest_azimuth_deg()), eye{1.0, 1.0};
        expect_spot(w, g, wall, updraft, "eyewall updraft", 0.01);
        expect_spot(w, g, eye, updraft, "eye", 0.01);
        const auto klass = [](const DrawnPlan& d, Km p) {
            return class_of_colour(d.data.scale, d.km(p.east, p.north)).value_or(999);
        };
        EXPECT_GE(klass(w, wall), w.data.scale.class_of(2.0));
        EXPECT_LT(klass(w, eye), w.data.scale.class_of(0.0));

        const DrawnPlan dbz = field("REFLECTIVITY", 3.0);
        const int k_dbz = 6;
        ASSERT_DOUBLE_EQ(g.z_of(k_dbz), 3.0);
        const CellValue at_level = [&](int i, int j) { return g.dbz(i, j, k_dbz); };
        EXPECT_EQ(dbz.data.scale.edges, quicklook::reflectivity_scale().edges);
        for (const Km& p : {at_azimuth(s.eyewall_radius_km(3.0), s.strongest_azimuth_deg()), eye,
                            at_azimuth(s.eyewall_radius_km(3.0), s.strongest_azimuth_deg() + 180.0)}) {
            expect_spot(dbz, g, p, at_level, "reflectivity at 3 km");
        }
    }
}

// A storm moving north at 9 m/s without asymmetry, the settings recording
// its motion: with the motion taken out its wind is the same all round, and
// each spot has the storm-relative speed the formulas give; without, the
// earth-relative speed, here in knots.
TEST(GeneratedStormPicture, StormRelativeWindAndWindInKnots) {
    for (const Hemisphere& h : kHemispheres) {
        SCOPED_TRACE(h.name);
        const StormSettings settings = moving_north();
        TempDir dir;
        std::string parameters = example_parameters();
        const auto line = parameters.find("2.5, -1.0");
        ASSERT_NE(line, std::string::npos);
        parameters.replace(line, 9, "0.0, 9.0 ");
        dir.write("parameters.txt", parameters);
        const GeneratedStorm g(settings, static_cast<float>(h.origin.lat), static_cast<float>(h.origin.lon));
        convert_generated(dir, g);
        const int k = 4;  // 2.0 km
        const CellValue relative = [&](int i, int j) -> std::optional<double> {
            if (!g.wind(i, j, k)) return std::nullopt;
            const StormWind sr = g.storm.storm_relative_wind(g.x_of(i), g.y_of(j), g.z_of(k));
            return std::hypot(sr.u, sr.v);
        };
        const CellValue knots = [&](int i, int j) -> std::optional<double> {
            const auto w = g.wind(i, j, k);
            if (!w) return std::nullopt;
            return std::hypot(w->u, w->v) * 1.94384;
        };
        const DrawnPlan sr = draw_plan(dir, g.origin(), kStormVolume, Picture::wind, 2.0,
                                       [](quicklook::Options& o) { o.storm_relative = true; });
        const DrawnPlan kt = draw_plan(dir, g.origin(), kStormVolume, Picture::wind, 2.0,
                                       [](quicklook::Options& o) { o.units = quicklook::SpeedUnit::knots; });
        EXPECT_NE(quicklook::plan_subtitle(sr.data, sr.info).find("Storm-relative wind speed (storm motion of 9.0 m/s "
                                                                  "toward 0\u00b0 taken out)"),
                  std::string::npos);
        EXPECT_EQ(kt.data.scale.title, "kt");
        auto klass = [](const DrawnPlan& d, Km p) {
            return class_of_colour(d.data.scale, d.km(p.east, p.north)).value_or(999);
        };
        std::vector<std::size_t> classes;
        for (double azimuth : {0.0, 90.0, 180.0, 270.0}) {
            const Km p = at_azimuth(45.0, azimuth);
            expect_spot(sr, g, p, relative, "storm-relative wind speed", 0.05);
            expect_spot(kt, g, p, knots, "wind speed in knots", 0.1);
            classes.push_back(klass(sr, p));
        }
        EXPECT_EQ(std::count(classes.begin(), classes.end(), classes[0]), 4) << "not the same all round";
        // Earth-relative, the side where the motion adds is faster.
        const int sense = g.storm.sense();
        EXPECT_GT(klass(kt, at_azimuth(45.0, sense > 0 ? 90.0 : 270.0)), klass(kt, at_azimuth(45.0, sense > 0 ? 270.0 : 90.0)));
    }
}

}  // namespace
}  // namespace radar::testing

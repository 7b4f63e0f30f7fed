// Plan pictures of storms placed by construction, probed pixel by pixel:
// every feature in its place and colour, missing data drawn as missing, the
// colour bar's ends, the range rings about the storm centre, the axes' ticks
// on the right latitudes and longitudes, north up and east right; north and
// south of the equator, with the storm at and off the grid's middle; from
// the volume product and from both display products.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "cf/cfcast.h"
#include "quicklook/quicklook.h"
#include "support/storm_fixture.h"

namespace radar::testing {
namespace {

using quicklook::LatLon;
using quicklook::Picture;
using quicklook::Rgb;

using Drawn = DrawnPlan;

Drawn draw(const TempDir& dir, const StormPlace& place, const std::string& product,
           Picture picture = Picture::automatic, std::optional<double> height = std::nullopt) {
    return draw_plan(dir, {static_cast<double>(place.lat), static_cast<double>(place.lon)}, product, picture, height);
}

struct Placement {
    const char* name;
    StormPlace place;
    double outside_east, outside_north;  // a point beyond the grid's edge, inside the map
    const char* north_or_south;
    const char* east_or_west;  // "EW": east longitudes west of `dateline`, west ones east of it
    double dateline = 0.0;
};

std::vector<Placement> placements() {
    StormPlace south;
    south.lat = -15.0f;
    south.lon = 145.0f;
    south.x0 = 50.0f;   // the grid reaches 50 km west and 110 km east of the storm
    south.y0 = 100.0f;  // and 100 km south, 60 km north
    // Across 180 degrees, the longitudes running on beyond it: 179.7 E
    // south of the equator, 179.6 W (-179.6) north of it.
    StormPlace south_dateline, north_dateline;
    south_dateline.lat = -17.5f;
    south_dateline.lon = 179.7f;
    north_dateline.lat = 20.0f;
    north_dateline.lon = -179.6f;
    north_dateline.x0 = 90.0f;  // the grid reaches 90 km west and 70 km east of the storm
    return {{"north, centred", StormPlace{}, 0.0, -81.8, "N", "W"},
            {"south, off-centre", south, -51.8, 0.0, "S", "E"},
            {"south, across 180 degrees", south_dateline, 0.0, -81.8, "S", "EW", 180.0},
            {"north, across 180 degrees", north_dateline, 0.0, -81.8, "N", "EW", -180.0}};
}

const Rgb kPage = quicklook::kPageColour;
const Rgb kMissing = quicklook::kMissingColour;

Rgb dbz_colour(double dbz) { return quicklook::reflectivity_scale().colour(dbz); }

// The CF copy cfcast writes of the volume product in `dir`.
std::string copy_of_volume(const TempDir& dir) {
    std::ostringstream out, err;
    const std::vector<std::string> args = {(dir / kStormVolume).string()};
    EXPECT_EQ(run_cfcast(args, out, err), 0) << err.str();
    return "050828xyz1230_xy_cf.nc";
}

TEST(PlanPicture, MaximumReflectivityShowsEachFeatureInItsPlaceAndColour) {
    for (const Placement& p : placements()) {
        TempDir dir;
        convert_storm(dir, p.place);
        for (const std::string& product : {kStormVolume, kStormMaxdbz, copy_of_volume(dir)}) {
            SCOPED_TRACE(std::string(p.name) + ", " + product);
            const Drawn d = draw(dir, p.place, product);
            // The eyewall in its high-reflectivity colour all round, the eye in
            // the low ones, the rest of the storm between.
            for (double degrees : {20.0, 120.0, 200.0, 300.0}) EXPECT_EQ(d.polar(30, degrees), dbz_colour(52));
            EXPECT_EQ(d.polar(5, 200), dbz_colour(2));
            EXPECT_EQ(d.polar(5, 20), dbz_colour(2));
            EXPECT_EQ(d.polar(60, 240), dbz_colour(22));
            // North up, east right: the markers 45 km east and 45 km north.
            EXPECT_EQ(d.km(45, 0), dbz_colour(67));
            EXPECT_EQ(d.km(0, 45), dbz_colour(72));
            EXPECT_LT(d.y(0, 45), d.y(0, 0) - 100);
            EXPECT_GT(d.x(45, 0), d.x(0, 0) + 100);
            // Beyond the coverage radius: missing, not a colour of the scale;
            // beyond the grid: the page.
            EXPECT_EQ(d.km(0, -76), kMissing);
            EXPECT_EQ(d.km(55, -75), kMissing);
            EXPECT_EQ(d.km(p.outside_east, p.outside_north), kPage);
        }
    }
}

TEST(PlanPicture, ColourBarRunsFromTheLowestClassAtTheBottomToTheHighestAtTheTop) {
    TempDir dir;
    convert_storm(dir, StormPlace{});
    const Drawn d = draw(dir, StormPlace{}, kStormVolume);
    const auto scale = quicklook::reflectivity_scale();
    const auto& bar = d.layout.bar;
    ASSERT_EQ(bar.classes, scale.colours.size());
    EXPECT_EQ(d.png->at(bar.centre_x(), bar.y_of_class(0)), scale.colours.front());
    EXPECT_EQ(d.png->at(bar.centre_x(), bar.y_of_class(bar.classes - 1)), scale.colours.back());
    EXPECT_EQ(d.png->at(bar.centre_x(), bar.y_of_class(10)), dbz_colour(52));
    const auto& swatch = d.layout.missing_swatch;
    EXPECT_EQ(d.png->at(swatch.x + 0.5 * swatch.w, swatch.y + 0.5 * swatch.h), kMissing);
}

TEST(PlanPicture, RangeRingsLieEvery50KmAboutTheStormCentre) {
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        convert_storm(dir, p.place);
        const Drawn d = draw(dir, p.place, kStormVolume);
        auto dark_at = [&](double r, double degrees) {
            const double t = degrees * kPi / 180.0;
            return d.png->darkest_around(d.x(r * std::cos(t), r * std::sin(t)), d.y(r * std::cos(t), r * std::sin(t)), 1);
        };
        for (double degrees : {10.0, 100.0, 190.0, 280.0}) {
            EXPECT_LT(dark_at(50, degrees), 90) << degrees;
            EXPECT_GT(dark_at(42, degrees), 150) << degrees;
            EXPECT_GT(dark_at(58, degrees), 150) << degrees;
        }
        EXPECT_LT(dark_at(100, -45), 90);
        // The cross on the centre.
        EXPECT_LT(d.png->darkest_around(d.x(0, 0) + 4, d.y(0, 0), 0), 90);
        EXPECT_LT(d.png->darkest_around(d.x(0, 0), d.y(0, 0) - 4, 0), 90);
    }
}

// The display products record no centre: the rings go about the given one,
// or about the circulation centre of the wind display product beside the
// maximum-reflectivity one, or nowhere.
TEST(PlanPicture, DisplayProductsRingTheGivenCentreOrTheCirculationCentre) {
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        convert_storm(dir, p.place);
        auto ring = [](const Drawn& d, double east, double north, double r, double degrees, int n) {
            const double t = degrees * kPi / 180.0;
            return d.png->darkest_around(d.x(east + r * std::cos(t), north + r * std::sin(t)),
                                         d.y(east + r * std::cos(t), north + r * std::sin(t)), n);
        };
        // The centre estimated good to a kilometre: a few pixels.
        const Drawn found = draw(dir, p.place, kStormMaxdbz);
        for (double degrees : {10.0, 100.0, 190.0, 280.0}) {
            EXPECT_LT(ring(found, 0, 0, 50, degrees, 5), 90) << degrees;
            EXPECT_GT(ring(found, 0, 0, 42, degrees, 2), 150) << degrees;
        }
        // A centre given: 20 km east of the storm's.
        quicklook::Options o;
        o.inputs = {(dir / kStormMaxdbz).string()};
        o.output = (dir / "given.png").string();
        o.centre = quicklook::offset_km({static_cast<double>(p.place.lat), static_cast<double>(p.place.lon)}, 20, 0);
        std::ostringstream out, err;
        ASSERT_EQ(quicklook::run_quicklook(o, out, err), 0) << err.str();
        Drawn given = draw(dir, p.place, kStormMaxdbz);
        given.png = std::make_unique<Png>(dir / "given.png");
        EXPECT_LT(ring(given, 20, 0, 50, 100, 1), 90);
        EXPECT_LT(ring(given, 20, 0, 50, 280, 1), 90);
        EXPECT_GT(ring(given, 0, 0, 50, 190, 2), 150);  // 70 km from the given centre
        // Without the wind display product, no rings.
        std::filesystem::remove(dir / kStormWind);
        const Drawn none = draw(dir, p.place, kStormMaxdbz);
        for (double degrees : {10.0, 100.0, 190.0, 280.0}) EXPECT_GT(ring(none, 0, 0, 50, degrees, 5), 150) << degrees;
    }
}

TEST(PlanPicture, AxesAreTickedAtTheLatitudesAndLongitudesTheyName) {
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        convert_storm(dir, p.place);
        const Drawn d = draw(dir, p.place, kStormVolume);
        const auto& l = d.layout;
        ASSERT_GE(l.lat_ticks.size(), 3u);
        ASSERT_GE(l.lon_ticks.size(), 3u);
        for (double lat : l.lat_ticks) {
            const std::string label = quicklook::latitude_label(lat, l.lat_step);
            EXPECT_EQ(label.back(), p.north_or_south[0]) << label;
            EXPECT_LT(d.png->darkest_around(l.map.x - 3, l.y_of(lat), 1), 60) << label;
            EXPECT_NEAR(l.at(l.map.x, l.y_of(lat)).lat, lat, 1e-9);
        }
        std::string sides;
        for (double lon : l.lon_ticks) {
            const std::string label = quicklook::longitude_label(lon, l.lon_step);
            if (std::string(p.east_or_west) != "EW") {
                EXPECT_EQ(label.back(), p.east_or_west[0]) << label;
            } else if (std::fabs(lon - p.dateline) < 1e-9) {
                // Neither east nor west: "180°", "180.00°".
                EXPECT_EQ(label.rfind("180", 0), 0u) << label;
                EXPECT_EQ(label.substr(label.size() - 2), "\u00b0") << label;
            } else {
                EXPECT_EQ(label.back(), lon < p.dateline ? 'E' : 'W') << label;
                sides += label.back();
            }
            EXPECT_LT(d.png->darkest_around(l.x_of(lon), l.map.bottom() + 3, 1), 60) << label;
        }
        if (std::string(p.east_or_west) == "EW") {
            EXPECT_NE(sides.find('E'), std::string::npos);
            EXPECT_NE(sides.find('W'), std::string::npos);
        }
        // The storm's latitude is a tick, and the centre's cross lies on it.
        const double origin_lat = static_cast<double>(p.place.lat);
        EXPECT_NE(std::find_if(l.lat_ticks.begin(), l.lat_ticks.end(),
                               [&](double t) { return std::fabs(t - origin_lat) < 1e-9; }),
                  l.lat_ticks.end());
        EXPECT_NEAR(l.y_of(origin_lat), d.y(0, 0), 1e-6);
    }
}

Rgb speed_colour(double v, quicklook::SpeedUnit unit) { return quicklook::wind_speed_scale(unit).colour(v); }

TEST(PlanPicture, WindAtAHeightIsShadedWithItsSpeedAndMissingWindIsNotCalm) {
    for (const Placement& p : placements()) {
        TempDir dir;
        convert_storm(dir, p.place);
        struct Case {
            std::string product;
            quicklook::SpeedUnit unit;
            double factor;
        };
        for (const Case& c : {Case{kStormVolume, quicklook::SpeedUnit::metres_per_second, 1.0},
                              Case{kStormWind, quicklook::SpeedUnit::knots, 1.94384},
                              Case{copy_of_volume(dir), quicklook::SpeedUnit::metres_per_second, 1.0}}) {
            SCOPED_TRACE(std::string(p.name) + ", " + c.product);
            const Drawn d = draw(dir, p.place, c.product, Picture::automatic, 2.0);
            ASSERT_TRUE(d.data.height_km.has_value());
            EXPECT_DOUBLE_EQ(*d.data.height_km, 2.0);
            EXPECT_EQ(d.polar(45, 200), speed_colour(storm_tangential(45) * c.factor, c.unit));
            // (Each probe's cell centre lies within 1.4 km of it: the speeds
            // chosen stay in their class over that distance.)
            EXPECT_EQ(d.polar(13, 70), speed_colour(storm_tangential(13) * c.factor, c.unit));
            EXPECT_EQ(d.polar(13, 250), speed_colour(storm_tangential(13) * c.factor, c.unit));
            EXPECT_EQ(d.km(0, -76), kMissing);
            EXPECT_NE(d.km(0, -76), speed_colour(0.0, c.unit));
            // Barbs where the wind is, none where it is missing.
            int dark = 0;
            for (double py = d.layout.map.y + 2; py < d.layout.map.bottom() - 2; py += 1) {
                for (double px = d.layout.map.x + 2; px < d.layout.map.right() - 2; px += 1) {
                    if (d.png->darkest_around(px, py, 0) < 60) ++dark;
                }
            }
            EXPECT_GT(dark, 2000);
            EXPECT_GT(d.png->darkest_around(d.x(55, -75), d.y(55, -75), 8), 150);
        }
    }
}

TEST(PlanPicture, StormRelativeWindsOfTheVolumeProduct) {
    TempDir dir;
    convert_storm(dir, StormPlace{});
    const Drawn t = draw(dir, StormPlace{}, kStormVolume, Picture::tangential, 1.0);
    EXPECT_EQ(t.polar(60, 200), quicklook::tangential_wind_scale().colour(storm_tangential(60)));
    EXPECT_EQ(t.polar(15, 300), quicklook::tangential_wind_scale().colour(storm_tangential(15)));
    EXPECT_EQ(t.km(0, -76), kMissing);
    const Drawn r = draw(dir, StormPlace{}, kStormVolume, Picture::radial, 1.0);
    // No radial wind at all: the two classes beside zero only.
    const auto radial = quicklook::radial_wind_scale();
    for (double degrees : {30.0, 150.0, 270.0}) {
        const Rgb c = r.polar(40, degrees);
        EXPECT_TRUE(c == radial.colour(-0.1) || c == radial.colour(0.1));
    }
}

TEST(PlanPicture, VectorAndPdfAndSvgOutputsAreWholeFilesOfTheirFormat) {
    TempDir dir;
    convert_storm(dir, StormPlace{});
    for (const char* name : {"p.svg", "p.pdf", "p.PNG"}) {
        quicklook::Options o;
        o.inputs = {(dir / kStormWind).string()};
        o.output = (dir / name).string();
        o.vectors = true;
        std::ostringstream out, err;
        ASSERT_EQ(quicklook::run_quicklook(o, out, err), 0) << err.str();
        const std::string bytes = dir.read(name);
        if (std::string(name) == "p.svg") {
            EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
            EXPECT_NE(bytes.find("</svg>"), std::string::npos);
        } else if (std::string(name) == "p.pdf") {
            EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
            EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
        } else {
            EXPECT_EQ(bytes.substr(1, 3), "PNG");
        }
    }
}

}  // namespace
}  // namespace radar::testing

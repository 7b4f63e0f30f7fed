// The profile picture of a leg placed by construction: the three
// radius-height sections with each feature in its cell and colour, missing
// cells drawn as missing, the aircraft's altitude on every section and its
// wind speed in the panel beneath.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cf/cfcast.h"
#include "quicklook/quicklook.h"
#include "support/storm_fixture.h"

namespace radar::testing {
namespace {

using quicklook::Rgb;

// Row 1 (the inbound row): radial wind -10 m/s out to column 20 and 3 m/s
// beyond; tangential wind 45 m/s in columns 10 to 15, 15 elsewhere;
// reflectivity 48 dBZ in columns 5 to 8 up to level 4, 25 elsewhere;
// columns 30 to 33 missing.  Row 2 all missing.  The aircraft flies at
// 2.0 km out to point 35 (its altitude missing beyond) in a wind of 30 and
// 40 m/s (50 m/s).
KnownAnalysis leg() {
    KnownAnalysis a(40, 2, 10, "TESTLEG");
    a.header.reals[6] = 0.6f;  // dz
    a.header.reals[9] = 0.4f;  // z0
    for (int k = 1; k <= 10; ++k) {
        for (int i = 1; i <= 40; ++i) {
            a.set_missing(i, 2, k);
            if (i >= 30 && i <= 33) {
                a.set_missing(i, 1, k);
                continue;
            }
            RuvGroup& g = a.at(i, 1, k);
            g.u = i <= 20 ? -10.0f : 3.0f;
            g.v = i >= 10 && i <= 15 ? 45.0f : 15.0f;
            g.w = 1.0f;
            a.set_dbz_tenths(i, 1, k, i >= 5 && i <= 8 && k <= 4 ? 480 : 250);
        }
    }
    return a;
}

std::string track() {
    return flight_track_text([](int group, int t) {
        if (group == 1) return t <= 35 ? 2.0f : -999.9f;
        if (group == 5) return 30.0f;
        if (group == 6) return 40.0f;
        return 0.0f;
    });
}

struct DrawnSection {
    quicklook::SectionData data;
    quicklook::SectionLayout layout;
    std::unique_ptr<Png> png;

    double x(int i) const { return layout.x_of(data.radius[static_cast<std::size_t>(i - 1)]); }
    double y(int panel, int k) const { return layout.y_of(panel, data.height[static_cast<std::size_t>(k - 1)]); }
    Rgb cell(int panel, int i, int k) const { return png->around(x(i), y(panel, k), 3); }
};

// Draws `product` of `dir` (the leg converted when it is leg.nc).
DrawnSection draw_leg(const TempDir& dir, const std::string& product = "leg.nc") {
    if (product == "leg.nc") convert_leg(dir, leg(), track(), "leg.nc");
    const std::string stem = product.substr(0, product.size() - 3);
    quicklook::Options o;
    o.inputs = {(dir / product).string()};
    std::ostringstream out, err;
    EXPECT_EQ(quicklook::run_quicklook(o, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), (dir / (stem + "_section.png")).string() + "\n");
    DrawnSection d;
    const NcFile nc = NcFile::open_for_reading(dir / product, product);
    const quicklook::ProductInfo info = quicklook::read_info(nc, product);
    d.data = quicklook::read_section(nc, info);
    d.layout = quicklook::section_layout(d.data, info);
    d.png = std::make_unique<Png>(dir / (stem + "_section.png"));
    return d;
}

TEST(SectionPicture, EachFieldInItsCellsAndColours) {
    TempDir dir;
    const DrawnSection d = draw_leg(dir);
    const auto tangential = quicklook::tangential_wind_scale();
    const auto radial = quicklook::radial_wind_scale();
    const auto dbz = quicklook::reflectivity_scale();
    EXPECT_EQ(d.cell(0, 12, 5), tangential.colour(45));
    EXPECT_EQ(d.cell(0, 25, 5), tangential.colour(15));
    EXPECT_EQ(d.cell(1, 5, 7), radial.colour(-10));
    EXPECT_EQ(d.cell(1, 25, 7), radial.colour(3));
    EXPECT_EQ(d.cell(2, 6, 2), dbz.colour(48));
    EXPECT_EQ(d.cell(2, 6, 8), dbz.colour(25));
    for (int panel = 0; panel < 3; ++panel) {
        EXPECT_EQ(d.cell(panel, 31, 6), quicklook::kMissingColour) << panel;
        EXPECT_EQ(d.png->at(d.layout.bars[panel].centre_x(), d.layout.bars[panel].y_of_class(0)),
                  (panel == 0 ? tangential : panel == 1 ? radial : dbz).colours.front());
    }
}

TEST(SectionPicture, TheAircraftsAltitudeCrossesEverySectionAndItsWindIsBeneath) {
    TempDir dir;
    const DrawnSection d = draw_leg(dir);
    for (int panel = 0; panel < 3; ++panel) {
        EXPECT_LT(d.png->darkest_around(d.x(20), d.layout.y_of(panel, 2.0), 1), 90) << panel;
        EXPECT_GT(d.png->darkest_around(d.x(38), d.layout.y_of(panel, 2.0), 1), 150) << panel;
    }
    EXPECT_LT(d.png->darkest_around(d.x(10), d.layout.flight_y_of(50.0), 1), 90);
    EXPECT_GT(d.png->darkest_around(d.x(10), d.layout.flight_y_of(25.0), 1), 150);
}

TEST(SectionPicture, AnalysisSpeedAtTheAircraftsAltitudeInterpolatesInHeight) {
    TempDir dir;
    const DrawnSection d = draw_leg(dir);
    const std::vector<float> s = quicklook::speed_at_flight_level(d.data);
    EXPECT_NEAR(s[11], std::hypot(10.0, 45.0), 1e-3);  // column 12
    EXPECT_TRUE(std::isnan(s[30]));                     // column 31: missing
    EXPECT_TRUE(std::isnan(s[37]));                     // column 38: no altitude

    quicklook::SectionData small;
    small.radius = {0.0, 1.0};
    small.height = {1.0, 2.0, 3.0};
    small.speed = {10.0f, 20.0f, NAN, 10.0f, 20.0f, 30.0f};
    small.altitude_km = {1.5f, 0.5f};
    const std::vector<float> t = quicklook::speed_at_flight_level(small);
    EXPECT_FLOAT_EQ(t[0], 15.0f);
    EXPECT_TRUE(std::isnan(t[1]));  // below the lowest level
    small.altitude_km = {2.5f, 3.0f};
    const std::vector<float> u = quicklook::speed_at_flight_level(small);
    EXPECT_TRUE(std::isnan(u[0]));  // one level of the pair missing
    EXPECT_FLOAT_EQ(u[1], 30.0f);
}

// The CF copy of the profile product draws the same sections, pixel for
// pixel, and the same flight-level trace.
TEST(SectionPicture, TheCopyOfAProfileProductDrawsTheSamePanels) {
    TempDir dir;
    const DrawnSection product = draw_leg(dir);
    std::ostringstream out, err;
    const std::vector<std::string> args = {(dir / "leg.nc").string()};
    ASSERT_EQ(run_cfcast(args, out, err), 0) << err.str();
    const DrawnSection copy = draw_leg(dir, "leg_cf.nc");
    std::size_t differ = 0;
    for (const quicklook::Box& b : {product.layout.panels[0], product.layout.panels[1], product.layout.panels[2],
                                    product.layout.flight}) {
        for (double y = b.y; y < b.bottom(); ++y) {
            for (double x = b.x; x < b.right(); ++x) differ += product.png->at(x, y) != copy.png->at(x, y);
        }
    }
    EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace radar::testing

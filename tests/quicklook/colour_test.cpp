// The colour scales: each class edge read at and just below it, the top
// class, the invariants every scale keeps, the names of the wind classes,
// and the same class for a wind in either unit.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "quicklook/colour.h"

namespace radar::quicklook {
namespace {

// Checks the colour scales in two ways: against hand-written pairs of value and colour, and
// against rules that hold whatever the colours are. One table of cases feeds the first two tests.
// The first reads its probes, while the second leaves them aside and adds more scales that carry
// no probes. The last test sets the wind speed classes in knots beside those in m/s, by index and
// by name. The table is built anew on each call, so no test can disturb another.
struct Probe {
    double value;
    std::uint32_t colour;
};

struct ScaleCase {
    const char* name;
    ColourScale scale;
    std::vector<Probe> probes;
};

// Probes come mostly in pairs that bracket an edge. Those in m/s bracket the knot thresholds:
// 17.49 m/s is 33.998 kt and 17.50 m/s is 34.017 kt, so the edge at 34 kt must fall between them.
// Values far out, such as 120 dBZ, show that the end classes are open.
std::vector<ScaleCase> cases() {
    return {
        {"reflectivity",
         reflectivity_scale(),
         {{-30.0, 0xe4f6f6}, {4.99, 0xe4f6f6}, {5.0, 0x04e9e7}, {9.99, 0x04e9e7}, {10.0, 0x019ff4},
          {34.99, 0x008e00}, {35.0, 0xfdf802}, {39.99, 0xfdf802}, {40.0, 0xe5bc00}, {69.99, 0xf800fd}, {70.0, 0x9854c6}, {74.99, 0x9854c6},
          {75.0, 0xffc4ff}, {120.0, 0xffc4ff}}},
        {"wind speed in knots",
         wind_speed_scale(SpeedUnit::knots),
         {{0.0, 0xdcebf5}, {9.99, 0xdcebf5}, {10.0, 0xa6cee3}, {33.99, 0x5fa2d0}, {34.0, 0xb2df8a},
          {49.99, 0xb2df8a}, {50.0, 0x33a02c}, {63.99, 0x33a02c}, {64.0, 0xffe34d}, {82.99, 0xffe34d},
          {83.0, 0xff9f1c}, {95.99, 0xff9f1c}, {96.0, 0xe31a1c}, {112.99, 0xe31a1c}, {113.0, 0xb0127a},
          {136.99, 0xb0127a}, {137.0, 0x5b1a8c}, {200.0, 0x5b1a8c}}},
        {"wind speed in m/s",
         wind_speed_scale(SpeedUnit::metres_per_second),
         {{17.49, 0x5fa2d0}, {17.50, 0xb2df8a}, {32.92, 0x33a02c}, {32.93, 0xffe34d}, {42.69, 0xffe34d},
          {42.70, 0xff9f1c}, {70.47, 0xb0127a}, {70.48, 0x5b1a8c}}},
        {"tangential wind",
         tangential_wind_scale(),
         {{-60.01, 0x053061}, {-0.01, 0xd1e5f0}, {0.0, 0xfddbc7}, {9.99, 0xfddbc7}, {60.0, 0x67001f}}},
        {"vertical wind",
         vertical_wind_scale(),
         {{-10.01, 0x053061}, {-0.01, 0xd1e5f0}, {0.0, 0xfddbc7}, {0.49, 0xfddbc7}, {10.0, 0x67001f}}},
    };
}

std::string hex(Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

TEST(ColourScales, GiveEachValueItsClassAtAndJustBelowEveryEdge) {
    for (const ScaleCase& c : cases()) {
        for (const Probe& p : c.probes) {
            // Both sides pass through hex() so that a failure prints two readable six-digit
            // colours.
            EXPECT_EQ(hex(c.scale.colour(p.value)), hex(rgb_hex(p.colour))) << c.name << " at " << p.value;
        }
    }
}

TEST(ColourScales, HaveOneMoreColourThanEdgesRisingEdgesAndNoColourOfTheirOwnForMissing) {
    std::vector<ScaleCase> all = cases();
    for (SpeedUnit unit : {SpeedUnit::metres_per_second, SpeedUnit::knots}) {
        // The probe lists stay empty here: these scales are held to the rules below, not to
        // particular colours.
        all.push_back({"radial wind", radial_wind_scale(unit), {}});
        all.push_back({"tangential wind", tangential_wind_scale(unit), {}});
        all.push_back({"wind component", component_wind_scale(unit), {}});
    }
    // The first range spans zero and the second does not. The symmetry check further down applies
    // only to a scale with an edge at exactly zero.
    all.push_back({"a field of its own", scale_for_range(-3.0, 12.0, "K"), {}});
    all.push_back({"a field of one sign", scale_for_range(200.0, 310.0, "K"), {}});
    for (const ScaleCase& c : all) {
        SCOPED_TRACE(c.name);
        const ColourScale& s = c.scale;
        // Has to stop the test: with no edges, the unsigned size() - 1 below would wrap round.
        ASSERT_FALSE(s.edges.empty());
        EXPECT_EQ(s.colours.size(), s.edges.size() + 1);
        for (std::size_t e = 1; e < s.edges.size(); ++e) EXPECT_LT(s.edges[e - 1], s.edges[e]);
        // Only neighbours are compared, since two alike would hide the edge between them.
        for (std::size_t k = 1; k < s.colours.size(); ++k) EXPECT_NE(s.colours[k - 1], s.colours[k]) << k;
        for (const Rgb& colour : s.colours) {
            EXPECT_NE(colour, kMissingColour);
            EXPECT_NE(colour, kPageColour);
        }
        // Every edge starts its own class, the value just below it the one before.
        for (std::size_t e = 0; e < s.edges.size(); ++e) {
            // The class is the number of edges at or below the value. With edges 5 and 10, 5.0 is
            // in class 1 and the next double below it in class 0.
            EXPECT_EQ(s.class_of(s.edges[e]), e + 1);
            EXPECT_EQ(s.class_of(std::nextafter(s.edges[e], -1e300)), e);
        }
        // A diverging scale: zero starts the middle class, as many on each side.
        const auto zero = std::find(s.edges.begin(), s.edges.end(), 0.0);
        // With five edges zero must be at index 2, as 2 * 2 == 5 - 1, and edge e must be the exact
        // negative of the one as far from the other end.
        if (zero != s.edges.end()) {
            EXPECT_EQ(static_cast<std::size_t>(zero - s.edges.begin()) * 2, s.edges.size() - 1);
            for (std::size_t e = 0; e < s.edges.size(); ++e) EXPECT_EQ(s.edges[e], -s.edges[s.edges.size() - 1 - e]);
        }
    }
}

TEST(WindSpeedScale, NamesTheClassesForecastersUseAndKeepsThemInEitherUnit) {
    struct Named {
        double knots;
        const char* name;  // nullptr: below a tropical storm
    };
    const Named named[] = {{33.9, nullptr},          {34.0, "Tropical storm"}, {63.9, "Tropical storm"},
                           {64.0, "Category 1"},     {82.9, "Category 1"},     {83.0, "Category 2"},
                           {96.0, "Category 3"},     {112.9, "Category 3"},    {113.0, "Category 4"},
                           {136.9, "Category 4"},    {137.0, "Category 5"},    {180.0, "Category 5"}};
    const ColourScale kt = wind_speed_scale(SpeedUnit::knots), ms = wind_speed_scale(SpeedUnit::metres_per_second);
    EXPECT_EQ(kt.title, "kt");
    EXPECT_EQ(ms.title, "m/s");
    for (const Named& n : named) {
        const std::size_t k = kt.class_of(n.knots);
        // The m/s edges may not be rounded up: 34 kt is 17.491 m/s, which an edge at 17.5 would
        // put one class too low.
        EXPECT_EQ(ms.class_of(n.knots / 1.94384), k) << n.knots << " kt";
        std::string name_kt, name_ms;
        for (const ClassName& c : kt.names) {
            // Both ends of a name's class range are included. A class outside every range leaves
            // the string empty, which is what a nullptr in the table expects.
            if (k >= c.first && k <= c.last) name_kt = c.name;
        }
        for (const ClassName& c : ms.names) {
            if (k >= c.first && k <= c.last) name_ms = c.name;
        }
        EXPECT_EQ(name_kt, n.name ? n.name : "") << n.knots << " kt";
        // In m/s the name says its threshold in knots.
        if (n.name) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(name_ms.rfind(std::string(n.name) + " (", 0), 0u) << name_ms;
        }
    }
    EXPECT_EQ(ms.names[1].name, "Category 1 (64 kt)");
}

}  // namespace
}  // namespace radar::quicklook

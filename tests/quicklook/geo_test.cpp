// The map frame's arithmetic: tick steps and positions, and the latitude
// and longitude labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quicklook/geo.h"

namespace radar::quicklook {
namespace {

// Checks the tick steps, tick positions and axis labels against values worked out by hand. The
// step that tick_step returns is passed on to ticks, so a wrong step shows in the positions too.
// The label test gives one number to both the latitude and the longitude label, even beyond 90
// degrees, to show that only longitude wraps.
struct TickCase {
    double lo, hi;
    int max_ticks;
    double step;
    std::vector<double> values;
};

TEST(Ticks, AreRoundMultiplesOfTheLargestFittingStep) {
    const std::vector<TickCase> cases = {
        {26.1, 27.9, 7, 0.25, {26.25, 26.5, 26.75, 27.0, 27.25, 27.5, 27.75}},
        {-89.9, -86.6, 7, 0.5, {-89.5, -89.0, -88.5, -88.0, -87.5, -87.0}},
        {-15.8, -14.2, 7, 0.25, {-15.75, -15.5, -15.25, -15.0, -14.75, -14.5, -14.25}},
        {144.3, 145.9, 4, 0.5, {144.5, 145.0, 145.5}},
        {179.2, 181.3, 5, 0.5, {179.5, 180.0, 180.5, 181.0}},
        {0.0, 238.0, 10, 25.0, {0, 25, 50, 75, 100, 125, 150, 175, 200, 225}},
        {0.3, 3.3, 5, 1.0, {1.0, 2.0, 3.0}},
        {-0.4, 0.4, 5, 0.2, {-0.4, -0.2, 0.0, 0.2, 0.4}},
    };
    for (const TickCase& c : cases) {
        // For 0 to 238 with at most 10 ticks, a step of 25 gives exactly ten, 0 to 225, where 20
        // would give twelve.
        const double step = tick_step(c.lo, c.hi, c.max_ticks);
        EXPECT_DOUBLE_EQ(step, c.step) << c.lo << ".." << c.hi;
        const std::vector<double> got = ticks(c.lo, c.hi, step);
        ASSERT_EQ(got.size(), c.values.size()) << c.lo << ".." << c.hi;
        for (std::size_t n = 0; n < got.size(); ++n) EXPECT_NEAR(got[n], c.values[n], 1e-9);
        // Negative zero equals 0.0, so only the sign bit tells them apart. A first tick other than
        // zero is replaced by 1.0, which passes.
        EXPECT_FALSE(std::signbit(got[0] == 0.0 ? got[0] : 1.0)) << "zero without a sign";
    }
}

struct LabelCase {
    double value, step;
    const char* latitude;
    const char* longitude;
};

// Longitudes wrap at 180: 181 becomes 181 - 360 = -179, hence 179°W. A value that rounds to zero
// at the step's decimals loses both hemisphere and decimals, so -0.00001 gives a bare 0°.
TEST(Labels, NameTheHemisphereWithTheDecimalsOfTheStep) {
    const std::vector<LabelCase> cases = {
        {26.5, 0.5, "26.5°N", "26.5°E"},
        {-15.25, 0.25, "15.25°S", "15.25°W"},
        {-88.25, 0.25, "88.25°S", "88.25°W"},
        {145.0, 1.0, "145°N", "145°E"},
        {26.0, 0.5, "26.0°N", "26.0°E"},
        {0.0, 1.0, "0°", "0°"},
        {-0.00001, 0.5, "0°", "0°"},
        {180.0, 1.0, "180°N", "180°"},
        {-180.0, 0.5, "180.0°S", "180.0°"},
        {181.0, 1.0, "181°N", "179°W"},
        {-180.5, 0.5, "180.5°S", "179.5°E"},
        {360.5, 0.5, "360.5°N", "0.5°E"},
        {-0.2, 0.2, "0.2°S", "0.2°W"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(latitude_label(c.value, c.step), c.latitude) << c.value;
        EXPECT_EQ(longitude_label(c.value, c.step), c.longitude) << c.value;
    }
    EXPECT_EQ(step_number(2.5, 0.5), "2.5");
    EXPECT_EQ(step_number(50.0, 25.0), "50");
    EXPECT_EQ(step_number(-0.0, 1.0), "0");
}

}  // namespace
}  // namespace radar::quicklook

// The fixed-layout edit descriptors Iw, Fw.d and Ew.d.  Every expected
// string is what a Fortran runtime writes for the same 4-byte value in the
// same field: rounding on the exact binary value with ties to even, signed
// zeros, tiny and huge values, NaN and infinities, and fields too narrow.
#include "text/fortran_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace radar {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();
constexpr float kHuge = std::numeric_limits<float>::max();

struct RealCase {
    char edit;  // 'F' or 'E'
    int width;
    int decimals;  // d of Fw.d / Ew.d
    float value;
    const char* expected;
};

std::string format(const RealCase& c) {
    const auto v = static_cast<double>(c.value);
    return c.edit == 'F' ? format_f(v, c.width, c.decimals) : format_e(v, c.width, c.decimals);
}

// The forms of the header listing: F10.3, F10.2, E14.6 and E13.5.
const RealCase kListingForms[] = {
    // F10.3, the spacing line on standard output.
    {'F', 10, 3, 2.0f, "     2.000"},
    {'F', 10, 3, 0.0f, "     0.000"},
    {'F', 10, 3, -0.0f, "    -0.000"},
    {'F', 10, 3, 0.0004f, "     0.000"},
    {'F', 10, 3, -0.0004f, "    -0.000"},
    {'F', 10, 3, 0.0625f, "     0.062"},  // exact tie: to even
    {'F', 10, 3, 2.0625f, "     2.062"},
    {'F', 10, 3, 0.0015f, "     0.002"},  // stored just above the tie
    {'F', 10, 3, 0.0025f, "     0.002"},  // stored just below the tie
    {'F', 10, 3, 0.99999996f, "     1.000"},
    {'F', 10, 3, -88.25f, "   -88.250"},
    {'F', 10, 3, 999999.9375f, "999999.938"},
    {'F', 10, 3, -99999.5f, "-99999.500"},
    {'F', 10, 3, 1000000.0f, "**********"},
    {'F', 10, 3, -100000.0f, "**********"},
    {'F', 10, 3, 1.0e30f, "**********"},
    {'F', 10, 3, 1.0e-40f, "     0.000"},
    {'F', 10, 3, kTiny, "     0.000"},
    {'F', 10, 3, kNaN, "       NaN"},
    {'F', 10, 3, kInf, "  Infinity"},
    {'F', 10, 3, -kInf, " -Infinity"},
    // F10.2, the same line in the header echo file.
    {'F', 10, 2, 2.0f, "      2.00"},
    {'F', 10, 2, -0.0f, "     -0.00"},
    {'F', 10, 2, 0.125f, "      0.12"},
    {'F', 10, 2, -0.125f, "     -0.12"},
    {'F', 10, 2, 0.015f, "      0.01"},
    {'F', 10, 2, 0.025f, "      0.03"},
    {'F', 10, 2, 12.345f, "     12.35"},
    {'F', 10, 2, 1000000.0f, "1000000.00"},
    {'F', 10, 2, 9999999.0f, "9999999.00"},
    {'F', 10, 2, -100000.0f, "-100000.00"},
    {'F', 10, 2, 1.0e7f, "**********"},
    {'F', 10, 2, kHuge, "**********"},
    // E14.6.
    {'E', 14, 6, 1234.5f, "  0.123450E+04"},
    {'E', 14, 6, 0.0f, "  0.000000E+00"},
    {'E', 14, 6, -0.0f, " -0.000000E+00"},
    {'E', 14, 6, 45000.0f, "  0.450000E+05"},
    {'E', 14, 6, -88.25f, " -0.882500E+02"},
    {'E', 14, 6, 0.0004f, "  0.400000E-03"},
    {'E', 14, 6, 100000.5f, "  0.100000E+06"},  // exact tie: to even
    {'E', 14, 6, 100002.5f, "  0.100002E+06"},
    {'E', 14, 6, 9999999.0f, "  0.100000E+08"},  // rounds into the next decade
    {'E', 14, 6, 0.99999996f, "  0.100000E+01"},
    {'E', 14, 6, 1.0e-40f, "  0.999995E-40"},
    {'E', 14, 6, kTiny, "  0.140130E-44"},
    {'E', 14, 6, kHuge, "  0.340282E+39"},
    {'E', 14, 6, -kHuge, " -0.340282E+39"},
    {'E', 14, 6, kNaN, "           NaN"},
    {'E', 14, 6, kInf, "      Infinity"},
    {'E', 14, 6, -kInf, "     -Infinity"},
    // E13.5.
    {'E', 13, 5, -10.0f, " -0.10000E+02"},
    {'E', 13, 5, 0.0f, "  0.00000E+00"},
    {'E', 13, 5, 10000.5f, "  0.10000E+05"},
    {'E', 13, 5, 99999.5f, "  0.10000E+06"},
    {'E', 13, 5, -99999.5f, " -0.10000E+06"},
    {'E', 13, 5, 1.0e-40f, "  0.99999E-40"},
    {'E', 13, 5, -kHuge, " -0.34028E+39"},
    {'E', 13, 5, kNaN, "          NaN"},
    {'E', 13, 5, -kInf, "    -Infinity"},
};

// Fields only just wide enough (or not): the optional zero before the point
// is dropped when that makes the value fit, an F field with no decimals
// still ends in a point, and an infinity shortens to "Inf".
const RealCase kNarrowFields[] = {
    {'F', 4, 3, 0.125f, ".125"},
    {'F', 4, 3, 0.0f, ".000"},
    {'F', 4, 3, -0.125f, "****"},
    {'F', 3, 1, -0.4f, "-.4"},
    {'F', 4, 1, -0.4f, "-0.4"},
    {'F', 3, 1, 12.0f, "***"},
    {'F', 5, 0, 0.4f, "   0."},
    {'F', 5, 0, -0.4f, "  -0."},
    {'F', 5, 0, 1.5f, "   2."},
    {'F', 5, 0, 2.5f, "   2."},
    {'F', 2, 0, 0.4f, "0."},
    {'F', 2, 0, -0.4f, "**"},
    {'F', 1, 0, 0.4f, "*"},
    {'E', 11, 6, 2.0f, ".200000E+01"},
    {'E', 11, 6, -0.5f, "***********"},
    {'E', 10, 6, 2.0f, "**********"},
    {'E', 9, 3, -0.4f, "-.400E+00"},
    {'E', 8, 3, 0.4f, ".400E+00"},
    {'E', 7, 3, 0.4f, "*******"},
    {'F', 9, 1, kInf, " Infinity"},
    {'F', 8, 1, kInf, "Infinity"},
    {'F', 8, 1, -kInf, "    -Inf"},
    {'F', 7, 1, kInf, "    Inf"},
    {'F', 4, 1, -kInf, "-Inf"},
    {'F', 3, 1, -kInf, "***"},
    {'F', 3, 1, kNaN, "NaN"},
    {'F', 2, 1, kNaN, "**"},
    {'F', 2, 1, kInf, "**"},
};

TEST(FortranFormat, ListingForms) {
    for (const auto& c : kListingForms) {
        EXPECT_EQ(format(c), c.expected) << c.edit << c.width << '.' << c.decimals << " of " << c.value;
    }
}

TEST(FortranFormat, NarrowFields) {
    for (const auto& c : kNarrowFields) {
        EXPECT_EQ(format(c), c.expected) << c.edit << c.width << '.' << c.decimals << " of " << c.value;
    }
}

TEST(FortranFormat, IntegerForm) {
    struct Case {
        std::int64_t value;
        int width;
        int min_digits;
        const char* expected;
    };
    const Case cases[] = {
        {0, 10, 1, "         0"},
        {24, 10, 1, "        24"},
        {-100, 10, 1, "      -100"},
        {std::numeric_limits<std::int32_t>::max(), 10, 1, "2147483647"},
        {-999999999, 10, 1, "-999999999"},
        {std::numeric_limits<std::int32_t>::min(), 10, 1, "**********"},  // 11 characters
        {999, 3, 1, "999"},
        {-99, 3, 1, "-99"},
        {-100, 3, 1, "***"},
        {7, 5, 3, "  007"},
        {-7, 5, 3, " -007"},
        {-7, 4, 3, "-007"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_i(c.value, c.width, c.min_digits), c.expected)
            << "I" << c.width << '.' << c.min_digits << " of " << c.value;
    }
}

}  // namespace
}  // namespace radar

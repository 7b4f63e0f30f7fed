// Free-format diagnostic lines: the label, then the values separated by one
// blank; reals in the shortest form that reads back to the same value, with
// ".0" on integral values so that they read as reals.
#include "text/diag.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace radar {
namespace {

// A blank goes in only where one is lacking: "ICALLTEST =" gains one, a label already ending in a
// blank gets no second, and an empty label puts none before the value.
TEST(Diag, LabelThenValuesSeparatedByOneBlank) {
    EXPECT_EQ(diag_line("IMAX,JMAX,KMAX,IUV = ", 316, 316, 37, 0), "IMAX,JMAX,KMAX,IUV = 316 316 37 0");
    EXPECT_EQ(diag_line("ICALLTEST =", 1), "ICALLTEST = 1");
    EXPECT_EQ(diag_line("", 1), "1");
    EXPECT_EQ(diag_line("INSIDE LDPLNW"), "INSIDE LDPLNW");
    // Characters print as themselves, not as their codes 48 and 49.
    EXPECT_EQ(diag_line("ACCEPTABLE1,ACCEPTABLE2 = ", '0', '1'), "ACCEPTABLE1,ACCEPTABLE2 = 0 1");
    EXPECT_EQ(diag_line("NAME = ", std::string("a b"), "c"), "NAME = a b c");
    // The smallest int is spelled as a difference because 2147483648 alone does not fit an int.
    EXPECT_EQ(diag_line("N = ", std::int64_t{-5}, -2147483647 - 1), "N = -5 -2147483648");
}

TEST(Diag, RealsInShortestRoundTripForm) {
    struct Case {
        float value;
        const char* expected;
    };
    // The sign of a negative zero is kept, and 1e+20 takes no ".0" because its exponent already
    // marks it as a real.
    const Case cases[] = {
        {45900.0f, "45900.0"}, {0.0f, "0.0"},   {-0.0f, "-0.0"},  {0.1f, "0.1"},
        {-999.9f, "-999.9"},   {26.5f, "26.5"}, {1.0e20f, "1e+20"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    // The float must be formatted as a float: 0.1f widened to double first would come out as
    // 0.10000000149011612.
    for (const auto& c : cases) {
        EXPECT_EQ(diag_line("X = ", c.value), std::string("X = ") + c.expected) << c.value;
    }
    // Doubles keep their own precision.
    EXPECT_EQ(diag_line("X = ", 0.1), "X = 0.1");
    EXPECT_EQ(diag_line("X = ", 45900.0), "X = 45900.0");
}

TEST(Diag, RealsReadBackToTheSameFloat) {
    // Covers values without a finite decimal form, such as a third, and the ends of the float
    // range: smallest normal, smallest subnormal and largest.
    const float values[] = {0.3f, 1.0f / 3.0f, -999.9f, 3.14159f, 1.17549435e-38f,
                            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    for (float v : values) {
        const std::string text = format_real(v);
        float back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        EXPECT_EQ(back, v) << text;
    }
}

TEST(Diag, DiagWritesOneLine) {
    std::ostringstream out;
    diag(out, "INCLUDEINCOMPOSITE = ", 0);
    // The second call adds to the same stream, so the expected text also shows that each line ends
    // in one newline.
    diag(out, "STIME,STIMES = ", 49530.0f, 49530.5f);
    EXPECT_EQ(out.str(), "INCLUDEINCOMPOSITE = 0\nSTIME,STIMES = 49530.0 49530.5\n");
}

}  // namespace
}  // namespace radar

// The free-format reader of the settings and flight-track files: separators,
// reads spanning lines, the rest of a line ignored, integers that must look
// like integers, D exponents and the end of the file.
#include "text/list_directed.h"

#include "text/lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

namespace radar {
namespace {

TEST(ListDirected, BlanksCommasAndTabsSeparate) {
    std::istringstream in("1, 2\t3 ,4\n");
    ListDirectedReader r(in);
    std::array<std::int32_t, 4> v{};
    ASSERT_EQ(r.read(v), ReadStatus::ok);
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
}

TEST(ListDirected, ReadGoesOnOverFollowingLines) {
    std::istringstream in("1.5\n\n   \n2.5 3.5\n");
    ListDirectedReader r(in);
    std::array<float, 3> v{};
    ASSERT_EQ(r.read(v), ReadStatus::ok);
    EXPECT_EQ(v, (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(r.line_number(), 4);
}

TEST(ListDirected, RestOfLineIgnoredAndNextReadStartsOnNewLine) {
    std::istringstream in("1 2 3 this is a comment\n4 5\n6\n");
    ListDirectedReader r(in);
    std::array<std::int32_t, 2> a{};
    ASSERT_EQ(r.read(a), ReadStatus::ok);
    EXPECT_EQ(a, (std::array<std::int32_t, 2>{1, 2}));
    std::array<std::int32_t, 1> b{};
    ASSERT_EQ(r.read(b), ReadStatus::ok);
    EXPECT_EQ(b[0], 4);  // not 3: the rest of line 1 is gone
    ASSERT_EQ(r.read(b), ReadStatus::ok);
    EXPECT_EQ(b[0], 6);  // not 5
    EXPECT_EQ(r.read(b), ReadStatus::end_of_file);
}

TEST(ListDirected, NextLineAfterAReadIsTheFollowingLine) {
    std::istringstream in("7 8\nTEXT ENTRY\n9\n");
    ListDirectedReader r(in);
    std::array<std::int32_t, 1> v{};
    ASSERT_EQ(r.read(v), ReadStatus::ok);
    EXPECT_EQ(r.next_line(), "TEXT ENTRY");
    ASSERT_EQ(r.read(v), ReadStatus::ok);
    EXPECT_EQ(v[0], 9);
    EXPECT_EQ(r.next_line(), std::nullopt);
}

TEST(ListDirected, BadValuesAndEndOfFile) {
    {
        std::istringstream in("1 2.0\n");  // an integer written as a real
        ListDirectedReader r(in);
        std::array<std::int32_t, 2> v{};
        EXPECT_EQ(r.read(v), ReadStatus::bad_value);
        EXPECT_EQ(r.bad_token(), "2.0");
    }
    {
        std::istringstream in("1 2\n");  // too few values before the end
        ListDirectedReader r(in);
        std::array<std::int32_t, 3> v{};
        EXPECT_EQ(r.read(v), ReadStatus::end_of_file);
    }
    {
        std::istringstream in("");
        ListDirectedReader r(in);
        std::array<float, 1> v{};
        EXPECT_EQ(r.read(v), ReadStatus::end_of_file);
    }
}

TEST(ListDirected, IntegerTokens) {
    struct Case {
        const char* token;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"+12", 12},
        {"-12", -12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"1.", std::nullopt},
        {"1e2", std::nullopt},
        {"-", std::nullopt},
        {"1a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_list_int(c.token), c.expected) << "'" << c.token << "'";
}

TEST(ListDirected, RealTokens) {
    struct Case {
        const char* token;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"5", 5.0f},      {"-2.5", -2.5f},   {".5", 0.5f},      {"5.", 5.0f},    {"1.5E3", 1500.0f},
        {"1.5e-1", 0.15f}, {"1.5D3", 1500.0f}, {"2d0", 2.0f},    {"+1.25", 1.25f}, {"-999.9", -999.9f},
        {".", std::nullopt}, {"1e", std::nullopt}, {"1.5x", std::nullopt}, {"e5", std::nullopt},
        {"1.5e3x", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_list_real(c.token), c.expected) << "'" << c.token << "'";
}

// An empty value between two commas, or a comma before a line's first
// value, is refused rather than read as one separator (which would shift
// every later value); a comma at the end of a line stays a separator.
TEST(ListDirected, NullValuesAreRefused) {
    struct Case {
        const char* text;
        ReadStatus status;
        std::array<float, 3> values;
    };
    const Case cases[] = {
        {"1, 2, 3\n", ReadStatus::ok, {1, 2, 3}},
        {"1,\n2,\n3\n", ReadStatus::ok, {1, 2, 3}},
        {"1 ,  2 ,3,\n", ReadStatus::ok, {1, 2, 3}},
        {"1,,2,3\n", ReadStatus::null_value, {1, 0, 0}},
        {"1, , 2, 3\n", ReadStatus::null_value, {1, 0, 0}},
        {",1,2,3\n", ReadStatus::null_value, {0, 0, 0}},
        {"1,2\n , 3\n", ReadStatus::null_value, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        ListDirectedReader r(in);
        std::array<float, 3> v{};
        EXPECT_EQ(r.read(v), c.status) << c.text;
        EXPECT_EQ(v, c.values) << c.text;
    }
}

// Lines end as text/lines.h says: Windows line ends read as Unix ones, and a
// line longer than a megabyte is refused.
TEST(ListDirected, WindowsLineEndsAndOverlongLines) {
    std::istringstream crlf("1 2\r\nfirstpass\r\n3\r\n");
    ListDirectedReader r(crlf);
    std::array<std::int32_t, 2> v{};
    ASSERT_EQ(r.read(v), ReadStatus::ok);
    EXPECT_EQ(r.next_line(), "firstpass");
    std::array<std::int32_t, 1> w{};
    ASSERT_EQ(r.read(w), ReadStatus::ok);
    EXPECT_EQ(w[0], 3);

    std::istringstream huge(std::string(kMaxLineBytes + 1, '7') + "\n");
    ListDirectedReader h(huge);
    EXPECT_EQ(h.read(w), ReadStatus::line_too_long);
}

}  // namespace
}  // namespace radar

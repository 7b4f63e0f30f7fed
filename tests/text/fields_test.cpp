// Fixed-column fields: cutting and padding, columns counted from 1, and the
// 2-column integer fields that ignore blanks and may carry a sign.
#include "text/fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace radar {
namespace {

TEST(Fields, FixedFieldCutsOrPads) {
    // The result has exactly the asked width: short text is filled with blanks on the right, long
    // text loses its end.
    EXPECT_EQ(fixed_field("abc", 5), "abc  ");
    EXPECT_EQ(fixed_field("abcdefg", 5), "abcde");
    EXPECT_EQ(fixed_field("", 3), "   ");
    EXPECT_EQ(fixed_field(" ab ", 4), " ab ");
}

TEST(Fields, ColumnsCountFromOneAndPadShortLines) {
    const std::string line = "0123456789";
    // Both bounds are inclusive, so the width is last - first + 1: columns 9 to 12 of this
    // ten-character line are "89" and two blanks. A range wholly past the end is all blanks, not
    // an error.
    EXPECT_EQ(columns(line, 1, 3), "012");
    EXPECT_EQ(columns(line, 9, 10), "89");
    EXPECT_EQ(columns(line, 9, 12), "89  ");
    EXPECT_EQ(columns(line, 11, 12), "  ");
    EXPECT_EQ(columns(line, 20, 21), "  ");
    EXPECT_EQ(columns("", 26, 27), "  ");
}

TEST(Fields, TrimTrailingBlanksKeepsLeadingOnes) {
    EXPECT_EQ(trim_trailing_blanks("  name   "), "  name");
    EXPECT_EQ(trim_trailing_blanks("    "), "");
    EXPECT_EQ(trim_trailing_blanks(""), "");
    EXPECT_EQ(trim_trailing_blanks("a b"), "a b");
}

TEST(Fields, TwoColumnIntegers) {
    struct Case {
        const char* field;
        std::optional<int> expected;
    };
    // An all-blank field is 0, but a sign without digits, a sign after the digit or a tab gives no
    // value.
    const Case cases[] = {
        {" 5", 5},  {"5 ", 5},  {"05", 5},  {"  ", 0},  {"-5", -5},
        {"+5", 5},  {"00", 0},  {"99", 99}, {"- ", std::nullopt},
        {"5-", std::nullopt},   {"a1", std::nullopt},   {"1.", std::nullopt},
        {"+-", std::nullopt},   {"\t1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_int_field(c.field), c.expected) << "'" << c.field << "'";
    }
}

TEST(Fields, WiderIntegerFieldsIgnoreInnerBlanks) {
    // Blanks are dropped wherever they stand and the digits close up, so " 1 2 " is 12.
    EXPECT_EQ(read_int_field(" 1 2 "), 12);
    EXPECT_EQ(read_int_field("- 1 2"), -12);
    EXPECT_EQ(read_int_field("2147483647"), 2147483647);
    EXPECT_EQ(read_int_field("-2147483648"), -2147483647 - 1);
    // One above the largest int is refused, not wrapped.
    EXPECT_EQ(read_int_field("2147483648"), std::nullopt);
}

}  // namespace
}  // namespace radar

// The keyword check, the KOUNT clamp and the fourteen lines of the header
// listing, on standard output and in fort.81.
#include "run/listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/analysis_bytes.h"
#include "support/expect_throw.h"
#include "files/errors.h"

namespace radar {
namespace {

using radar::testing::header_record;
using radar::testing::sized_header;
using radar::testing::TempDir;

// The four characters must be all upper or all lower case, and RUV needs its trailing blank. WIND
// gives 0 and RUV gives 1; anything else gives no encoding.
TEST(Listing, KeywordSelectsTheEncoding) {
    struct Case {
        const char* keyword;
        std::optional<int> iuv;
    };
    const Case cases[] = {
        {"WIND", 0},          {"wind", 0},          {"RUV ", 1},          {"ruv ", 1},
        {"Wind", std::nullopt}, {"WINd", std::nullopt}, {"RUV\0", std::nullopt}, {"RUVX", std::nullopt},
        {"Ruv ", std::nullopt}, {" RUV", std::nullopt}, {"    ", std::nullopt},
    };
    for (const auto& c : cases) {
        // The length is given because one keyword holds a NUL: a view made from the bare pointer
        // would end there and have three characters.
        EXPECT_EQ(encoding_from_keyword(std::string_view(c.keyword, 4)), c.iuv) << "'" << c.keyword << "'";
    }
}

// Beyond 100 either way the result is +100, not the nearer limit: -101 gives 100 while -100 stays.
// The smallest int is included because its absolute value does not fit an int.
TEST(Listing, KountClamp) {
    const std::pair<int, int> cases[] = {{150, 100},  {-150, 100}, {101, 100},   {-101, 100}, {100, 100},
                                         {-100, -100}, {0, 0},      {24, 24},     {-7, -7},
                                         {std::numeric_limits<int>::min(), 100}, {std::numeric_limits<int>::max(), 100}};
    for (const auto& [in, out] : cases) EXPECT_EQ(clamp_kount(in), out) << in;
}

// A header with awkward values in every numeric line.
Header awkward_header() {
    Header h = sized_header("WIND", 316, 316, 37);
    h.text[1] = "050828i1";
    h.text[2] = "KATRINA  x  ";
    h.text[3] = "TA  ";
    h.text[4] = std::string(32, 'X');
    h.text[5] = " 2005" + std::string(27, ' ');
    h.text[6] = std::string(28, ' ');
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus is applied.
    h.ints = {316, 316, 37, 100, -2147483647 - 1, 2147483647, -999999999, 0, -1, 1000000000};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float reals[24] = {49530.0f, 51300.5f, 26.5f, -88.25f,                                 // 1-4
                             2.0f, 0.125f, -0.0f, 1000000.0f, -99999.5f, 0.0015f,                 // 5-10
                             nan, inf, -inf, std::numeric_limits<float>::denorm_min(),           // 11-14
                             -0.0f, 100000.5f, -std::numeric_limits<float>::max(), 10000.5f, 1.0e-40f, 0.0f,  // 15-20
                             45900.0f, 1234.5f, 9999999.0f, 0.99999996f};                         // 21-24
    for (int n = 0; n < 24; ++n) h.reals[static_cast<std::size_t>(n)] = reals[n];
    return h;
}

// A value too wide for its field is printed as asterisks. Integers have ten columns, so
// -2147483648 with its eleven characters becomes ten asterisks, while 2147483647 just fits and
// runs into its neighbour. Rounding may carry: 9999999 shows as 0.100000E+08.
TEST(Listing, FourteenLinesExactly) {
    const std::vector<std::string> expected = {
        "WIND",
        "050828i1",
        "KATRINA  x  ",
        "TA  ",
        std::string(32, 'X'),
        " 2005" + std::string(27, ' '),
        std::string(28, ' '),
        "       316       316        37       100**********2147483647-999999999",
        "         0        -11000000000",
        "  0.495300E+05  0.513005E+05  0.265000E+02 -0.882500E+02",
        "     2.000     0.125    -0.000**********-99999.500     0.002",
        "           NaN      Infinity     -Infinity  0.140130E-44",
        " -0.00000E+00  0.10000E+06 -0.34028E+39  0.10000E+05  0.99999E-40  0.00000E+00",
        "  0.459000E+05  0.123450E+04  0.100000E+08  0.100000E+01",
    };
    EXPECT_EQ(header_listing(awkward_header(), false), expected);
    // The echo file's copy differs in line 11 only: two decimals.
    std::vector<std::string> echo = expected;
    // With one decimal fewer, 1000000.00 fits the ten columns that 1000000.000 overflowed. 0.125
    // lies exactly halfway and goes to the even digit, 0.12.
    echo[10] = "      2.00      0.12     -0.001000000.00 -99999.50      0.00";
    EXPECT_EQ(header_listing(awkward_header(), true), echo);
}

TEST(Listing, OpenAndListWritesBothCopies) {
    TempDir dir;
    Header h = awkward_header();
    // KOUNT is the fourth integer. At -150 it is out of range, so the listing shows whether it was
    // printed before or after the clamp.
    h.ints = {1, 1, 1, -150, 0, 0, 0, 0, 0, 0};
    dir.write("a.w", header_record(h));
    // An older echo file must be replaced, not added to: the comparison below is of the whole
    // file.
    dir.write("fort.81", "previous\n");
    std::ostringstream out;
    const ListedAnalysis a = open_and_list("a.w", dir.path(), out);
    EXPECT_EQ(a.iuv, 0);
    EXPECT_EQ(a.file.header().int_n(4), 100);  // clamped and kept for the analysis

    // Both listings are made from the header as open_and_list returned it. The fixed line checked
    // next, with its 100, keeps this from only comparing the code with itself.
    const auto shown = header_listing(a.file.header(), false);
    const auto echoed = header_listing(a.file.header(), true);
    EXPECT_EQ(shown[7], "         1         1         1       100         0         0         0");
    // The IUV line goes to standard output only; fort.81 holds just the fourteen lines.
    std::string expected_out = "IUV = 0\n";
    for (const auto& line : shown) expected_out += line + "\n";
    EXPECT_EQ(out.str(), expected_out);
    std::string expected_echo;
    for (const auto& line : echoed) expected_echo += line + "\n";
    EXPECT_EQ(dir.read("fort.81"), expected_echo);
    EXPECT_EQ(dir.listing(), "a.w\nfort.81\n");
}

// The keyword has to be checked before fort.81 is opened for writing, or the older echo would be
// lost. The last keyword ends in a tab, which does not count as the blank of RUV.
TEST(Listing, UnknownKeywordStopsWithoutTouchingTheEchoFile) {
    for (const char* keyword : {"Wind", "RUVX", "ruv\t"}) {
        TempDir dir;
        dir.write("a.w", header_record(sized_header(keyword, 1, 1, 1)));
        dir.write("fort.81", "previous\n");
        std::ostringstream out;
        EXPECT_FILE_ERROR(open_and_list("a.w", dir.path(), out), InputError, "a.w", "unknown keyword");
        // The message is printed as well as the error thrown, and nothing of the header's listing
        // comes before it.
        EXPECT_EQ(out.str(), std::string("KEYWORD IS ") + keyword + "....STOPPING\n");
        EXPECT_EQ(dir.read("fort.81"), "previous\n");
        EXPECT_EQ(dir.listing(), "a.w\nfort.81\n");
    }
}

}  // namespace
}  // namespace radar

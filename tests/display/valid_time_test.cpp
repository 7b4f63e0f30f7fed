// The date routines and the valid time of the display products.
#include "display/valid_time.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "files/errors.h"

namespace radar {
namespace {

// These day numbers anchor the rest: 2451545 - 2440588 = 10957 days, and 10957 * 86400 =
// 946684800, the value the Secs1970 test expects for 2000-01-01.
TEST(JulianDate, KnownDays) {
    EXPECT_EQ(julian_date(1970, 1, 1), 2440588);
    EXPECT_EQ(julian_date(2000, 1, 1), 2451545);
    // March: (3 - 14) / 12 truncates to 0, not -1.
    EXPECT_EQ(julian_date(2018, 3, 1), 2458179);
    EXPECT_EQ(julian_date(2018, 2, 28), 2458178);
    // 2016 is a leap year, so February 29 has a day number of its own, directly before March 1.
    EXPECT_EQ(julian_date(2016, 2, 29) + 1, julian_date(2016, 3, 1));
}

struct SameDay {
    int y1, m1, d1, y2, m2, d2;
};
// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SameDay; without it a failing case would be shown as raw bytes.
void PrintTo(const SameDay& c, std::ostream* os) {
    *os << c.y1 << '-' << c.m1 << '-' << c.d1 << " = " << c.y2 << '-' << c.m2 << '-' << c.d2;
}

class JulianDateRunsOn : public ::testing::TestWithParam<SameDay> {};

// Out-of-range months and days run on into the following month or year.
TEST_P(JulianDateRunsOn, IntoTheFollowingMonthOrYear) {
    const SameDay& c = GetParam();
    EXPECT_EQ(julian_date(c.y1, c.m1, c.d1), julian_date(c.y2, c.m2, c.d2));
}

// 2018-02-30 is two days past February 28 and lands on March 2, month 13 becomes January of the
// next year, and 1900 has no leap day, so its February 29 equals March 1.
INSTANTIATE_TEST_SUITE_P(Dates, JulianDateRunsOn,
                         ::testing::Values(SameDay{2018, 2, 30, 2018, 3, 2}, SameDay{2018, 13, 1, 2019, 1, 1},
                                           SameDay{1900, 2, 29, 1900, 3, 1}, SameDay{2018, 9, 31, 2018, 10, 1}));

TEST(Secs1970, SecondsSinceTheEpoch) {
    EXPECT_EQ(secs1970(1970, 1, 1, 0.0), 0.0);
    EXPECT_EQ(secs1970(2000, 1, 1, 0.0), 946684800.0);
    EXPECT_EQ(secs1970(2018, 9, 10, 45000.0), 1536582600.0);
    // Days before 1970 count negative while the seconds of the day still count forward: one day
    // back plus one hour gives -82800.
    EXPECT_EQ(secs1970(1969, 12, 31, 3600.0), -86400.0 + 3600.0);
    // The seconds of the day are added in 8-byte arithmetic, fractions kept.
    EXPECT_EQ(secs1970(2018, 9, 10, 0.25), 1536537600.25);
}

// Pads a name with blanks to the 80 characters the tests pass to valid_time. The name must not be
// longer than 80, since the unsigned subtraction would wrap.
std::string field(const std::string& name) { return name + std::string(80 - name.size(), ' '); }

TEST(ValidTime, FromTheIdentifierAndTheFlightDate) {
    const ValidTime v = valid_time(field("180910abc1230_xy.nc"), FlightDate{2018, 9, 10}, false);
    EXPECT_EQ(v.identifier, "180910abc1230");
    EXPECT_EQ(v.text, "2018-09-10 12:30:00");
    EXPECT_EQ(v.hour, 12);
    EXPECT_EQ(v.minute, 30);
    EXPECT_EQ(v.secs, 45000.0);
    // Midnight of the flight date plus the time of day: 1536537600 + 45000.
    EXPECT_EQ(v.dsecs, 1536582600.0);
    // The nearest 4-byte real would move it by 56 seconds.
    EXPECT_EQ(static_cast<double>(static_cast<float>(v.dsecs)), 1536582656.0);
    std::ostringstream out;
    print_valid_time(v, out);
    const std::string printed = out.str();
    EXPECT_EQ(printed.substr(0, printed.find('\n')), "YYYY = 2018-09-10 12:30:00");
    EXPECT_NE(printed.find("IYEAR,IMONTH,IDAY,IHR,IMIN = "), std::string::npos);
    EXPECT_NE(printed.find("SECS,DSECS = "), std::string::npos);
}

// One case for valid_time. The initializers below are positional, so the order of the fields
// matters.
struct TextCase {
    const char* name;
    std::string output;
    FlightDate date;
    bool from_settings;
    std::string text;
    double dsecs;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ValidTimeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValidTimeText, TextFromTheIdentifierNumberFromTheDate) {
    const TextCase& c = GetParam();
    const ValidTime v = valid_time(field(c.output), c.date, c.from_settings);
    EXPECT_EQ(v.text, c.text);
    // The text keeps its fixed width even where the identifier has blanks in place of digits.
    EXPECT_EQ(v.text.size(), 19u);
    EXPECT_EQ(v.dsecs, c.dsecs);
}

// Blank hours and minutes count as zero in dsecs but stay blank in the text. The text's year is 20
// plus two digits, so 99 gives 2099. With from_settings true, year 5 counts as 2005 and 51 as
// 1951, hence the negative seconds. In SignedHour only the hour is negative: -3600 + 1800.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidTimeText,
    ::testing::Values(TextCase{"Blanks", "180910abc    .nc", {2018, 9, 10}, false, "2018-09-10   :  :00", 1536537600.0},
                      TextCase{"ShortName", "1809", {2018, 9, 10}, false, "2018-09-     :  :00", 1536537600.0},
                      TextCase{"Century99", "990101abc1200", {2018, 9, 10}, false, "2099-01-01 12:00:00",
                               1536537600.0 + 43200.0},
                      TextCase{"DateDiffersFromIdentifier", "180910abc0001", {2005, 8, 28}, false,
                               "2018-09-10 00:01:00", 1125187200.0 + 60.0},
                      TextCase{"TwoDigitSettingsYear", "180910abc0000", {5, 8, 28}, true, "2018-09-10 00:00:00",
                               1125187200.0},
                      TextCase{"TwoDigitSettingsYear51", "180910abc0000", {51, 1, 1}, true, "2018-09-10 00:00:00",
                               -599616000.0},
                      TextCase{"FourDigitSettingsYear", "180910abc0000", {2005, 8, 28}, true, "2018-09-10 00:00:00",
                               1125187200.0},
                      TextCase{"SignedHour", "180910abc-130", {2018, 9, 10}, false, "2018-09-10 -1:30:00",
                               1536537600.0 - 3600.0 + 1800.0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ValidTime, NonNumericHourOrMinuteIsAnInputError) {
    // The bad characters fall in the hour in the first and last names and in the minute in the
    // middle two. A sign needs a digit after it: "-+" is refused, while "-1" is accepted above.
    for (const char* name : {"180910abc1x30", "180910abc12.5", "180910abc12-+", "180910abcAB30"}) {
        EXPECT_THROW(valid_time(field(name), FlightDate{2018, 9, 10}, false), InputError) << name;
    }
}

}  // namespace
}  // namespace radar

// What a product says about itself: its valid time, from the time value and
// its units or from the flight date.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "readback/product.h"

namespace radar::readback {
namespace {

// Seconds since 1970 computed apart from the code under test: whole days times 86400, plus the
// time of day. 28 August 2005 is day 13023, so 12:30 gives 1125187200 + 45000 = 1125232200. The LL
// keeps the product in 64 bits.
std::int64_t utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    return sys_days(year_month_day{year{y}, month{mo}, day{d}}).time_since_epoch().count() * 86400LL + h * 3600 +
           mi * 60 + s;
}

// seconds is empty where no valid time can be told.
struct TimeCase {
    double value;
    const char* units;
    const char* fltname;
    std::optional<std::int64_t> seconds;
};

// A date in the units needs no flight name; bare "seconds" takes the day from the first six
// characters of fltname, where year 99 is 1999 and 50 is 2050. A value may run past midnight:
// 90000 s is 25 hours, so 01:00 the next day. Hours are refused even with a usable flight date,
// and so is 30 February.
TEST(ValidTime, CountsFromTheUnitsOrFromMidnightOfTheFlightDate) {
    const std::vector<TimeCase> cases = {
        {45900.0, "seconds since 2005-08-28 00:00:00 00:00", "050828I1", utc(2005, 8, 28, 12, 45, 0)},
        {45930.0, "seconds since 2005-08-28 00:00:00 00:00", "", utc(2005, 8, 28, 12, 45, 30)},
        {90000.0, "seconds since 2005-08-28 00:00:00 00:00", "", utc(2005, 8, 29, 1, 0, 0)},
        {1125232200.0, "seconds since 1970-01-01 00:00:00", "", utc(2005, 8, 28, 12, 30, 0)},
        {600.0, "seconds since 2018-09-10 12:30", "", utc(2018, 9, 10, 12, 40, 0)},
        {45900.0, "seconds", "050828I1", utc(2005, 8, 28, 12, 45, 0)},
        {3600.0, "seconds", "990101I1", utc(1999, 1, 1, 1, 0, 0)},
        {3600.0, "seconds", "500101I1", utc(2050, 1, 1, 1, 0, 0)},
        {45900.0, "seconds", "ABCDEFGH", std::nullopt},
        {45900.0, "hours since 2005-08-28 00:00:00", "050828I1", std::nullopt},
        {45900.0, "seconds since 2005-02-30 00:00:00", "", std::nullopt},
    };
    for (const TimeCase& c : cases) {
        EXPECT_EQ(valid_time(c.value, c.units, c.fltname), c.seconds) << c.units << " / " << c.fltname;
    }
}

}  // namespace
}  // namespace radar::readback

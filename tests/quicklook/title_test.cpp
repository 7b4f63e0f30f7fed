// The title's words: the valid time from a product's time value and units,
// and the title line built from the storm, flight and time each product
// records (read from products that volcast and legcast wrote).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quicklook/title.h"
#include "storm_fixture.h"

namespace radar::testing {
namespace {

using quicklook::time_text;
using quicklook::valid_time;

struct TimeCase {
    double value;
    const char* units;
    const char* fltname;
    const char* text;  // nullptr: no valid time
};

TEST(ValidTime, CountsFromTheUnitsOrFromMidnightOfTheFlightDate) {
    const std::vector<TimeCase> cases = {
        {45900.0, "seconds since 2005-08-28 00:00:00 00:00", "050828I1", "2005-08-28 12:45 UTC"},
        {45930.0, "seconds since 2005-08-28 00:00:00 00:00", "", "2005-08-28 12:45:30 UTC"},
        {90000.0, "seconds since 2005-08-28 00:00:00 00:00", "", "2005-08-29 01:00 UTC"},
        {1125232200.0, "seconds since 1970-01-01 00:00:00", "", "2005-08-28 12:30 UTC"},
        {600.0, "seconds since 2018-09-10 12:30", "", "2018-09-10 12:40 UTC"},
        {45900.0, "seconds", "050828I1", "2005-08-28 12:45 UTC"},
        {3600.0, "seconds", "990101I1", "1999-01-01 01:00 UTC"},
        {3600.0, "seconds", "500101I1", "2050-01-01 01:00 UTC"},
        {45900.0, "seconds", "ABCDEFGH", nullptr},
        {45900.0, "hours since 2005-08-28 00:00:00", "050828I1", nullptr},
        {45900.0, "seconds since 2005-02-30 00:00:00", "", nullptr},
    };
    for (const TimeCase& c : cases) {
        const auto t = valid_time(c.value, c.units, c.fltname);
        if (c.text == nullptr) {
            EXPECT_FALSE(t.has_value()) << c.units << " / " << c.fltname;
        } else {
            ASSERT_TRUE(t.has_value()) << c.units << " / " << c.fltname;
            EXPECT_EQ(time_text(*t), c.text) << c.units << " / " << c.fltname;
        }
    }
}

quicklook::ProductInfo info_of(const std::filesystem::path& path) {
    const NcFile nc = NcFile::open_for_reading(path, path.filename().string());
    return quicklook::read_info(nc, path.filename().string());
}

TEST(Title, TakesStormFlightAndTimeFromEachProduct) {
    TempDir dir;
    convert_storm(dir, StormPlace{});
    // ETIME1 (12:45) lies within the analysis times: the volume product's time.
    EXPECT_EQ(quicklook::title_line(info_of(dir / kStormVolume)),
              "TESTSTORM  ·  flight 050828I1  ·  2005-08-28 12:45 UTC");
    // The display products record no storm or flight; their time is the
    // analysis identifier's 12:30.
    EXPECT_EQ(quicklook::title_line(info_of(dir / kStormMaxdbz)), "Recon Radar Data  ·  2005-08-28 12:30 UTC");
    EXPECT_EQ(quicklook::title_line(info_of(dir / kStormWind)), "Recon Radar Data  ·  2005-08-28 12:30 UTC");

    KnownAnalysis leg(5, 2, 3, "TESTLEG");
    leg.header.text[1] = "180910H1";
    leg.header.reals[20] = 45930.0f;  // ETIME1, within 12:30 to 13:00
    convert_leg(dir, leg, flight_track_text([](int, int) { return 1.0f; }), "leg.nc");
    EXPECT_EQ(quicklook::title_line(info_of(dir / "leg.nc")), "TESTLEG  ·  flight 180910H1  ·  2018-09-10 12:45:30 UTC");
}

TEST(Title, SaysSoWhenTheTimeIsNotRecorded) {
    quicklook::ProductInfo info;
    info.storm = "IVAN";
    info.flight = "040912I1";
    EXPECT_EQ(quicklook::title_line(info), "IVAN  ·  flight 040912I1  ·  valid time not recorded");
}

}  // namespace
}  // namespace radar::testing

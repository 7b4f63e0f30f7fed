// The title's words: the title line built from the storm, flight and time
// each product records (read from products that volcast and legcast wrote).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quicklook/title.h"
#include "support/storm_fixture.h"

namespace radar::testing {
namespace {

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

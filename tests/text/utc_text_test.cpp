// Times as pictures and pages show them, for any value a file may hold.
#include "text/utc_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace radar {
namespace {

TEST(UtcText, MinutesUnlessThereAreSecondsAndNoValueBreaksIt) {
    EXPECT_EQ(utc_text(1125233100), "2005-08-28 12:45 UTC");
    EXPECT_EQ(utc_text(1125233130), "2005-08-28 12:45:30 UTC");
    EXPECT_EQ(utc_text(0), "1970-01-01 00:00 UTC");
    EXPECT_EQ(utc_text(-86400), "1969-12-31 00:00 UTC");
    // A valid time from a hostile file: far beyond any calendar.
    for (std::int64_t t : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::min() + 1, std::int64_t{67768036191676800}}) {
        EXPECT_EQ(utc_text(t), "time out of range") << t;
    }
}

}  // namespace
}  // namespace radar

// The synthetic storm: read back by the reader in both encodings with the
// sizes asked for, a cyclonic vortex about the origin with its strongest
// wind near the radius of maximum wind, missing data beyond the coverage
// radius, and the same bytes for the same seed.
#include "stormgen/storm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/analysis_bytes.h"
#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::read_analysis;
using radar::testing::read_file;
using radar::testing::TempDir;

StormSettings small_storm(int iuv) {
    StormSettings s;
    s.imax = 41;
    s.jmax = 37;
    s.kmax = 3;
    s.iuv = iuv;
    s.gap_fraction = 0.0f;
    return s;
}

TEST(Storm, ReadsBackInBothEncodings) {
    for (int iuv : {kWindEncoding, kRuvEncoding}) {
        TempDir dir;
        StormSettings s = small_storm(iuv);
        s.coverage_km = 35.0f;
        const Header h = storm_header(s);
        write_storm(dir / "storm.w", h, s);
        const AnalysisFile f = readheader("storm.w", dir.path());
        EXPECT_EQ(f.header().keyword(), iuv == kWindEncoding ? "WIND" : "RUV ");
        EXPECT_EQ(f.header().imax(), 41);
        EXPECT_EQ(f.header().jmax(), 37);
        EXPECT_EQ(f.header().kmax(), 3);
        const auto r = read_analysis(dir, "storm.w", iuv);
        ASSERT_EQ(r.grids.u.size(), 41u * 37u * 3u);

        // Lowest level: strongest wind near 30 km, counter-clockwise flow,
        // nothing beyond the 35 km coverage.
        float best = 0.0f, best_r = 0.0f;
        int cyclonic = 0, anticyclonic = 0, outside_present = 0;
        for (int j = 1; j <= 37; ++j) {
            for (int i = 1; i <= 41; ++i) {
                const float x = (static_cast<float>(i) - 0.5f) * h.dx() - h.x0();
                const float y = (static_cast<float>(j) - 0.5f) * h.dy() - h.y0();
                const float rad = std::hypot(x, y);
                const float u = r.grids.u.at(i, j, 1), v = r.grids.v.at(i, j, 1);
                if (rad > 36.0f) {
                    if (u > -900.0f || r.grids.dbz.at(i, j, 1) > -900.0f) ++outside_present;
                    continue;
                }
                if (u <= -900.0f || rad < 1.0f) continue;
                const float tangential = (v * x - u * y) / rad;
                (tangential > 0 ? cyclonic : anticyclonic)++;
                const float speed = std::hypot(u, v);
                if (speed > best) best = speed, best_r = rad;
            }
        }
        EXPECT_EQ(outside_present, 0);
        EXPECT_GT(cyclonic, 100);
        EXPECT_EQ(anticyclonic, 0);
        EXPECT_NEAR(best_r, 30.0f, 4.0f);
        EXPECT_GT(best, 35.0f);
        EXPECT_LT(best, 70.0f);
    }
}

TEST(Storm, SameSeedSameBytesOtherSeedOtherGaps) {
    TempDir dir;
    StormSettings s = small_storm(kWindEncoding);
    s.gap_fraction = 0.1f;
    write_storm(dir / "a.w", storm_header(s), s);
    write_storm(dir / "b.w", storm_header(s), s);
    s.seed = 2;
    write_storm(dir / "c.w", storm_header(s), s);
    EXPECT_EQ(read_file(dir / "a.w"), read_file(dir / "b.w"));
    EXPECT_NE(read_file(dir / "a.w"), read_file(dir / "c.w"));
}

TEST(Storm, PaddedRecordsReadTheSame) {
    for (int iuv : {kWindEncoding, kRuvEncoding}) {
        TempDir dir;
        StormSettings s = small_storm(iuv);
        write_storm(dir / "plain.w", storm_header(s), s);
        s.padding = 13;
        write_storm(dir / "padded.w", storm_header(s), s);
        const auto plain_size = read_file(dir / "plain.w").size();
        EXPECT_EQ(read_file(dir / "padded.w").size(), plain_size + 13u * 37u * 3u);
        const auto a = read_analysis(dir, "plain.w", iuv);
        const auto b = read_analysis(dir, "padded.w", iuv);
        EXPECT_EQ(a.grids.u.values, b.grids.u.values);
        EXPECT_EQ(a.grids.dbz.values, b.grids.dbz.values);
    }
}

}  // namespace
}  // namespace radar

// The 256-byte header record: field offsets, little-endian numbers, texts
// taken byte for byte, and a body longer than 256 bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "support/analysis_bytes.h"
#include "analysis/header.h"
#include "analysis/reader.h"

namespace radar {
namespace {

using radar::testing::frame;
using radar::testing::le32;
using radar::testing::TempDir;

// A header body laid out by hand from the record's byte offsets.
std::string handmade_header_body() {
    std::string body;
    body += "ruv ";                              // 0: KEYWORD
    body += "050828i1";                          // 4: FLTNAME
    body += "KATRINA  \t x";                     // 12: STMNAME, a tab and blanks kept
    body += "TA  ";                              // 24: RADAR
    body += std::string(31, 'E') + "!";          // 28: EXPERIMENT
    body += std::string("2005-08-28") + std::string(22, ' ');  // 60: CREATIME
    body += std::string(27, ' ') + "z";          // 92: EXTRA1
    for (std::int32_t n = 1; n <= 10; ++n) body += le32(n == 4 ? -150 : n * 1000 + n);  // 120..159
    for (int n = 1; n <= 24; ++n) body += le32(std::bit_cast<std::int32_t>(static_cast<float>(n) + 0.25f));
    return body;
}

TEST(Header, FieldsAtTheirOffsets) {
    const std::string body = handmade_header_body();
    ASSERT_EQ(body.size(), 256u);
    TempDir dir;
    dir.write("a.w", frame(256, body, 256));
    const AnalysisFile f = readheader("a.w", dir.path());
    const Header& h = f.header();
    EXPECT_EQ(h.text_n(1), "ruv ");
    EXPECT_EQ(h.fltname(), "050828i1");
    EXPECT_EQ(h.text_n(3), "KATRINA  \t x");
    EXPECT_EQ(h.text_n(4), "TA  ");
    EXPECT_EQ(h.text_n(5), std::string(31, 'E') + "!");
    EXPECT_EQ(h.text_n(6), "2005-08-28" + std::string(22, ' '));
    EXPECT_EQ(h.text_n(7), std::string(27, ' ') + "z");
    EXPECT_EQ(h.imax(), 1001);
    EXPECT_EQ(h.jmax(), 2002);
    EXPECT_EQ(h.kmax(), 3003);
    EXPECT_EQ(h.int_n(4), -150);  // KOUNT as stored; the driver clamps it
    EXPECT_EQ(h.int_n(10), 10010);
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(h.real_n(n), static_cast<float>(n) + 0.25f) << "real " << n;
    EXPECT_EQ(h.stime(), 1.25f);
    EXPECT_EQ(h.dx(), 5.25f);
    EXPECT_EQ(h.y0(), 9.25f);
    EXPECT_EQ(h.etime1(), 21.25f);
    // The encoder writes the same bytes back.
    EXPECT_EQ(encode_header(h), body);
}

TEST(Header, LongerHeaderBodyIsSkippedToThePlanes) {
    std::string body = handmade_header_body();
    TempDir dir;
    // IMAX = JMAX = KMAX = 1 so one WIND plane follows the 300-byte header.
    body.replace(120, 12, le32(1) + le32(1) + le32(1));
    const std::string padded = body + std::string(44, '\x7f');
    std::string plane;
    const WindGroup g{0, 100, 50, 300, 0};
    append_record(plane, encode_wind_row(std::span(&g, 1)));
    dir.write("a.w", frame(300, padded, 300) + plane);
    AnalysisFile f = readheader("a.w", dir.path());
    EXPECT_EQ(f.header().text_n(1), "ruv ");
    AnalysisGrids grids;
    std::ostringstream out;
    ldpln(f, grids, 1, 1, 1, kWindEncoding, kLegcastReader, out);
    EXPECT_EQ(grids.dbz.at(1, 1, 1), 300 * 0.1f);
}

TEST(Header, NamedFieldsSetFromText) {
    Header h = blank_header();
    const auto kount = find_header_field("KOUNT");
    ASSERT_TRUE(kount);
    EXPECT_TRUE(set_header_field(h, *kount, "-150"));
    EXPECT_EQ(h.kount(), -150);
    const auto stime = find_header_field("START_TIME");
    ASSERT_TRUE(stime);
    EXPECT_TRUE(set_header_field(h, *stime, "49530.5"));
    EXPECT_EQ(h.stime(), 49530.5f);
    const auto flight = find_header_field("FLTNAME");
    ASSERT_TRUE(flight);
    EXPECT_TRUE(set_header_field(h, *flight, "AB"));
    EXPECT_EQ(h.fltname(), "AB      ");
    EXPECT_TRUE(set_header_field(h, *flight, "0123456789"));
    EXPECT_EQ(h.fltname(), "01234567");
    EXPECT_FALSE(set_header_field(h, *kount, "1.5"));
    EXPECT_FALSE(find_header_field("NOSUCHFIELD"));
}

}  // namespace
}  // namespace radar

// Decoding of the plane records: one table per encoding, each case one grid
// column of a real file read by readheader and ldpln, checked bit for bit
// (the sign of a zero included) unless a tolerance is given.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/analysis_bytes.h"

namespace radar {
namespace {

using radar::testing::header_record;
using radar::testing::read_analysis;
using radar::testing::sized_header;
using radar::testing::TempDir;

// What a missing point must decode to. expect_value compares it bit for bit even in a row that has
// a tolerance.
constexpr float M = kMissing;
// Used for raw input only; no case expects a NaN to come out of the reader.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The tolerance applies to u, v and w; expect_point holds dbz to the exact bits whatever the row
// says.
struct Expected {
    float u, v, w, dbz;
    float tolerance = 0.0f;  // 0: bit for bit
};

void expect_value(const char* what, float got, float want, float tolerance, const std::string& where) {
    // Bits are compared because == takes -0.0 and 0.0 as equal, and the sign of a zero is part of
    // what is checked. A value merely close to the missing one is not missing, so the tolerance is
    // ignored there.
    if (tolerance == 0.0f || want == M) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
            << where << ": " << what << " is " << got << ", expected " << want;
    } else {
        EXPECT_NEAR(got, want, tolerance) << where << ": " << what;
    }
}

// The table files have one row and one level, so j and k stay 1 and i alone picks the case.
void expect_point(const AnalysisGrids& g, int i, const Expected& e, const std::string& where) {
    expect_value("u", g.u.at(i, 1, 1), e.u, e.tolerance, where);
    expect_value("v", g.v.at(i, 1, 1), e.v, e.tolerance, where);
    expect_value("w", g.w.at(i, 1, 1), e.w, e.tolerance, where);
    expect_value("dbz", g.dbz.at(i, 1, 1), e.dbz, 0.0f, where);
}

struct WindCase {
    const char* name;
    // Integers: direction in tenths of a degree the wind comes from, speed in tenths, vertical in
    // hundredths, reflectivity in tenths. So {900, 100, 50, 300} is a wind of 10 from 90 degrees,
    // with w 0.5 and dbz 30.
    WindGroup raw;  // direction, speed, vertical, reflectivity, spare
    Expected expected;
};

// Neighbouring raw values pin each limit. Reflectivity of -1000 or less blanks the whole point, a
// vertical of -9990 or less blanks u, v and w but keeps dbz, and a direction of -9991 or less
// blanks only u and v. Expected values such as -999 * 0.1f are left as products because the float
// nearest -99.9 may differ in its last bit. At speed -9999 and direction 0, u is -(-999.9 * 0),
// which is a positive zero.
const WindCase kWindCases[] = {
    // A wind from the north: u is a negative zero (-(s * sin 0)).
    {"from north", {0, 100, 50, 300, 1234}, {-0.0f, -10.0f, 0.5f, 30.0f}},
    {"spare ignored", {0, 100, 50, 300, -32768}, {-0.0f, -10.0f, 0.5f, 30.0f}},
    {"from east", {900, 100, 50, 300, 0}, {-10.0f, 0.0f, 0.5f, 30.0f, 1e-4f}},
    {"from south-west", {2250, 100, -50, 300, 0}, {7.0710678f, 7.0710678f, -0.5f, 30.0f, 1e-4f}},
    {"reflectivity -1000", {0, 100, 50, -1000, 0}, {M, M, M, M}},
    {"reflectivity -999", {0, 100, 50, -999, 0}, {-0.0f, -10.0f, 0.5f, -999 * 0.1f}},
    {"reflectivity -32768", {0, 100, 50, -32768, 0}, {M, M, M, M}},
    {"vertical -9990", {0, 100, -9990, 300, 0}, {M, M, M, 30.0f}},
    {"vertical -9989", {0, 100, -9989, 300, 0}, {-0.0f, -10.0f, -9989 * 0.01f, 30.0f}},
    {"direction -9991", {-9991, 100, 50, 300, 0}, {M, M, 0.5f, 30.0f}},
    // -999.0 degrees is 81 degrees, with pi taken as 3.14159.
    {"direction -9990", {-9990, 100, 50, 300, 0}, {-9.8769f, -1.5643f, 0.5f, 30.0f, 1e-3f}},
    // The speed has no test: a missing-looking speed is used as it is.
    {"speed -9999", {0, -9999, 50, 300, 0}, {0.0f, -9999 * -0.1f, 0.5f, 30.0f}},
    {"all missing", {-9999, -9999, -9999, -9999, 0}, {M, M, M, M}},
};

struct RuvCase {
    const char* name;
    // The winds are floats passed through unscaled; reflectivity is still an integer in tenths, so
    // 1000 becomes 100.
    RuvGroup raw;  // u, v, w, reflectivity, spare
    Expected expected;
};

// One missing or NaN wind component blanks all four values, dbz included, while the next float
// above the missing value is kept as data. The negative zero row must stay last: LegcastVariant
// finds it by the table's length.
const RuvCase kRuvCases[] = {
    {"present", {1.5f, -2.0f, 0.25f, 1000, 7.0f}, {1.5f, -2.0f, 0.25f, 1000 * 0.1f}},
    {"spare ignored", {1.5f, -2.0f, 0.25f, 1000, kNaN}, {1.5f, -2.0f, 0.25f, 1000 * 0.1f}},
    {"w missing", {1.5f, -2.0f, -999.9f, 300, 0.0f}, {M, M, M, M}},
    {"u missing", {-999.9f, -2.0f, 0.25f, 300, 0.0f}, {M, M, M, M}},
    {"v missing", {1.5f, -999.9f, 0.25f, 300, 0.0f}, {M, M, M, M}},
    {"just above missing", {std::nextafter(M, 0.0f), -2.0f, 0.25f, 300, 0.0f},
     {std::nextafter(M, 0.0f), -2.0f, 0.25f, 30.0f}},
    {"u NaN", {kNaN, -2.0f, 0.25f, 300, 0.0f}, {M, M, M, M}},
    {"v NaN", {1.5f, kNaN, 0.25f, 300, 0.0f}, {M, M, M, M}},
    {"w NaN", {1.5f, -2.0f, kNaN, 300, 0.0f}, {M, M, M, M}},
    // No reflectivity test in this encoding.
    {"reflectivity -32768", {1.5f, -2.0f, 0.25f, -32768, 0.0f}, {1.5f, -2.0f, 0.25f, -32768 * 0.1f}},
    {"reflectivity -1000", {1.5f, -2.0f, 0.25f, -1000, 0.0f}, {1.5f, -2.0f, 0.25f, -1000 * 0.1f}},
    {"w negative zero", {1.5f, -2.0f, -0.0f, 300, 0.0f}, {1.5f, -2.0f, -0.0f, 30.0f}},
};

TEST(ReaderDecode, WindEncodingTable) {
    std::vector<WindGroup> row;
    for (const auto& c : kWindCases) row.push_back(c.raw);
    // IMAX is the table's length, so a new case needs no change here.
    const int n = static_cast<int>(row.size());
    TempDir dir;
    std::string file = header_record(sized_header("WIND", n, 1, 1));
    radar::append_record(file, encode_wind_row(row));
    dir.write("a.w", file);
    const auto r = read_analysis(dir, "a.w", kWindEncoding);
    // Grid indices start at 1 and the table at 0, hence i - 1.
    for (int i = 1; i <= n; ++i) expect_point(r.grids, i, kWindCases[i - 1].expected, kWindCases[i - 1].name);
}

TEST(ReaderDecode, RuvEncodingTable) {
    std::vector<RuvGroup> row;
    for (const auto& c : kRuvCases) row.push_back(c.raw);
    const int n = static_cast<int>(row.size());
    TempDir dir;
    // The keyword field is four characters wide, so RUV carries a blank.
    std::string file = header_record(sized_header("RUV ", n, 1, 1));
    radar::append_record(file, encode_ruv_row(row));
    dir.write("a.w", file);
    const auto r = read_analysis(dir, "a.w", kRuvEncoding);
    for (int i = 1; i <= n; ++i) expect_point(r.grids, i, kRuvCases[i - 1].expected, kRuvCases[i - 1].name);
}

// legcast's reader prints nothing and stores w + 0.0 (a negative zero becomes
// positive); every other value is the same as volcast's.
TEST(ReaderDecode, LegcastVariant) {
    std::vector<RuvGroup> ruv;
    for (const auto& c : kRuvCases) ruv.push_back(c.raw);
    std::vector<WindGroup> wind;
    for (const auto& c : kWindCases) wind.push_back(c.raw);
    TempDir dir;
    std::string a = header_record(sized_header("RUV ", static_cast<int>(ruv.size()), 1, 1));
    radar::append_record(a, encode_ruv_row(ruv));
    dir.write("ruv.w", a);
    std::string b = header_record(sized_header("WIND", static_cast<int>(wind.size()), 1, 1));
    radar::append_record(b, encode_wind_row(wind));
    dir.write("wind.w", b);

    // Both readers decode the same two files, and volcast's grids serve as the reference for
    // legcast's.
    for (const auto& [name, iuv] : {std::pair{"ruv.w", kRuvEncoding}, std::pair{"wind.w", kWindEncoding}}) {
        const auto vol = read_analysis(dir, name, iuv, kVolcastReader);
        const auto leg = read_analysis(dir, name, iuv, kLegcastReader);
        EXPECT_EQ(leg.printed, "");
        // 14 is the length of "INSIDE LDPLNW" with its newline; the sizes printed after it differ
        // between the two files.
        EXPECT_EQ(vol.printed.substr(0, 14), "INSIDE LDPLNW\n");
        for (std::size_t p = 0; p < vol.grids.w.size(); ++p) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(leg.grids.u.values[p]), std::bit_cast<std::uint32_t>(vol.grids.u.values[p]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(leg.grids.v.values[p]), std::bit_cast<std::uint32_t>(vol.grids.v.values[p]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(leg.grids.dbz.values[p]), std::bit_cast<std::uint32_t>(vol.grids.dbz.values[p]));
            const float w = vol.grids.w.values[p];
            // Adding 0.0f turns -0.0 into +0.0 and leaves other numbers as they are, so this one
            // expression states the rule for every point.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(leg.grids.w.values[p]), std::bit_cast<std::uint32_t>(w + 0.0f))
                << name << " point " << p;
        }
    }
    const auto leg = read_analysis(dir, "ruv.w", kRuvEncoding, kLegcastReader);
    // Grid columns count from 1, so the table's length, 12, is also the column of its last row.
    const int negzero = static_cast<int>(std::size(kRuvCases));  // the last case
    // Asks for the sign directly, where the loop above relies on a computed value.
    EXPECT_FALSE(std::signbit(leg.grids.w.at(negzero, 1, 1)));
}

// Levels outermost, rows within a level: KMAX = 2, JMAX = 3 is read as
// (j, k) = (1,1), (2,1), (3,1), (1,2), (2,2), (3,2); i varies fastest.
TEST(ReaderDecode, PlaneRecordOrder) {
    TempDir dir;
    std::string file = header_record(sized_header("WIND", 2, 3, 2));
    // Six records: JMAX 3 times KMAX 2.
    for (int record = 0; record < 6; ++record) {
        std::vector<WindGroup> row;
        // Reflectivity carries the record number and the column, so a misplaced value shows where
        // it came from: record 4, column 2 is stored as 402 and read as 40.2.
        for (int i = 1; i <= 2; ++i) row.push_back({0, 10, 0, static_cast<std::int16_t>(100 * record + i), 0});
        radar::append_record(file, encode_wind_row(row));
    }
    dir.write("a.w", file);
    const auto r = read_analysis(dir, "a.w", kWindEncoding);
    // The last number is the IUV argument, 0 for the WIND encoding.
    EXPECT_EQ(r.printed, "INSIDE LDPLNW\nIMAX,JMAX,KMAX,IUV = 2 3 2 0\n");
    ASSERT_EQ(r.grids.dbz.size(), 12u);
    for (int k = 1; k <= 2; ++k) {
        for (int j = 1; j <= 3; ++j) {
            for (int i = 1; i <= 2; ++i) {
                // The record that should fill row j of level k: j = 2, k = 2 gives 1 + 3 = 4.
                const int record = (j - 1) + 3 * (k - 1);
                // Position in the flat array, with steps of 1, IMAX = 2 and IMAX * JMAX = 6: (2,
                // 2, 2) is at 1 + 2 + 6 = 9. Reading `values` directly checks the storage order
                // without going through at().
                const auto p = static_cast<std::size_t>((i - 1) + 2 * (j - 1) + 6 * (k - 1));
                EXPECT_EQ(r.grids.dbz.values[p], static_cast<float>(100 * record + i) * 0.1f)
                    << "(i, j, k) = " << i << ", " << j << ", " << k;
            }
        }
    }
}

// Bodies longer than the columns need (header and planes) read the same as
// exact ones; any IUV other than 0 selects the RUV encoding.
TEST(ReaderDecode, LongerRecordsAndOtherIuvValues) {
    std::vector<RuvGroup> row;
    for (const auto& c : kRuvCases) row.push_back(c.raw);
    const int n = static_cast<int>(row.size());
    TempDir dir;
    std::string exact = header_record(sized_header("RUV ", n, 2, 1));
    // The same analysis with 12 spare bytes in the header body.
    std::string padded = header_record(sized_header("RUV ", n, 2, 1), 12);
    for (int j = 0; j < 2; ++j) {
        radar::append_record(exact, encode_ruv_row(row));
        // One spare byte puts the second plane at an odd offset, so the reader has to step by the
        // record's own count and not by what the columns need.
        radar::append_record(padded, encode_ruv_row(row), j == 0 ? 1 : 4096);
    }
    dir.write("exact.w", exact);
    dir.write("padded.w", padded);
    const auto a = read_analysis(dir, "exact.w", kRuvEncoding);
    // 7 stands for any nonzero IUV; it has to decode as RUV and be printed as given.
    const auto b = read_analysis(dir, "padded.w", 7, kVolcastReader);
    EXPECT_EQ(b.printed, "INSIDE LDPLNW\nIMAX,JMAX,KMAX,IUV = " + std::to_string(n) + " 2 1 7\n");
    for (std::size_t p = 0; p < a.grids.u.size(); ++p) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(b.grids.u.values[p]), std::bit_cast<std::uint32_t>(a.grids.u.values[p]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(b.grids.w.values[p]), std::bit_cast<std::uint32_t>(a.grids.w.values[p]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(b.grids.dbz.values[p]), std::bit_cast<std::uint32_t>(a.grids.dbz.values[p]));
    }
}

// Grids reused for a smaller analysis take its sizes and its values.
TEST(ReaderDecode, GridsReusedAcrossAnalyses) {
    TempDir dir;
    std::string big = header_record(sized_header("WIND", 4, 3, 2));
    for (int record = 0; record < 6; ++record) {
        // 111 occurs nowhere in the small file, so a value left over from the big one would be
        // noticed.
        const std::vector<WindGroup> row(4, WindGroup{0, 10, 0, 111, 0});
        radar::append_record(big, encode_wind_row(row));
    }
    std::string small = header_record(sized_header("WIND", 2, 1, 1));
    const std::vector<WindGroup> row{{0, 10, 0, 5, 0}, {0, 10, 0, 6, 0}};
    radar::append_record(small, encode_wind_row(row));
    dir.write("big.w", big);
    dir.write("small.w", small);

    // Declared outside the loop on purpose of the test: the second ldpln gets grids already sized
    // for 4 x 3 x 2.
    AnalysisGrids grids;
    std::ostringstream out;
    for (const char* name : {"big.w", "small.w"}) {
        AnalysisFile f = readheader(name, dir.path());
        ldpln(f, grids, f.header().imax(), f.header().jmax(), f.header().kmax(), kWindEncoding, kLegcastReader, out);
    }
    // The size must drop from 24 points to 2, not just leave the first two overwritten.
    EXPECT_EQ(grids.dbz.size(), 2u);
    EXPECT_EQ(grids.dbz.imax, 2);
    EXPECT_EQ(grids.dbz.jmax, 1);
    EXPECT_EQ(grids.dbz.kmax, 1);
    EXPECT_EQ(grids.dbz.at(1, 1, 1), 5 * 0.1f);
    EXPECT_EQ(grids.dbz.at(2, 1, 1), 6 * 0.1f);
}

}  // namespace
}  // namespace radar

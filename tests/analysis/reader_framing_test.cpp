// Broken analysis files: every one stops the reader with an InputError that
// names the file, and none of them makes it size the grids.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/analysis_bytes.h"
#include "support/expect_throw.h"
#include "files/errors.h"
#include "stormgen/analysis_writer.h"

namespace radar {
namespace {

using radar::testing::frame;
using radar::testing::header_record;
using radar::testing::le32;
using radar::testing::sized_header;
using radar::testing::TempDir;

constexpr const char* kName = "050828I1_xy_rel.w";

// A WIND plane body of `columns` groups.
std::string wind_body(int columns) {
    return encode_wind_row(std::vector<WindGroup>(static_cast<std::size_t>(columns), WindGroup{0, 100, 50, 300, 0}));
}

std::string valid_header_body(int imax, int jmax, int kmax) { return encode_header(sized_header("WIND", imax, jmax, kmax)); }

struct BrokenFile {
    const char* what;
    std::string bytes;
    const char* message;  // a piece of the error text
};

// Reads the file as volcast does and returns the error (or fails the test).
// The grids must not have been sized when the error comes.
std::string read_error(const std::string& bytes) {
    TempDir dir;
    dir.write(kName, bytes);
    AnalysisGrids grids;
    const auto e = testing::thrown<InputError>(
        [&] {
            AnalysisFile f = readheader(kName, dir.path());
            std::ostringstream out;
            ldpln(f, grids, f.header().imax(), f.header().jmax(), f.header().kmax(), kWindEncoding, kVolcastReader,
                  out);
        },
        __FILE__, __LINE__);
    if (!e) return "";
    EXPECT_EQ(e->file(), kName);
    return error_line("volcast", *e);
}

TEST(ReaderFraming, HeaderRecordErrors) {
    const std::string body = valid_header_body(1, 1, 1);
    const BrokenFile cases[] = {
        {"empty file", "", "end of file"},
        {"only part of the count", std::string("\x00\x01", 2), "end of file"},
        {"truncated header body", le32(256) + body.substr(0, 100), "end of file"},
        {"header body too short", frame(200, body.substr(0, 200), 200), "200"},
        {"negative count", le32(-256) + body + le32(-256), "-256"},
        {"closing count differs", frame(256, body, 255), "255"},
        {"no closing count", le32(256) + body, "end of file"},
        {"count beyond the file", le32(100000) + body + le32(100000), "end of file"},
    };
    for (const auto& c : cases) {
        const std::string err = read_error(c.bytes);
        EXPECT_EQ(err.rfind(std::string("volcast: ") + kName + ": ", 0), 0u) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << c.what;
    }
}

TEST(ReaderFraming, PlaneRecordErrors) {
    // Two rows of two WIND columns: 20 bytes each.
    const std::string head = header_record(sized_header("WIND", 2, 2, 1));
    const std::string good = frame(20, wind_body(2), 20);
    const BrokenFile cases[] = {
        // The second record is long enough that the file holds two planes.
        {"first plane short", frame(19, wind_body(2).substr(0, 19), 19) + frame(40, wind_body(4), 40), "19"},
        {"end of file after a long first plane", frame(60, wind_body(6), 60), "end of file"},
        {"negative count", good + le32(-20) + wind_body(2) + le32(-20) + std::string(20, '\0'), "-20"},
        {"closing count differs", good + frame(20, wind_body(2), 21), "21"},
        {"count beyond the file", good + le32(1 << 30) + wind_body(2) + le32(1 << 30), "end of file"},
        {"last plane cut by one byte", good + good.substr(0, good.size() - 1), "too short"},
        {"one plane of two", good, "too short"},
    };
    for (const auto& c : cases) {
        const std::string err = read_error(head + c.bytes);
        EXPECT_EQ(err.rfind(std::string("volcast: ") + kName + ": ", 0), 0u) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

// Sizes below 1 stop the run, even when the file has planes to spare.
TEST(ReaderFraming, SizesBelowOne) {
    const int sizes[][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {-1, 1, 1}, {1, -5, 1}, {1, 1, -2}, {0, 0, 0}};
    std::string planes;
    for (int n = 0; n < 4; ++n) planes += frame(10, wind_body(1), 10);
    for (const auto& s : sizes) {
        const std::string err = read_error(header_record(sized_header("WIND", s[0], s[1], s[2])) + planes);
        EXPECT_EQ(err.rfind(std::string("volcast: ") + kName + ": ", 0), 0u) << err;
        EXPECT_NE(err.find("at least 1"), std::string::npos) << err;
    }
}

// Sizes the file cannot hold are refused from the file size, before any grid
// is allocated: 10^13 points must not be attempted.
TEST(ReaderFraming, SizesTooLargeForTheFileFailBeforeAllocating) {
    const int huge = std::numeric_limits<std::int32_t>::max();
    const int sizes[][3] = {{100000, 100000, 1000}, {huge, huge, huge}, {1, huge, 1}, {huge, 1, 1}};
    for (const auto& s : sizes) {
        TempDir dir;
        dir.write(kName, header_record(sized_header("RUV ", s[0], s[1], s[2])) + frame(18, std::string(18, '\0'), 18));
        AnalysisFile f = readheader(kName, dir.path());
        AnalysisGrids grids;
        std::ostringstream out;
        SCOPED_TRACE(::testing::Message() << s[0] << " x " << s[1] << " x " << s[2]);
        EXPECT_FILE_ERROR(ldpln(f, grids, s[0], s[1], s[2], kRuvEncoding, kVolcastReader, out), InputError, kName,
                          "too short");
        EXPECT_EQ(grids.u.values.capacity(), 0u);
        EXPECT_EQ(grids.dbz.values.capacity(), 0u);
    }
}

TEST(ReaderFraming, MissingFileNamesTheFile) {
    TempDir dir;
    EXPECT_FILE_ERROR(readheader("no_such_analysis.w", dir.path()), InputError, "no_such_analysis.w", "No such file");
    std::filesystem::create_directory(dir / "adir");
    EXPECT_THROW(readheader("adir", dir.path()), InputError);
}

// Bytes after the last plane are not read.
TEST(ReaderFraming, TrailingBytesAfterTheLastPlaneAreIgnored) {
    TempDir dir;
    dir.write(kName, header_record(sized_header("WIND", 1, 1, 1)) + frame(10, wind_body(1), 10) + "junk");
    AnalysisFile f = readheader(kName, dir.path());
    AnalysisGrids grids;
    std::ostringstream out;
    ldpln(f, grids, 1, 1, 1, kWindEncoding, kVolcastReader, out);
    EXPECT_EQ(grids.dbz.at(1, 1, 1), 30.0f);
}

// What is not a regular file is refused at once: a FIFO without a writer
// does not hold the run up, a directory is no analysis.
TEST(ReaderFraming, OnlyARegularFileIsRead) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.w").c_str(), 0600), 0);
    EXPECT_FILE_ERROR(readheader("fifo.w", dir.path()), InputError, "fifo.w", "a FIFO or pipe, not a regular file");
    std::filesystem::create_directory(dir / "adir");
    EXPECT_FILE_ERROR(readheader("adir", dir.path()), InputError, "adir", "a directory");
}

// A file whose apparent size is large but which holds almost nothing (a
// sparse file) fails on its first empty record; the grids its header claims
// are never made resident, so the failure is an input error, not a crash.
TEST(ReaderFraming, SparseFileFailsOnItsFirstEmptyRecord) {
    TempDir dir;
    dir.write(kName, header_record(sized_header("RUV ", 700, 700, 700)));
    std::filesystem::resize_file(dir / kName, std::uintmax_t{10} << 30);
    AnalysisFile f = readheader(kName, dir.path());
    AnalysisGrids grids;
    std::ostringstream out;
    EXPECT_FILE_ERROR(ldpln(f, grids, 700, 700, 700, kRuvEncoding, kVolcastReader, out), InputError, kName,
                      "plane record of row 1, level 1: record holds 0 bytes, 12600 needed");
}

// Records longer than the reader's blocks (a header and planes with
// megabytes of padding) are read like any other.
TEST(ReaderFraming, RecordsLongerThanABlockAreRead) {
    TempDir dir;
    const std::size_t pad = std::size_t{9} << 20;
    std::string bytes = header_record(sized_header("WIND", 2, 3, 2), pad);
    for (int r = 0; r < 6; ++r) {
        const std::vector<WindGroup> row{{0, 100, 50, static_cast<std::int16_t>(10 * r), 0}, {0, 100, 50, 7, 0}};
        append_record(bytes, encode_wind_row(row), r % 2 == 0 ? pad : 3);
    }
    dir.write(kName, bytes);
    AnalysisFile f = readheader(kName, dir.path());
    EXPECT_EQ(f.header().imax(), 2);
    AnalysisGrids grids;
    std::ostringstream out;
    ldpln(f, grids, 2, 3, 2, kWindEncoding, kVolcastReader, out);
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(grids.dbz.at(1, r % 3 + 1, r / 3 + 1), static_cast<float>(10 * r) * 0.1f) << r;
        EXPECT_EQ(grids.dbz.at(2, r % 3 + 1, r / 3 + 1), 0.7f) << r;
    }
}

// Records of one length are read on every core, each where its number puts
// it; a record out of step deep in the file (a longer one, which is allowed,
// or a broken one) is met in file order: the ones after a longer record are
// still read right, and a broken one is named, the first of two.
TEST(ReaderFraming, ARecordOutOfStepDeepInTheFileIsMetInOrder) {
    const int imax = 200, jmax = 40, kmax = 30;
    const auto row_of = [&](int r) {
        std::vector<WindGroup> row;
        for (int i = 0; i < imax; ++i) row.push_back({0, 100, 50, static_cast<std::int16_t>((3 * r + i) % 30000), 0});
        return encode_wind_row(row);
    };
    const auto file_with = [&](const std::function<void(int, std::string&)>& record) {
        std::string bytes = header_record(sized_header("WIND", imax, jmax, kmax));
        for (int r = 0; r < jmax * kmax; ++r) record(r, bytes);
        return bytes;
    };
    {
        // Record 777 (row 18, level 20) carries 100 bytes more than it needs.
        TempDir dir;
        dir.write(kName, file_with([&](int r, std::string& bytes) { append_record(bytes, row_of(r), r == 777 ? 100 : 0); }));
        AnalysisFile f = readheader(kName, dir.path());
        AnalysisGrids grids;
        std::ostringstream out;
        ldpln(f, grids, imax, jmax, kmax, kWindEncoding, kVolcastReader, out);
        std::size_t wrong = 0;
        for (int r = 0; r < jmax * kmax; ++r) {
            for (int i = 1; i <= imax; ++i) {
                const float want = static_cast<float>(static_cast<std::int16_t>((3 * r + i - 1) % 30000)) * 0.1f;
                wrong += grids.dbz.at(i, r % jmax + 1, r / jmax + 1) == want ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
    // Records 777 and 901 with a closing count one more than the opening.
    const std::string broken = file_with([&](int r, std::string& bytes) {
        const std::string body = row_of(r);
        const auto n = static_cast<std::int32_t>(body.size());
        bytes += r == 777 || r == 901 ? frame(n, body, n + 1) : frame(n, body, n);
    });
    const std::string err = read_error(broken);
    EXPECT_NE(err.find("plane record of row 18, level 20: broken record frame"), std::string::npos) << err;
}

// The bytes this process has read so far (the kernel's count).
std::uint64_t bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

// A file of many blocks is read once, in order: every record lands in its
// row and level, and no more is read than the file and, at each block's
// end, the part of a record that the next block reads again.
TEST(ReaderFraming, AFileOfManyBlocksIsReadOnceInOrder) {
    TempDir dir;
    const int imax = 300, jmax = 50, kmax = 40;
    std::string bytes = header_record(sized_header("WIND", imax, jmax, kmax));
    for (int r = 0; r < jmax * kmax; ++r) {
        std::vector<WindGroup> row;
        for (int i = 0; i < imax; ++i) row.push_back({0, 100, 50, static_cast<std::int16_t>((r + 7 * i) % 30000), 0});
        append_record(bytes, encode_wind_row(row));
    }
    dir.write(kName, bytes);
    const std::uint64_t before = bytes_read();
    AnalysisFile f = readheader(kName, dir.path());
    AnalysisGrids grids;
    std::ostringstream out;
    ldpln(f, grids, imax, jmax, kmax, kWindEncoding, kVolcastReader, out);
    const std::uint64_t read = bytes_read() - before;
    std::size_t wrong = 0;
    for (int k = 1; k <= kmax; ++k) {
        for (int j = 1; j <= jmax; ++j) {
            const int r = (j - 1) + jmax * (k - 1);
            for (int i = 1; i <= imax; ++i) {
                const float want = static_cast<float>(static_cast<std::int16_t>((r + 7 * (i - 1)) % 30000)) * 0.1f;
                wrong += grids.dbz.at(i, j, k) == want ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
    const std::uint64_t record = 8 + 10 * imax;
    const std::uint64_t blocks = bytes.size() / (std::uint64_t{1} << 20) + 1;
    EXPECT_GE(read, bytes.size());
    EXPECT_LE(read, bytes.size() + blocks * record) << "the file is " << bytes.size() << " bytes";
}

}  // namespace
}  // namespace radar

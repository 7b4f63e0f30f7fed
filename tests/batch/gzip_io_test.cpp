// gzip files written with zlib and read back with gunzip, gzip files made by
// gzip read with zlib, and damaged ones refused with nothing left behind.
#include "batch/gzip_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>

#include "files/errors.h"
#include "job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::TempDir;
using testing::entries;
using testing::sh;

// Text with repeats and noise: compresses, but not to nothing.
std::string sample(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        s += "u=" + std::to_string(rng() % 1000) + " v=" + std::to_string(rng() % 50) + "\n";
    }
    s.resize(size);
    return s;
}

TEST(GzipFile, GunzipRestoresTheOriginalAndItsNameAndTime) {
    TempDir dir;
    const std::string content = sample(3'000'000, 1);
    dir.write("product.nc", content);
    const struct timespec times[2] = {{1'125'000'000, 0}, {1'125'230'400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "product.nc").c_str(), times, 0), 0);

    gzip_file(dir / "product.nc", dir / "out.gz");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out.gz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1'125'230'400) << "the compressed file keeps the original's time, as gzip does";

    ASSERT_EQ(sh(dir.path(), "gunzip -c out.gz > back"), 0);
    EXPECT_EQ(dir.read("back"), content);
    // gunzip -N restores the stored name and time.
    fs::create_directory(dir / "n");
    ASSERT_EQ(sh(dir.path(), "cp out.gz n/x.gz && cd n && gunzip -N x.gz"), 0);
    EXPECT_EQ(entries(dir / "n"), std::vector<std::string>{"product.nc"});
    ASSERT_EQ(::stat((dir / "n" / "product.nc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1'125'230'400);
}

TEST(GzipFile, HeaderIsGzipsOwn) {
    TempDir dir;
    dir.write("a.nc", sample(1000, 2));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0x5f3e2d1c, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.nc").c_str(), times, 0), 0);
    gzip_file(dir / "a.nc", dir / "a.nc.gz");
    const std::string gz = dir.read("a.nc.gz");
    // ID1 ID2, deflate, FNAME, MTIME (little-endian), XFL 0 (level 6), OS 3 (Unix), the name.
    const std::string expected_header = std::string("\x1f\x8b\x08\x08\x1c\x2d\x3e\x5f\x00\x03", 10) + "a.nc" + '\0';
    EXPECT_EQ(gz.substr(0, expected_header.size()), expected_header);
}

TEST(GzipFile, LevelSixWritesWhatGzipWritesForASmallFile) {
    // zlib's level 6 matches as gzip's default does; for a file this small
    // both make one block and the same bytes (name and time included).
    TempDir dir;
    dir.write("small.nc", sample(20'000, 3));
    gzip_file(dir / "small.nc", dir / "ours.gz");
    ASSERT_EQ(sh(dir.path(), "gzip -6 -c small.nc > theirs.gz"), 0);
    EXPECT_EQ(dir.read("ours.gz"), dir.read("theirs.gz"));
}

TEST(GunzipFile, ReadsWhatGzipWroteIncludingSeveralMembers) {
    TempDir dir;
    const std::string a = sample(400'000, 4), b = sample(1234, 5);
    dir.write("a", a);
    dir.write("b", b);
    ASSERT_EQ(sh(dir.path(), "gzip -c a > one.gz && gzip -9 -c b > two.gz && cat one.gz two.gz > both.gz"), 0);
    gunzip_file(dir / "one.gz", dir / "one");
    EXPECT_EQ(dir.read("one"), a);
    gunzip_file(dir / "both.gz", dir / "both");
    EXPECT_EQ(dir.read("both"), a + b);
    // Zero padding after the last member, as some tape tools leave, is allowed.
    dir.write("padded.gz", dir.read("one.gz") + std::string(512, '\0'));
    gunzip_file(dir / "padded.gz", dir / "padded");
    EXPECT_EQ(dir.read("padded"), a);
}

TEST(GunzipFile, DamagedDataIsRefusedAndLeavesNothing) {
    TempDir dir;
    dir.write("a", sample(200'000, 6));
    ASSERT_EQ(sh(dir.path(), "gzip -c a > good.gz"), 0);
    const std::string good = dir.read("good.gz");
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    std::string bad_crc = good;
    bad_crc[good.size() - 6] = static_cast<char>(bad_crc[good.size() - 6] ^ 1);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not gzip", "plain text, not compressed\n"},
        {"truncated", good.substr(0, good.size() / 3)},
        {"without its trailer", good.substr(0, good.size() - 8)},
        {"a flipped byte", flipped},
        {"a wrong checksum", bad_crc},
        {"garbage after the member", good + "garbage"},
    };
    for (const auto& c : cases) {
        dir.write("in.gz", c.bytes);
        EXPECT_THROW(gunzip_file(dir / "in.gz", dir / "out"), InputError) << c.label;
        EXPECT_FALSE(dir.exists("out")) << c.label;
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a", "good.gz", "in.gz", "sh.log"}));
}

TEST(GzipFile, MissingSourceOrUnwritableTargetIsAnError) {
    TempDir dir;
    EXPECT_THROW(gzip_file(dir / "none.nc", dir / "none.nc.gz"), InputError);
    dir.write("a.nc", "x");
    EXPECT_THROW(gzip_file(dir / "a.nc", dir / "no-such-dir" / "a.nc.gz"), ProductError);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.nc"});
}

}  // namespace
}  // namespace radar::batch

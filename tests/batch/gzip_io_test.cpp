// gzip files written in pieces with libdeflate and read back by gunzip and
// zlib, gzip files made by gzip read with zlib, and damaged, oversized or
// unreadable ones refused with nothing left behind.
#include "batch/gzip_io.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>

#include "files/errors.h"
#include "support/job_archives.h"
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

// What zlib's own gzip reader makes of a file.
std::string zlib_gzread(const fs::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    EXPECT_NE(in, nullptr);
    std::string out;
    char buf[65536];
    int n = 0;
    while ((n = gzread(in, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(n, 0) << "gzread error";
    gzclose(in);
    return out;
}

TEST(GzipFile, GunzipAndZlibReadBackEverySizeExactly) {
    TempDir dir;
    // Around the piece size, where one member ends and the next begins.
    const std::size_t piece = kGzipPieceBytes;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 3 * piece + 12345}) {
        const std::string content = sample(size, static_cast<unsigned>(size));
        dir.write("p.nc", content);
        gzip_file(dir / "p.nc", dir / "p.nc.gz");
        ASSERT_EQ(sh(dir.path(), "gzip -t p.nc.gz && gunzip -c p.nc.gz > back"), 0) << size;
        EXPECT_EQ(dir.read("back"), content) << size;
        EXPECT_EQ(zlib_gzread(dir / "p.nc.gz"), content) << size;
    }
}

TEST(GzipFile, KeepsTheOriginalsNameAndTimeAsGzipDoes) {
    TempDir dir;
    dir.write("product.nc", sample(3'000'000, 1));
    const struct timespec times[2] = {{1'125'000'000, 0}, {1'125'230'400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "product.nc").c_str(), times, 0), 0);

    gzip_file(dir / "product.nc", dir / "out.gz");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out.gz").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1'125'230'400) << "the compressed file keeps the original's time, as gzip does";
    // gunzip -N restores the stored name and time.
    fs::create_directory(dir / "n");
    ASSERT_EQ(sh(dir.path(), "cp out.gz n/x.gz && cd n && gunzip -N x.gz"), 0);
    EXPECT_EQ(entries(dir / "n"), std::vector<std::string>{"product.nc"});
    ASSERT_EQ(::stat((dir / "n" / "product.nc").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1'125'230'400);
}

TEST(GzipFile, HeaderIsGzipsOwnAtEveryLevel) {
    TempDir dir;
    dir.write("a.nc", sample(1000, 2));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0x5f3e2d1c, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a.nc").c_str(), times, 0), 0);
    // The extra flags gzip writes: 4 for its fastest level, 2 for its smallest.
    for (const auto& [level, xfl] : {std::pair{1, '\x04'}, {6, '\x00'}, {9, '\x02'}}) {
        gzip_file(dir / "a.nc", dir / "a.nc.gz", level);
        // ID1 ID2, deflate, FNAME, MTIME (little-endian), XFL, OS 3 (Unix), the name.
        const std::string expected = std::string("\x1f\x8b\x08\x08\x1c\x2d\x3e\x5f", 8) + xfl + '\x03' + "a.nc" + '\0';
        EXPECT_EQ(dir.read("a.nc.gz").substr(0, expected.size()), expected) << "level " << level;
    }
}

TEST(GzipFile, LevelsKeepTheirMeaningAndSizesStayNearGzips) {
    TempDir dir;
    dir.write("p.nc", sample(4'000'000, 7));
    std::uintmax_t size[10] = {};
    for (int level : {1, 6, 9}) {
        gzip_file(dir / "p.nc", dir / "p.nc.gz", level);
        size[level] = fs::file_size(dir / "p.nc.gz");
    }
    EXPECT_GT(size[1], size[6]);
    EXPECT_GE(size[6], size[9]);
    ASSERT_EQ(sh(dir.path(), "gzip -6 -c p.nc > gzip6.gz"), 0);
    const double theirs = static_cast<double>(fs::file_size(dir / "gzip6.gz"));
    // libdeflate and gzip choose their matches differently: a few per cent apart.
    EXPECT_NEAR(static_cast<double>(size[6]) / theirs, 1.0, 0.08) << size[6] << " against gzip's " << theirs;
    EXPECT_THROW(gzip_file(dir / "p.nc", dir / "bad.gz", 0), ProductError);
    EXPECT_THROW(gzip_file(dir / "p.nc", dir / "bad.gz", 10), ProductError);
}

TEST(GzipFile, UnreadableSourceOrUnwritableTargetIsAnErrorAndLeavesNothing) {
    TempDir dir;
    dir.write("a.nc", "x");
    ASSERT_EQ(::mkfifo((dir / "fifo.nc").c_str(), 0644), 0);
    fs::create_directory(dir / "sub.nc");
    const struct {
        const char* label;
        fs::path source, target;
        bool input_fault;
    } cases[] = {
        {"no source", dir / "none.nc", dir / "none.nc.gz", true},
        {"a FIFO, refused without waiting for a writer", dir / "fifo.nc", dir / "fifo.nc.gz", true},
        {"a directory", dir / "sub.nc", dir / "sub.nc.gz", true},
        {"no target directory", dir / "a.nc", dir / "no-such-dir" / "a.nc.gz", false},
    };
    for (const auto& c : cases) {
        if (c.input_fault) {
            EXPECT_THROW(gzip_file(c.source, c.target), InputError) << c.label;
        } else {
            EXPECT_THROW(gzip_file(c.source, c.target), ProductError) << c.label;
        }
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.nc", "fifo.nc", "sub.nc"}));
}

TEST(GunzipFile, ReadsWhatGzipWroteIncludingSeveralMembers) {
    TempDir dir;
    const std::string a = sample(400'000, 4), b = sample(1234, 5);
    dir.write("a", a);
    dir.write("b", b);
    ASSERT_EQ(sh(dir.path(), "gzip -c a > one.gz && gzip -9 -c b > two.gz && cat one.gz two.gz > both.gz"), 0);
    gunzip_file(dir / "one.gz", dir / "one", a.size());
    EXPECT_EQ(dir.read("one"), a);
    gunzip_file(dir / "both.gz", dir / "both", a.size() + b.size());
    EXPECT_EQ(dir.read("both"), a + b);
    // Zero padding after the last member, as some tape tools leave, is allowed.
    dir.write("padded.gz", dir.read("one.gz") + std::string(512, '\0'));
    gunzip_file(dir / "padded.gz", dir / "padded", a.size());
    EXPECT_EQ(dir.read("padded"), a);
    // The head alone, without the rest being read.
    EXPECT_EQ(gunzip_head(dir / "both.gz", 100), a.substr(0, 100));
    EXPECT_EQ(gunzip_head(dir / "two.gz", 1'000'000), b);
}

TEST(GunzipFile, DamagedOversizedOrUnreadableDataIsRefusedAndLeavesNothing) {
    TempDir dir;
    const std::string plain = sample(200'000, 6);
    dir.write("a", plain);
    ASSERT_EQ(sh(dir.path(), "gzip -c a > good.gz"), 0);
    const std::string good = dir.read("good.gz");
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    std::string bad_crc = good;
    bad_crc[good.size() - 6] = static_cast<char>(bad_crc[good.size() - 6] ^ 1);
    const struct {
        const char* label;
        std::string bytes;
        std::uint64_t max_bytes;
    } cases[] = {
        {"empty", "", 1 << 20},
        {"not gzip", "plain text, not compressed\n", 1 << 20},
        {"truncated", good.substr(0, good.size() / 3), 1 << 20},
        {"without its trailer", good.substr(0, good.size() - 8), 1 << 20},
        {"a flipped byte", flipped, 1 << 20},
        {"a wrong checksum", bad_crc, 1 << 20},
        {"garbage after the member", good + "garbage", 1 << 20},
        {"a member after zero padding, which gunzip does not read", good + std::string(10, '\0') + good, 1 << 20},
        {"expanding to one byte more than allowed", good, plain.size() - 1},
    };
    for (const auto& c : cases) {
        dir.write("in.gz", c.bytes);
        EXPECT_THROW(gunzip_file(dir / "in.gz", dir / "out", c.max_bytes), InputError) << c.label;
        EXPECT_FALSE(dir.exists("out")) << c.label;
    }
    // Exactly the bound is allowed.
    gunzip_file(dir / "good.gz", dir / "out", plain.size());
    EXPECT_EQ(dir.read("out"), plain);
    fs::remove(dir / "out");

    // A FIFO is refused at once; a target already there is never written
    // through (a link an earlier member left, say).
    ASSERT_EQ(::mkfifo((dir / "fifo.gz").c_str(), 0644), 0);
    EXPECT_THROW(gunzip_file(dir / "fifo.gz", dir / "out", 1 << 20), InputError);
    EXPECT_FALSE(dir.exists("out"));
    fs::create_symlink(dir / "a", dir / "link");
    EXPECT_THROW(gunzip_file(dir / "good.gz", dir / "link", 1 << 20), InputError);
    EXPECT_EQ(dir.read("a"), plain);
    fs::remove(dir / "link");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a", "fifo.gz", "good.gz", "in.gz", "sh.log"}));
}

}  // namespace
}  // namespace radar::batch

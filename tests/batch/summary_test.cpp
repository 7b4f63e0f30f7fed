// Summary lines: written and read back, and the recorded outcome of an archive.
#include "batch/summary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/workdir.h"

namespace radar::batch {
namespace {

using radar::testing::TempDir;

// The fields are the name, the status word, the product count, the seconds with two decimals and
// the log; the problems set here stay out. Seconds lose precision on the way, so 12.345 is written
// as 12.35 and compared with that, not with r.seconds.
TEST(SummaryLine, FiveTabSeparatedFieldsThatReadBack) {
    ArchiveResult r;
    r.name = "jobarchive_20050828_0000001";
    r.status = Status::failed;
    r.products = 4;
    r.seconds = 12.345;
    r.log = "/data/logs/jobarchive_20050828_0000001.log";
    r.problems = {"not in the summary"};
    const std::string line = summary_line(r);
    EXPECT_EQ(line, "jobarchive_20050828_0000001\tfailed\t4\t12.35\t/data/logs/jobarchive_20050828_0000001.log");
    const auto back = parse_summary_line(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, r.name);
    EXPECT_EQ(back->status, Status::failed);
    EXPECT_EQ(back->products, 4);
    EXPECT_DOUBLE_EQ(back->seconds, 12.35);
    EXPECT_EQ(back->log, r.log);
}

// Control bytes are written as \x and two hex digits, so a tab becomes \x09 and cannot split a
// field, while the plain space stays. Parsing does not undo this: the name reads back in its
// escaped form. The dash for no log does read back as an empty string.
TEST(SummaryLine, AnyNameKeepsTheFiveFieldsAndNoLogIsADash) {
    // A refused name from a list may hold a tab or another control byte.
    ArchiveResult r;
    r.name = "job\tarchive\r 2";
    r.status = Status::failed;
    const std::string line = summary_line(r);
    EXPECT_EQ(line, "job\\x09archive\\x0d 2\tfailed\t0\t0.00\t-");
    const auto back = parse_summary_line(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "job\\x09archive\\x0d 2");
    EXPECT_EQ(back->log, "");
}

// The parser takes exactly five fields, a known status word, plain unsigned digits for the count
// and digits on both sides of the point for the seconds. Signs, blanks, exponents, nan, empty
// fields and a count of 99999999999, beyond a 32-bit int, give no result.
TEST(SummaryLine, MalformedLinesAreNotOutcomes) {
    for (const std::string line :
         {"", "a\tok\t1\t2.0", "a\tfine\t1\t2.0\tlog", "a\tok\tx\t2.0\tlog", "a\tok\t-1\t2.0\tlog",
          "a\tok\t1\t2s\tlog", "\tok\t1\t2.0\tlog", "a\tok\t1\t2.0\t", "a\tok\t1\t2.0\tlog\textra",
          "a\tok\t+1\t2.0\tlog", "a\tok\t 1\t2.0\tlog", "a\tok\t1\tnan\tlog", "a\tok\t1\t1e3\tlog",
          "a\tok\t1\t.5\tlog", "a\tok\t1\t5.\tlog", "a\tok\t99999999999\t1.0\tlog"}) {
        EXPECT_FALSE(parse_summary_line(line)) << line;
    }
}

TEST(RecordedResult, MissingOrForeignRecordIsMissing) {
    TempDir logs;
    EXPECT_EQ(recorded_result(logs.path(), "a").status, Status::missing);
    logs.write("a.result", "b\tok\t1\t1.00\t/x/b.log\n");
    // The file name alone does not decide: the record inside must carry the archive's name too,
    // and here it says b.
    EXPECT_EQ(recorded_result(logs.path(), "a").status, Status::missing);
    logs.write("a.result", "a\tok\t6\t1.00\t/x/a.log");
    EXPECT_EQ(recorded_result(logs.path(), "a").status, Status::missing) << "a record cut before its line end";
    logs.write("a.result", "a\tok\t6\t1.00\t/x/a.log\n");
    const ArchiveResult r = recorded_result(logs.path(), "a");
    EXPECT_EQ(r.status, Status::ok);
    EXPECT_EQ(r.products, 6);
    // A FIFO in its place is not waited on.
    std::filesystem::remove(logs / "a.result");
    // Opening a FIFO to read normally blocks until a writer comes, so a plain open would hang this
    // test.
    ASSERT_EQ(::mkfifo((logs / "a.result").c_str(), 0644), 0);
    EXPECT_EQ(recorded_result(logs.path(), "a").status, Status::missing);
}

TEST(AllSucceeded, OnlyOkAndSkipped) {
    std::vector<ArchiveResult> rs(2);
    rs[0].status = Status::ok;
    rs[1].status = Status::skipped;
    EXPECT_TRUE(all_succeeded(rs));
    for (Status bad : {Status::failed, Status::interrupted, Status::missing}) {
        rs[1].status = bad;
        EXPECT_FALSE(all_succeeded(rs)) << status_word(bad);
    }
}

}  // namespace
}  // namespace radar::batch

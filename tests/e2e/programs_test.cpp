// The built programs: volcast's and stormgen's command lines, a volcast run
// over a generated analysis, and stormgen's files read back by the reader.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/reader.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::ProgramRun;
using radar::testing::read_file;
using radar::testing::run_program;
using radar::testing::TempDir;

ProgramRun volcast(const std::string& args, const TempDir& dir) { return run_program(VOLCAST_BIN, args, dir); }
ProgramRun stormgen(const std::string& args, const TempDir& dir) { return run_program(STORMGEN_BIN, args, dir); }

using radar::testing::lines_of;

// The header is kept by value beside the grids, so both outlive the AnalysisFile they were read
// from.
struct Grids {
    Header header;
    AnalysisGrids grids;
};

// Reads one of stormgen's files through the library's own reader, so the tests compare decoded
// values and not raw bytes. The encoding comes from the keyword in the file: WIND selects
// kWindEncoding and anything else is read as kRuvEncoding. The grid sizes passed to ldpln are the
// header's, so a wrong size in the header shows up in the grids too. What ldpln prints goes into a
// string that is dropped.
Grids read_back(const TempDir& dir, const std::string& name) {
    AnalysisFile f = readheader(name, dir.path());
    Grids g{f.header(), {}};
    const int iuv = f.header().keyword() == "WIND" ? kWindEncoding : kRuvEncoding;
    std::ostringstream quiet;
    ldpln(f, g.grids, g.header.imax(), g.header.jmax(), g.header.kmax(), iuv, kLegcastReader, quiet);
    return g;
}

TEST(Volcast, HelpAndVersion) {
    TempDir dir;
    const ProgramRun version = volcast("--version", dir);
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test; the version
    // number after it is left free.
    EXPECT_EQ(version.out.rfind("volcast ", 0), 0u) << version.out;
    EXPECT_EQ(lines_of(version.out).size(), 1u);
    EXPECT_EQ(version.err, "");
    const ProgramRun help = volcast("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: volcast", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    // Neither option reads or creates the lists.
    EXPECT_EQ(dir.listing(), "");
}

TEST(Volcast, UnexpectedArgumentIsRefused) {
    TempDir dir;
    const ProgramRun r = volcast("infiles", dir);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("infiles"), std::string::npos) << r.err;
    EXPECT_EQ(dir.listing(), "");
}

// Missing lists are no error: the run succeeds silently and leaves both of them behind, which is
// why the option tests above can use an empty listing as proof that no conversion was begun.
TEST(Volcast, EmptyDirectoryGetsEmptyLists) {
    TempDir dir;
    const ProgramRun r = volcast("", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.listing(), "infiles\noutfiles\n");
}

TEST(Volcast, ConvertsAGeneratedAnalysis) {
    TempDir dir;
    ASSERT_EQ(stormgen("-o storm.w --imax 20 --jmax 16 --kmax 3 --set KOUNT=-150", dir).status, 0);
    dir.write("infiles", "storm.w\n");
    dir.write("outfiles", "storm.nc\n");
    const ProgramRun r = volcast("", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto out = lines_of(r.out);
    // Fatal, because the lines below index up to out[14]; a shorter output must end the test here
    // rather than be read past its end.
    ASSERT_GE(out.size(), 22u);
    // The name is padded to 80 columns: 7 characters of storm.w and 73 blanks.
    EXPECT_EQ(out[0], "INPUT FILE NAME IS storm.w" + std::string(73, ' '));
    EXPECT_EQ(out[3], "IUV = 0");
    // Four columns of width 10, the first three being the sizes given to stormgen: 20, 16 and 3.
    EXPECT_EQ(out[11].substr(0, 40), "        20        16         3       100");
    const auto echo = lines_of(dir.read("fort.81"));
    ASSERT_EQ(echo.size(), 14u);
    // Standard output and the echo file must carry this line identically, whereas the spacings
    // checked next differ in form: two decimals in fort.81, three on standard output.
    EXPECT_EQ(echo[7], out[11]);
    EXPECT_EQ(echo[10].substr(0, 20), "      2.00      2.00");
    EXPECT_EQ(out[14].substr(0, 20), "     2.000     2.000");
    EXPECT_TRUE(dir.exists("storm.nc"));
}

TEST(Stormgen, HelpVersionAndBadOptions) {
    TempDir dir;
    const ProgramRun help = stormgen("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: stormgen", 0), 0u) << help.out;
    const ProgramRun version = stormgen("--version", dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("stormgen ", 0), 0u) << version.out;
    // Each entry breaks one rule: a missing output name or option value, an unknown option or
    // field, or a value of the wrong type or range. All must end with status 2, unlike the status
    // 1 of a file that cannot be written.
    for (const char* args : {"", "-o a.w --imax ten", "-o a.w --bogus 1", "-o a.w --set NOSUCH=1",
                             "-o a.w --set IMAX=1.5", "-o a.w --encoding uvw", "-o a.w --padding -1", "-o",
                             "-o a.w --imax -4", "-o a.w --padding 2000000000", "-o a.w --max-quadrant north"}) {
        const ProgramRun r = stormgen(args, dir);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("stormgen: ", 0), 0u) << args << ": " << r.err;
        // The first newline being the last character means exactly one line. On empty text both
        // sides wrap to the same value and this passes, so it is the prefix check before it that
        // catches a silent failure.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    // Checked once after all the runs: most of them name a.w, and none may have created it.
    EXPECT_EQ(dir.listing(), "");
}

// A file that cannot be written, for want of a directory, of disk space or of
// memory: one line on standard error, status 1, an existing file unchanged
// and no temporary file left.
TEST(Stormgen, FailuresLeaveNothingBehind) {
    TempDir dir;
    dir.write("big.w", "old\n");
    const std::string bin = std::string("'") + STORMGEN_BIN + "'";
    // One way for the write to fail: `named` is the file the message must start with after the
    // program's name, `message` a part of what must follow.
    struct Case {
        const char* what;
        std::string program, args, named, message;
    };
    // In the size-limit case an ignored signal stays ignored across exec, so the write returns an
    // error instead of the signal ending the program; exec also makes the status seen here
    // stormgen's own.
    const Case cases[] = {
        {"no directory", STORMGEN_BIN, "-o no-such-dir/a.w", "no-such-dir/a.w", "cannot create"},
        // 64 KB of file size allowed, SIGXFSZ ignored: writes fail with EFBIG.
        {"file size limit", "sh", "-c \"trap '' XFSZ; ulimit -f 64; exec " + bin + " -o big.w --imax 100 --jmax 100\"",
         "big.w", "write failed"},
        // Columns for 4e12 grid points cannot be held (the sanitizers' allocator
        // is asked to fail the allocation rather than stop the program).
        {"no memory", "env",
         "ASAN_OPTIONS=allocator_may_return_null=1 " + bin + " -o big.w --set IMAX=2000000 --set JMAX=2000000", "big.w",
         "not enough memory"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run_program(c.program, c.args, dir);
        // A sanitizer's allocator notes the failed allocation on a line of its own.
        std::string err;
        // The newline is put back on each line kept, since the one-line check below looks for it.
        for (const auto& line : lines_of(r.err)) {
            if (line.rfind("==", 0) != 0) err += line + "\n";
        }
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
        EXPECT_EQ(err.rfind("stormgen: " + c.named + ": ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << r.err;
        // The directory is shared by the cases, so big.w must survive each of them for the next to
        // start from the same state.
        EXPECT_EQ(dir.listing(), "big.w\n") << c.what;
        EXPECT_EQ(dir.read("big.w"), "old\n") << c.what;
    }
}

TEST(Stormgen, BothEncodingsReadBackWithTheRequestedSizes) {
    TempDir dir;
    ASSERT_EQ(stormgen("-o wind.w --imax 23 --jmax 17 --kmax 4", dir).status, 0);
    ASSERT_EQ(stormgen("--encoding ruv --output ruv.w --imax 9 --jmax 31 --kmax 2 --dx 1.5 --dy 0.75", dir).status, 0);
    const Grids wind = read_back(dir, "wind.w");
    EXPECT_EQ(wind.header.keyword(), "WIND");
    // The count alone would not notice imax and jmax exchanged, as 23 x 17 equals 17 x 23; the
    // check of u.imax does.
    EXPECT_EQ(wind.grids.u.size(), 23u * 17u * 4u);
    EXPECT_EQ(wind.grids.u.imax, 23);
    const Grids ruv = read_back(dir, "ruv.w");
    EXPECT_EQ(ruv.header.keyword(), "RUV ");
    EXPECT_EQ(ruv.grids.dbz.size(), 9u * 31u * 2u);
    // 1.5 and 0.75 are exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(ruv.header.dx(), 1.5f);
    EXPECT_EQ(ruv.header.dy(), 0.75f);
    // Some present and some missing points in each.
    for (const Grids* g : {&wind, &ruv}) {
        int present = 0;
        // Values above -900 count as present; at least one is required in each encoding.
        for (float u : g->grids.u.values) present += u > -900.0f ? 1 : 0;
        EXPECT_GT(present, 0);
    }
}

TEST(Stormgen, SetChangesHeaderFields) {
    TempDir dir;
    ASSERT_EQ(stormgen("-o a.w --imax 4 --jmax 3 --kmax 2 --set KOUNT=-150 --set STMNAME=RITA "
                       "--set START_TIME=49530.5 --set EXTRA7=-7.25 --set FLTNAME=050924I1",
                       dir)
                  .status,
              0);
    const Grids g = read_back(dir, "a.w");
    EXPECT_EQ(g.header.int_n(4), -150);
    // Text fields come back blank-padded to their full width, here RITA and 8 blanks for 12
    // characters.
    EXPECT_EQ(g.header.text_n(3), "RITA        ");
    EXPECT_EQ(g.header.fltname(), "050924I1");
    EXPECT_EQ(g.header.stime(), 49530.5f);
    EXPECT_EQ(g.header.real_n(24), -7.25f);
    // The size given by --imax must survive the --set options beside it.
    EXPECT_EQ(g.header.imax(), 4);
}

TEST(Stormgen, SameSeedSameBytes) {
    TempDir dir;
    const std::string sizes = " --imax 30 --jmax 30 --kmax 3 --gaps 0.2";
    ASSERT_EQ(stormgen("-o a.w --seed 5" + sizes, dir).status, 0);
    ASSERT_EQ(stormgen("-o b.w --seed 5" + sizes, dir).status, 0);
    ASSERT_EQ(stormgen("-o c.w --seed 6" + sizes, dir).status, 0);
    EXPECT_EQ(dir.read("a.w"), dir.read("b.w"));
    // A different seed must change the file; otherwise the equality above would hold even if the
    // seed were ignored.
    EXPECT_NE(dir.read("a.w"), dir.read("c.w"));
}

TEST(Stormgen, PaddingGivesLongerRecordsThatStillRead) {
    for (const char* encoding : {"wind", "ruv"}) {
        TempDir dir;
        const std::string common = std::string(" --encoding ") + encoding + " --imax 12 --jmax 7 --kmax 3";
        ASSERT_EQ(stormgen("-o plain.w" + common, dir).status, 0);
        ASSERT_EQ(stormgen("-o padded.w --padding 9" + common, dir).status, 0);
        // Padding is added once per record, and there is a record for each j on each level: 9
        // bytes x 7 x 3 = 189 more, whatever imax is.
        EXPECT_EQ(dir.read("padded.w").size(), dir.read("plain.w").size() + 9u * 7u * 3u) << encoding;
        const Grids a = read_back(dir, "plain.w");
        const Grids b = read_back(dir, "padded.w");
        // Equal values show that the reader steps over the padding; reading it as data would shift
        // or alter the points.
        EXPECT_EQ(a.grids.u.values, b.grids.u.values) << encoding;
        EXPECT_EQ(a.grids.w.values, b.grids.w.values) << encoding;
        EXPECT_EQ(a.grids.dbz.values, b.grids.dbz.values) << encoding;
    }
}

}  // namespace
}  // namespace radar

// What every program does with its command line, as a user meets it: -h and
// --help, -V and --version, an unknown option (one usage line on standard
// error, exit status 2); the converters' -C DIR, --summary and --cf, and
// the warning about lists of unequal length.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/small_run.h"
#include "support/nc_read_back.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

struct Program {
    const char* name;
    const char* path;
};
const Program kPrograms[] = {
    {"volcast", VOLCAST_BIN},     {"legcast", LEGCAST_BIN},       {"jobwright", JOBWRIGHT_BIN},
    {"tallywright", TALLYWRIGHT_BIN}, {"stormgen", STORMGEN_BIN}, {"cfcast", CFCAST_BIN},
    {"quicklook", QUICKLOOK_BIN}, {"batchcast", BATCHCAST_BIN}, {"vortexcast", VORTEXCAST_BIN},
};

TEST(CommandLines, HelpVersionAndUnknownOptionsAlike) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        TempDir dir;
        for (const char* help : {"-h", "--help"}) {
            const ProgramRun r = run_program(p.path, help, dir);
            EXPECT_EQ(r.status, 0) << help;
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + p.name, 0), 0u) << help << ": " << r.out;
            EXPECT_EQ(r.err, "") << help;
        }
        for (const char* version : {"-V", "--version"}) {
            const ProgramRun r = run_program(p.path, version, dir);
            EXPECT_EQ(r.status, 0) << version;
            EXPECT_EQ(r.out, std::string(p.name) + " " + RADARCAST_TEST_VERSION + "\n") << version;
        }
        const ProgramRun bad = run_program(p.path, "--no-such-option", dir);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(lines_of(bad.err).size(), 1u) << bad.err;
        EXPECT_EQ(bad.err.rfind(std::string(p.name) + ": unknown option '--no-such-option'; usage: " + p.name, 0), 0u)
            << bad.err;
        // None of this reads or writes anything in the working directory.
        EXPECT_EQ(dir.listing(), "");
    }
}

// legcast takes an optional argument, but not an option it does not know.
TEST(CommandLines, LegcastTakesItsArgumentButNoUnknownOption) {
    TempDir dir;
    const ProgramRun out = run_program(LEGCAST_BIN, "OUT", dir);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "INOUT = 2\n");
    const ProgramRun dash = run_program(LEGCAST_BIN, "-OUT", dir);
    EXPECT_EQ(dash.status, 2);
    EXPECT_EQ(dash.err.rfind("legcast: unknown option '-OUT'; usage: legcast", 0), 0u) << dash.err;
}


// -C DIR runs in DIR; --summary ends with one line on standard error, and
// without it (standard error not a terminal) a normal end says nothing there
// but the warning about an analysis the lists leave unconverted.
TEST(CommandLines, ConvertersWorkElsewhereAndSumUp) {
    TempDir work;
    prepare_small_run(work, "a.w\nleft.w\n");
    TempDir here;
    const ProgramRun plain = run_program(VOLCAST_BIN, "-C " + quoted(work.path()), here);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "volcast: outfiles: ends before infiles: 1 analysis not converted: left.w\n");
    EXPECT_TRUE(work.exists("a.nc"));
    EXPECT_EQ(here.listing(), "");

    const ProgramRun summed = run_program(VOLCAST_BIN, "--summary -C" + quoted(work.path()), here);
    EXPECT_EQ(summed.status, 0) << summed.err;
    EXPECT_EQ(summed.out, plain.out);  // the diagnostics are the same
    const auto lines = lines_of(summed.err);
    ASSERT_EQ(lines.size(), 2u) << summed.err;
    EXPECT_EQ(lines[1].rfind("volcast: 1 analysis read, 1 product written, 0 products failed, ", 0), 0u) << lines[1];

    const ProgramRun leg = run_program(LEGCAST_BIN, "--summary -C " + quoted(work.path()), here);
    EXPECT_EQ(leg.status, 0) << leg.err;
    EXPECT_EQ(leg.err.rfind("legcast: 1 analysis read, 1 product written, 0 products failed, ", 0), 0u) << leg.err;

    const ProgramRun nowhere = run_program(VOLCAST_BIN, "-C " + quoted(work / "no-such-dir"), here);
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err.rfind("volcast: " + (work / "no-such-dir").string() + ": cannot work in this directory", 0),
              0u)
        << nowhere.err;
}

// --cf writes a copy beside each product, whose history names the command
// line; the products are the bytes a run without it writes.
TEST(CommandLines, ConvertersWriteCfCopiesWithCf) {
    TempDir without, with, here;
    prepare_small_run(without);
    prepare_small_run(with);
    for (const Program& p : {kPrograms[0], kPrograms[1]}) {
        SCOPED_TRACE(p.name);
        const ProgramRun a = run_program(p.path, "-C " + quoted(without.path()), here);
        const ProgramRun b = run_program(p.path, "--cf --deflate 2 -C " + quoted(with.path()), here);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(b.err, a.err);
        const std::string product = std::string(p.name) == "volcast" ? "a" : "p";
        EXPECT_EQ(with.read(product + ".nc"), without.read(product + ".nc"));
        EXPECT_EQ(with.read("fort.81"), without.read("fort.81"));
        const std::string dump = ncdump("-s -h", with / (product + "_cf.nc"));
        EXPECT_NE(dump.find(std::string(": ") + p.name + " --cf --deflate 2 -C " + with.path().string() + "\""),
                  std::string::npos)
            << dump;
        EXPECT_NE(dump.find(":_DeflateLevel = 2 ;"), std::string::npos);
        EXPECT_NE(run_program(p.path, "--help", here).out.find("--cf"), std::string::npos);
        const ProgramRun alone = run_program(p.path, "--deflate 2", here);
        EXPECT_EQ(alone.status, 2);
        EXPECT_EQ(alone.err.rfind(std::string(p.name) + ": --deflate sets the level of the CF copies: it needs --cf", 0),
                  0u)
            << alone.err;
    }
    EXPECT_FALSE(without.exists("a_cf.nc"));
    EXPECT_EQ(here.listing(), "");
}

}  // namespace
}  // namespace radar::testing

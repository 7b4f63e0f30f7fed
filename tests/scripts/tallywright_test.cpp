// tallywright: the exact bytes of listofinfiles, and the refusals that leave it alone.
#include "scripts/tallywright.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/workdir.h"

namespace radar::scripts {
namespace {

using radar::testing::TempDir;

// The two streams are kept apart so that a test can require an error message, or its absence,
// without regard to the help text.
struct Outcome {
    int status;
    std::string err;
    std::string out;
};

// Runs the program's function inside the test process, with string streams in place of the
// standard ones. The run has to come before the return, since the streams hold its text only
// afterwards.
Outcome tallywright(const TempDir& dir, const std::vector<std::string>& args = {}) {
    std::ostringstream out, err;
    const int status = run_tallywright(dir.path(), args, out, err);
    return {status, err.str(), out.str()};
}

// The three names cover an exact fit, trailing blanks that must go before ".tar" is added, and a
// name whose "xyz" lies beyond the width of 27.
TEST(Tallywright, TwoLinesPerArchiveAndNothingElse) {
    TempDir dir;
    dir.write("listanalysis.tars",
              "jobarchive_20050828_0000001\n"
              "jobarchive_2005082800      \n"        // 20 characters, padded
              "jobarchive_20050830_0000003xyz\n");   // 30 characters
    const Outcome run = tallywright(dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string script = dir.read("listofinfiles");
    EXPECT_EQ(script,
              "tar xf jobarchive_20050828_0000001.tar infiles\n"
              "sed -n 2p infiles >> infilelist\n"
              "tar xf jobarchive_2005082800.tar infiles\n"
              "sed -n 2p infiles >> infilelist\n"
              "tar xf jobarchive_20050830_0000003.tar infiles\n"
              "sed -n 2p infiles >> infilelist\n");
    // The position of the first line feed is the length of the line: 7 for "tar xf ", 27 for the
    // name and 12 for ".tar infiles" make 46.
    EXPECT_EQ(script.find('\n'), 46u);  // a 27-character name gives a 46-character first line
    // The listing also shows that no temporary file stays behind and that the script was only
    // written, not run, as `infilelist` is absent.
    EXPECT_EQ(dir.listing(), "listanalysis.tars\nlistofinfiles\n");
}

// A list without names is a success, not a refusal, so the older script has to be replaced by an
// empty one. Left in place, it would still name the archives of an earlier list.
TEST(Tallywright, EmptyOrMissingListGivesAnEmptyScript) {
    TempDir empty;
    empty.write("listanalysis.tars", "");
    empty.write("listofinfiles", "old script\n");
    ASSERT_EQ(tallywright(empty).status, 0);
    EXPECT_EQ(empty.read("listofinfiles"), "");

    TempDir missing;
    const Outcome run = tallywright(missing);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(missing.read("listofinfiles"), "");
    EXPECT_EQ(missing.read("listanalysis.tars"), "");
}

// A refusal is all or nothing. In the first two rows a good name comes before the bad line, so a
// script written line by line would already have replaced the old one. An empty line counts as an
// entry with an empty name and is not skipped, and a leading blank is not trimmed away.
TEST(Tallywright, RefusesUnfitNamesAndLeavesTheOlderScript) {
    const std::string bad = " holds a character not allowed in a script: ";
    const struct {
        std::string tars, err;
    } cases[] = {
        {"jobarchive_1\njob&\n", "tallywright: listanalysis.tars: line 2: archive name" + bad + "'&'\n"},
        {"jobarchive_1\n\n", "tallywright: listanalysis.tars: line 2: archive name is empty\n"},
        {" jobarchive_1\n", "tallywright: listanalysis.tars: line 1: archive name" + bad + "' '\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("listanalysis.tars", c.tars);
        dir.write("listofinfiles", "old script\n");
        const Outcome run = tallywright(dir);
        EXPECT_EQ(run.status, 1) << c.tars;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(dir.read("listofinfiles"), "old script\n") << c.tars;
        // No half-written file may remain beside the old script.
        EXPECT_EQ(dir.listing(), "listanalysis.tars\nlistofinfiles\n") << c.tars;
    }
}

// Usage errors give status 2, where an unfit list gives 1. The empty listing after the call shows
// that the arguments are judged before any file is made.
TEST(Tallywright, AnArgumentIsAUsageError) {
    TempDir dir;
    const Outcome run = tallywright(dir, {"/usr/local/bin/"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tallywright: unexpected argument '/usr/local/bin/'; usage: tallywright [-h] [-V]\n");
    EXPECT_EQ(dir.listing(), "");
    const Outcome option = tallywright(dir, {"--bogus"});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err, "tallywright: unknown option '--bogus'; usage: tallywright [-h] [-V]\n");
    const Outcome help = tallywright(dir, {"-h"});
    EXPECT_EQ(help.status, 0);
    // `rfind` from position 0 can match only at the start, so this checks that the help begins
    // with the usage line, whatever follows it.
    EXPECT_EQ(help.out.rfind("usage: tallywright [-h] [-V]\n", 0), 0u);
    EXPECT_EQ(dir.listing(), "");
}

// "--" ends the options as for every program: alone it changes nothing, and
// what follows it is an argument, which tallywright does not take.
TEST(Tallywright, DoubleDashEndsTheOptions) {
    TempDir dir;
    dir.write("listanalysis.tars", "jobarchive_20050828_0000001\n");
    const Outcome plain = tallywright(dir, {"--"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(dir.read("listofinfiles"),
              "tar xf jobarchive_20050828_0000001.tar infiles\n"
              "sed -n 2p infiles >> infilelist\n");
    // After "--" even "--help" is a plain argument, hence status 2 and the wording for arguments,
    // not the help with status 0.
    const Outcome help = tallywright(dir, {"--", "--help"});
    EXPECT_EQ(help.status, 2);
    EXPECT_EQ(help.err, "tallywright: unexpected argument '--help'; usage: tallywright [-h] [-V]\n");
}

}  // namespace
}  // namespace radar::scripts

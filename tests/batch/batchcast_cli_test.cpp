// batchcast's command line: help, version, usage errors, and input refused
// before anything runs.
#include "batch/batchcast_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <sys/stat.h>

#include "support/workdir.h"

namespace radar::batch {
namespace {

using radar::testing::TempDir;

// Calls batchcast's command line inside the test process and checks exit status, standard output
// and standard error together. The tests hand an argument list to batchcast(), which passes two
// string streams to run_batchcast and returns what they gathered in this struct. Two failing
// statuses are told apart: 2 for a command line that cannot be used, 1 for a sound one whose input
// is refused. The Refusals fixture adds converter scripts, so that a refusal there comes from the
// archive and not from a missing program.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome batchcast(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_batchcast(args, out, err);
    return {status, out.str(), err.str()};
}

// Counts newline characters: a message without its closing newline gives 0, so expecting 1 also
// checks that the line is ended.
int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(BatchcastCli, HelpAndVersion) {
    for (const char* a : {"-h", "--help"}) {
        const Outcome r = batchcast({a});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(batchcast_usage() + "\n", 0), 0u);
        EXPECT_TRUE(r.err.empty());
    }
    for (const char* a : {"-V", "--version"}) {
        const Outcome r = batchcast({"run", a});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("batchcast ", 0), 0u);
        EXPECT_EQ(lines(r.out), 1);
    }
}

TEST(BatchcastCli, UsageErrorsAreOneLineAndStatusTwo) {
    // The test creates none of the files named here, yet it expects status 2 and not the 1 of an
    // unreadable input: the arguments have to be judged before files are opened. Some values lie
    // just outside their range, such as 0 jobs or gzip level 10.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"convert", "a.tar"},
        {"run", "--frobnicate"},
        {"one", "-x", "a.tar"},
        {"run", "-j"},
        {"run", "-j", "0", "a.tar"},
        {"run", "--jobs=many", "a.tar"},
        {"one", "--wait", "-3", "a.tar"},
        {"one", "--gzip-level", "10", "a.tar"},
        {"one"},
        {"one", "a.tar", "b.tar"},
        {"one", "--task", "2", "a.tar"},
        {"one", "--list", "l"},
        {"slurm", "a.tar"},
        {"run", "--task", "1", "a.tar"},
        {"run", "list1", "list2"},
        {"collect", "--list", "list1", "list2"},
    };
    for (const auto& args : cases) {
        const Outcome r = batchcast(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(lines(r.err), 1) << shown << r.err;
        EXPECT_TRUE(r.out.empty()) << shown;
    }
    EXPECT_EQ(batchcast({"run", "--frobnicate"}).err,
              "batchcast: unknown option '--frobnicate'; " + batchcast_usage() + "\n");
}

TEST(BatchcastCli, MissingConvertersOrAnUnreadableListStopBeforeAnythingRuns) {
    TempDir dir;
    // bin stays empty, so the lookup of the converters fails. a.tar is not created either, and
    // still the single error line has to be about volcast and not about the archive.
    std::filesystem::create_directory(dir / "bin");
    // A blocking open of a FIFO for reading waits for a writer, and none comes here; the list has
    // to be refused without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo-list").c_str(), 0644), 0);
    const std::string out = (dir / "out").string();
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"no converters", {"one", (dir / "a.tar").string(), "--bin", (dir / "bin").string(), "--out", out},
         "volcast: no such program"},
        {"a list that is a FIFO", {"run", "--list", (dir / "fifo-list").string(), "--out", out},
         "fifo-list: cannot open the list: a FIFO or pipe, not a regular file"},
    };
    for (const auto& c : cases) {
        const Outcome r = batchcast(c.args);
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_EQ(lines(r.err), 1) << c.label << r.err;
        EXPECT_EQ(r.err.rfind("batchcast: ", 0), 0u) << c.label << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << r.err;
        EXPECT_TRUE(r.out.empty()) << c.label;
    }
}

// Converters that would succeed: a refused archive fails before they run.
class Refusals : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_ / "bin");
        for (const char* program : {"volcast", "legcast"}) {
            dir_.write(std::string("bin/") + program, "#!/bin/sh\nexit 0\n");
            std::filesystem::permissions(dir_ / "bin" / program, std::filesystem::perms::owner_all);
        }
    }
    std::vector<std::string> common() const {
        return {"--bin", (dir_ / "bin").string(), "--out", (dir_ / "out").string(), "--scratch", dir_.path().string()};
    }
    TempDir dir_;
};

TEST_F(Refusals, ARefusedArchiveFailsAloneWithItsSummaryLine) {
    const std::string d = dir_.path().string();
    dir_.write("list", "jobarchive_1\njob archive 2\n\njobarchive_1\n-x\n");
    dir_.write("two.tar", "");
    dir_.write("two.tgz", "");
    dir_.write("list2", "two\n");
    // Summary and errors are compared in order, so the cases with several archives ask for -j 1;
    // with more jobs at once their lines could change places.
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::vector<std::string> summary;  // the lines' first two fields, in order
        std::vector<std::string> errors;   // standard error, line by line
    } cases[] = {
        {"a list with unfit, repeated and missing names (the blank line names none)",
         {"run", "-j", "1", "--list", d + "/list"},
         {"jobarchive_1\tfailed", "job archive 2\tfailed", "jobarchive_1\tfailed", "-x\tfailed"},
         {"batchcast: " + d + "/jobarchive_1.tar: cannot open: No such file or directory",
          "batchcast: " + d + "/list: line 2: archive name holds a character not allowed in a script: ' '",
          "batchcast: " + d + "/list: line 4: archive jobarchive_1 is listed before (its products and log would collide)",
          "batchcast: " + d + "/list: line 5: archive name begins with '-', which a command would take for an option"}},
        {"not an archive name", {"one", d + "/a.zip"}, {"a.zip\tfailed"},
         {"batchcast: " + d + "/a.zip: not an archive name (NAME.tar, .tar.gz, .tgz, .tar.bz2 or .tar.xz)"}},
        {"a compressed archive is an archive", {"one", d + "/a.tar.xz"}, {"a\tfailed"},
         {"batchcast: " + d + "/a.tar.xz: cannot open: No such file or directory"}},
        {"a name beginning with -", {"run", "--", d + "/-x.tar"}, {"-x\tfailed"},
         {"batchcast: " + d + "/-x.tar: archive name begins with '-', which a command would take for an option"}},
        {"a name given twice", {"run", "-j", "1", d + "/a.tgz", d + "/sub/a.tar"}, {"a\tfailed", "a\tfailed"},
         {"batchcast: " + d + "/a.tgz: cannot open: No such file or directory",
          "batchcast: " + d + "/sub/a.tar: archive a is named twice (its products and log would collide)"}},
        {"two files for one listed name", {"run", "--list", d + "/list2"}, {"two\tfailed"},
         {"batchcast: " + d + "/two.tar: both two.tar and two.tgz are there: which is the archive?"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        const std::vector<std::string> options = common();
        // The options go right after the command word, not at the end: in the case with "--"
        // whatever follows it is an operand, and --bin would be taken for an archive.
        args.insert(args.begin() + 1, options.begin(), options.end());
        const Outcome r = batchcast(args);
        EXPECT_EQ(r.status, 1) << c.label << r.err;
        std::vector<std::string> firsts;
        for (const std::string& line : radar::testing::lines_of(r.out)) {
            // Cuts the line at its second tab. For "a\tfailed\t0" the inner find gives 1, the
            // outer one searches from 2 and gives 8, and the first 8 characters are "a\tfailed". A
            // line without a second tab is kept whole.
            firsts.push_back(line.substr(0, line.find('\t', line.find('\t') + 1)));
        }
        EXPECT_EQ(firsts, c.summary) << c.label << "\n" << r.out;
        std::vector<std::string> errors;
        for (const std::string& line : radar::testing::lines_of(r.err)) {
            if (line.find(" done, ") == std::string::npos) errors.push_back(line);  // not the progress line
        }
        EXPECT_EQ(errors, c.errors) << c.label;
    }
}

}  // namespace
}  // namespace radar::batch

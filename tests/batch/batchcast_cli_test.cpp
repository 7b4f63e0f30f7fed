// batchcast's command line: help, version, usage errors, and input refused
// before anything runs.
#include "batch/batchcast_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/workdir.h"

namespace radar::batch {
namespace {

using radar::testing::TempDir;

struct Outcome {
    int status;
    std::string out, err;
};

Outcome batchcast(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_batchcast(args, out, err);
    return {status, out.str(), err.str()};
}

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

TEST(BatchcastCli, UnfitNamesAndMissingConvertersAreRefusedBeforeAnythingRuns) {
    TempDir dir;
    dir.write("list", "jobarchive_1\njob archive 2\n");
    std::filesystem::create_directory(dir / "bin");
    const std::string out = (dir / "out").string();
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"blank in a listed name", {"run", "--list", (dir / "list").string(), "--out", out},
         "line 2: archive name holds a character not allowed in a script: ' '"},
        {"not NAME.tar", {"one", (dir / "a.tgz").string(), "--out", out}, "not an archive name NAME.tar"},
        {"name beginning with -", {"run", "--out", out, "--", (dir / "-x.tar").string()}, "begins with '-'"},
        {"name given twice", {"run", "--out", out, (dir / "a.tar").string(), (dir / "sub/a.tar").string()},
         "named twice"},
        {"no converters", {"one", (dir / "a.tar").string(), "--bin", (dir / "bin").string(), "--out", out},
         "volcast: no such program"},
    };
    for (const auto& c : cases) {
        const Outcome r = batchcast(c.args);
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_EQ(lines(r.err), 1) << c.label << r.err;
        EXPECT_EQ(r.err.rfind("batchcast: ", 0), 0u) << c.label << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << r.err;
        EXPECT_FALSE(dir.exists("out")) << c.label;
    }
}

}  // namespace
}  // namespace radar::batch

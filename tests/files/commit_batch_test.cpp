// Outputs named together: none shows under its name before the batch is
// settled, then all do, in order; one that cannot be named is reported and
// abandoned without stopping the others; an unsettled batch still names what
// it holds when it goes.
#include "files/commit_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/atomic_file.h"
#include "files/errors.h"
#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::TempDir;
using Access = AtomicFile::Access;

AtomicFile written(const std::filesystem::path& path, const std::string& text, Access access = Access::any) {
    AtomicFile out(path, path.filename().string(), access);
    std::ofstream(out.temp_path()) << text;
    return out;
}

TEST(CommitBatch, NamesEveryOutputOnlyWhenSettled) {
    TempDir dir;
    dir.write("b.nc", "old");
    std::ostringstream out, err;
    FailureReport report("volcast", out, err);
    CommitBatch batch;
    batch.add(written(dir / "a.nc", "1"), report);
    batch.add(written(dir / "b.nc", "2", Access::named), report);
    EXPECT_EQ(dir.read("b.nc"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.nc"));
    EXPECT_EQ(batch.settle(), 0);
    EXPECT_EQ(dir.read("a.nc"), "1");
    EXPECT_EQ(dir.read("b.nc"), "2");
    EXPECT_EQ(dir.listing(), "a.nc\nb.nc\n");
    EXPECT_EQ(report.products_written(), 2);
    EXPECT_EQ(report.status(), 0);
    // Settled, the batch is empty: a second settle names nothing again.
    EXPECT_EQ(batch.settle(), 0);
    EXPECT_EQ(report.products_written(), 2);
}

TEST(CommitBatch, AFailedNameIsReportedAndTheOthersAreNamed) {
    for (const Access access : {Access::any, Access::named}) {
        TempDir dir;
        std::filesystem::create_directories(dir / "taken" / "inside");
        std::ostringstream out, err;
        FailureReport report("volcast", out, err);
        CommitBatch batch;
        batch.add(written(dir / "first.nc", "1", access), report);
        batch.add(written(dir / "taken", "2", access), report);  // a directory is in the way
        batch.add(written(dir / "last.nc", "3", access), report);
        EXPECT_EQ(batch.settle(), 1);
        EXPECT_EQ(dir.read("first.nc"), "1");
        EXPECT_EQ(dir.read("last.nc"), "3");
        EXPECT_TRUE(std::filesystem::is_directory(dir / "taken" / "inside"));
        EXPECT_EQ(dir.listing(), "first.nc\nlast.nc\ntaken\n") << "nothing hidden is left";
        EXPECT_EQ(report.products_written(), 2);
        EXPECT_EQ(report.products_failed(), 1);
        EXPECT_EQ(report.status(), 1);
        EXPECT_EQ(err.str().rfind("volcast: taken: cannot rename into place: ", 0), 0u) << err.str();
    }
}

TEST(CommitBatch, AnUnsettledBatchStillNamesItsOutputs) {
    TempDir dir;
    std::ostringstream out, err;
    FailureReport report("volcast", out, err);
    {
        CommitBatch batch;
        batch.add(written(dir / "a.nc", "1", Access::named), report);
    }
    EXPECT_EQ(dir.read("a.nc"), "1");
    EXPECT_EQ(dir.listing(), "a.nc\n");
}

}  // namespace
}  // namespace radar

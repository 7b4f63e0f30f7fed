// GNU parallel runs `batchcast one` over the archives, as on a cluster of
// ssh hosts it would: the products equal a serial tarscript run's, and a
// broken archive is counted by parallel's exit status.
#include <gtest/gtest.h>

#include <cstdlib>

#include "job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using testing::JobSpec;
using testing::sh;

TEST(GnuParallel, RunsBatchcastOneOverTheArchivesLikeTarscript) {
    if (std::system("parallel --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel, in dev/install-deps)";
    }
    TempDir root;
    for (const char* d : {"archives", "out", "home", "scratch"}) fs::create_directory(root / d);
    const std::vector<JobSpec> jobs = testing::three_jobs();
    for (const JobSpec& j : jobs) {
        testing::build_job(root / "archives", root / "archives", j);
        ASSERT_FALSE(HasFatalFailure());
    }
    // A fourth archive that is not a tar at all.
    radar::testing::write_file(root / "archives" / "jobarchive_20050831_0000004.tar", "not an archive\n");

    // parallel keeps its state under HOME; one summary line per job on stdout.
    const std::string command = "HOME='" + (root / "home").string() + "' timeout 120 parallel --will-cite -j 3 '" +
                                std::string(BATCHCAST_BIN) + "' one --out '" + (root / "out").string() +
                                "' --scratch '" + (root / "scratch").string() + "' {} ::: archives/*.tar > summary";
    EXPECT_EQ(sh(root.path(), command), 1) << "one job failed: " << read_file(root / "sh.log");
    const std::string summary = read_file(root / "summary");
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 4) << summary;
    EXPECT_NE(summary.find("jobarchive_20050831_0000004\tfailed\t0\t"), std::string::npos) << summary;
    for (const JobSpec& j : jobs) EXPECT_NE(summary.find(j.archive + "\tok\t"), std::string::npos) << summary;

    const fs::path ref = testing::tarscript_reference(root.path(), root / "archives", root / "archives", jobs);
    const auto ours = testing::gunzipped_products(root / "out");
    EXPECT_EQ(ours.size(), 14u);
    EXPECT_TRUE(ours == testing::gunzipped_products(ref)) << "products differ from tarscript's after gunzip";
    EXPECT_TRUE(testing::entries(root / "scratch").empty());
}

}  // namespace
}  // namespace radar::batch

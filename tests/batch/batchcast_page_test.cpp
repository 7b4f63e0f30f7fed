// The page a season's run makes, as a forecaster's browser shows it: a
// season converted by batchcast run --pictures --vortex from generated job
// archives, with names that are odd in a URL and in HTML, a storm named
// with markup in its analysis, and an archive that fails; looked at in
// headless Chromium from file://.
#include <gtest/gtest.h>

#include <iostream>

#include "support/browser_page.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using testing::JobSpec;

TEST(SeasonPageOfARun, PicturesVortexAndFailuresLoadCleanInABrowser) {
    if (!radar::testing::browser_available(RADARCAST_PYTHON3)) {
        GTEST_SKIP() << "chromium, chromium-driver or python3-selenium is not installed (dev/install-deps installs them)";
    }
    TempDir root;
    for (const char* d : {"archives", "out", "scratch"}) fs::create_directory(root / d);
    std::vector<JobSpec> jobs = testing::three_jobs();
    jobs[0].archive = "050828H1+KATRINA-1.a";
    jobs[1].archive = "050829I1_0400";
    jobs[2].archive = "050830_broken+2";
    jobs[0].storm = "<script>RITA";
    JobSpec fourth = {"050831H1-4", "050831xyz0600", "050831xyz0600_xyz.w"};
    jobs.push_back(fourth);
    for (const JobSpec& j : jobs) {
        testing::build_job(root / "archives", root / "archives", j);
        ASSERT_FALSE(HasFatalFailure());
    }
    fs::resize_file(root / "archives" / (jobs[2].archive + ".tar"), 6000);
    std::string list;
    for (const JobSpec& j : jobs) list += j.archive + "\n";
    radar::testing::write_file(root / "archives" / "listanalysis.tars", list);

    const testing::Ran r = testing::run_batchcast({"run", "-j", "3", "--pictures", "--vortex", "--out", (root / "out").string(),
                                          "--scratch", (root / "scratch").string(),
                                          (root / "archives" / "listanalysis.tars").string()},
                                         root.path());
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("damaged archive"), std::string::npos) << r.err;
    int pictures = 0;
    for (const auto& d : fs::directory_iterator(root / "out" / "pictures")) {
        for (const auto& p : fs::directory_iterator(d.path())) pictures += p.path().extension() == ".png";
    }
    EXPECT_GE(pictures, 24);

    const fs::path screenshot = fs::path(RADARCAST_SCREENSHOT_DIR) / "season-run-page.png";
    const auto check = radar::testing::check_in_browser(
        RADARCAST_PYTHON3, root / "out" / "index.html", screenshot,
        {jobs[0].archive, jobs[2].archive, "<script>RITA", "damaged archive"}, pictures);
    std::cout << check.report;
    EXPECT_EQ(check.status, 0) << check.report;
    EXPECT_TRUE(fs::exists(screenshot));
}

}  // namespace
}  // namespace radar::batch

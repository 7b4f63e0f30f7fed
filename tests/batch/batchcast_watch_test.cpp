// batchcast watch as a flight feeds it: archives renamed into the directory
// while it runs, one of them broken, a stop, and a restart that redoes
// nothing.  The watch says through a seam when it has nothing to do
// (BATCHCAST_WATCH_IDLE: "handled N"), so the test acts at those points,
// never after a guessed time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "batch/summary.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using testing::JobSpec;

// Waits (at most a minute) until the watch's idle file says `handled`.
bool idle_with(const fs::path& idle, long handled) {
    const std::string want = "handled " + std::to_string(handled) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        if (fs::exists(idle, ec) && read_file(idle) == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Watch : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"incoming", "staging", "out", "scratch"}) fs::create_directory(root_ / d);
        ::setenv("BATCHCAST_WATCH_IDLE", (root_ / "idle").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("BATCHCAST_WATCH_IDLE"); }
    fs::path dir(const std::string& name) const { return root_ / name; }
    int start(const std::string& tag) {
        fs::remove(dir("idle"));
        return testing::start_batchcast({"watch", "-j", "2", "--rescan", "100", "--pictures", "--vortex", "--out", dir("out").string(),
                                         "--scratch", dir("scratch").string(), dir("incoming").string()},
                                        dir("stdout-" + tag), dir("stderr-" + tag));
    }
    // Copied in as a flight would: under a name that is not an archive's, then renamed.
    void arrive(const JobSpec& j) {
        const fs::path part = dir("incoming") / ("." + j.archive + ".tar.part");
        fs::copy_file(dir("staging") / (j.archive + ".tar"), part);
        fs::rename(part, dir("incoming") / (j.archive + ".tar"));
    }
    TempDir root_;
};

TEST_F(Watch, ArchivesRenamedInAreConvertedOnceABrokenOneFailsAloneAndARestartRedoesNothing) {
    std::vector<JobSpec> jobs = testing::three_jobs();
    for (const JobSpec& j : jobs) {
        testing::build_job(dir("staging"), dir("incoming"), j);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The second is cut short: a damaged archive.
    fs::resize_file(dir("staging") / (jobs[1].archive + ".tar"), 6000);

    const int pid = start("first");
    ASSERT_TRUE(idle_with(dir("idle"), 0)) << read_file(dir("stderr-first"));
    // A partial copy under its temporary name is never taken.
    fs::copy_file(dir("staging") / (jobs[2].archive + ".tar"), dir("incoming") / ("." + jobs[2].archive + ".tar.part"));
    arrive(jobs[0]);
    ASSERT_TRUE(idle_with(dir("idle"), 1)) << read_file(dir("stderr-first"));
    arrive(jobs[1]);
    ASSERT_TRUE(idle_with(dir("idle"), 2)) << read_file(dir("stderr-first"));
    EXPECT_NE(read_file(dir("out") / "index.html").find("damaged archive"), std::string::npos);
    fs::remove(dir("incoming") / ("." + jobs[2].archive + ".tar.part"));
    arrive(jobs[2]);
    ASSERT_TRUE(idle_with(dir("idle"), 3)) << read_file(dir("stderr-first"));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const testing::Ended ended = testing::wait_end(pid, 60);
    EXPECT_TRUE(ended.signalled && ended.code == SIGTERM) << "ends by the signal that stopped it";

    const std::vector<std::string> lines = radar::testing::lines_of(read_file(dir("stdout-first")));
    ASSERT_EQ(lines.size(), 3u) << read_file(dir("stdout-first"));
    const Status expected[] = {Status::ok, Status::failed, Status::ok};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto r = parse_summary_line(lines[i]);
        ASSERT_TRUE(r) << lines[i];
        EXPECT_EQ(r->name, jobs[i].archive) << "in the order they came";
        EXPECT_EQ(r->status, expected[i]) << lines[i];
    }
    EXPECT_NE(read_file(dir("stderr-first")).find(jobs[1].archive + ".tar: damaged archive"), std::string::npos);
    const std::string page = read_file(dir("out") / "index.html");
    for (const JobSpec& j : jobs) EXPECT_NE(page.find(j.archive), std::string::npos) << j.archive;
    EXPECT_NE(page.find("http-equiv=\"refresh\""), std::string::npos) << "a watched page reloads itself";
    EXPECT_EQ(testing::entries(dir("scratch")), std::vector<std::string>{});
    const fs::path product = dir("out") / (jobs[0].base + "_xy.nc.gz");
    const ino_t product_inode = inode(product);
    ASSERT_NE(product_inode, 0u);

    // Restarted: everything is done already, the broken archive too, until
    // it is replaced.
    const int again = start("again");
    ASSERT_TRUE(idle_with(dir("idle"), 0)) << read_file(dir("stderr-again"));
    EXPECT_EQ(read_file(dir("stdout-again")), "");
    EXPECT_EQ(inode(product), product_inode) << "nothing converted again";
    testing::build_job(dir("staging"), dir("incoming"), jobs[1]);
    arrive(jobs[1]);
    ASSERT_TRUE(idle_with(dir("idle"), 1)) << read_file(dir("stderr-again"));
    ASSERT_EQ(::kill(again, SIGTERM), 0);
    testing::wait_end(again, 60);
    const std::vector<std::string> redone = radar::testing::lines_of(read_file(dir("stdout-again")));
    ASSERT_EQ(redone.size(), 1u);
    EXPECT_EQ(redone[0].rfind(jobs[1].archive + "\tok\t", 0), 0u) << redone[0];
}

}  // namespace
}  // namespace radar::batch

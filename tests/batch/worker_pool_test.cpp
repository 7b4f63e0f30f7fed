// The pool of workers: every archive's outcome reported once, in the order
// they end, and the progress a log gets, on a clock the test moves.
#include "batch/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "support/workdir.h"

namespace radar::batch {
namespace {

std::vector<ArchiveJob> jobs(int n) {
    std::vector<ArchiveJob> js;
    for (int i = 1; i <= n; ++i) js.push_back({"job" + std::to_string(i), "/season/job" + std::to_string(i) + ".tar", ""});
    return js;
}

// An archive that "takes" `seconds` on the test's clock; job2 fails.
ConvertArchive taking(double seconds, std::atomic<double>& clock) {
    return [seconds, &clock](const ArchiveJob& j, int) {
        clock = clock + seconds;
        ArchiveResult r;
        r.name = j.name;
        r.status = j.name == "job2" ? Status::failed : Status::ok;
        if (r.status == Status::failed) r.problems = {"volcast failed: exit status 1"};
        return r;
    };
}

TEST(Pool, ALogGetsALineEveryThirtySecondsAndOneAtTheEnd) {
    std::atomic<double> clock{0.0};
    Progress progress;
    progress.style = ProgressStyle::lines;
    progress.clock = [&] { return clock.load(); };
    progress.tick = 1e6;  // only the archives' ends move the clock here
    std::ostringstream summary, err;
    // Archives of 20 s: lines at 40 s (due after 30) and 80 s (due again),
    // and the end line at 100 s.
    const PoolReport report = run_pool(jobs(5), 1, taking(20.0, clock), summary, err, progress);
    EXPECT_EQ(radar::testing::lines_of(err.str()),
              (std::vector<std::string>{
                  "batchcast: /season/job2.tar: volcast failed: exit status 1",
                  "batchcast: 2/5 done, 1 failed, 0:00:40 elapsed, about 0:01:00 left",
                  "batchcast: 4/5 done, 1 failed, 0:01:20 elapsed, about 0:00:20 left",
                  "batchcast: 5/5 done, 1 failed, 0:01:40 elapsed",
              }));
    EXPECT_EQ(radar::testing::lines_of(summary.str()).size(), 5u);
    EXPECT_FALSE(report.interrupted);
    ASSERT_EQ(report.results.size(), 5u);
    EXPECT_EQ(report.results[1].status, Status::failed);
}

TEST(Pool, EveryArchiveIsReportedOnceWhateverTheWorkers) {
    for (int workers : {1, 3, 8, 50}) {
        std::atomic<double> clock{0.0};
        std::ostringstream summary, err;
        const PoolReport report = run_pool(jobs(20), workers, taking(0.0, clock), summary, err, Progress{});
        std::vector<std::string> names;
        for (const std::string& line : radar::testing::lines_of(summary.str())) names.push_back(line.substr(0, line.find('\t')));
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        for (const ArchiveJob& j : jobs(20)) expected.push_back(j.name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << workers;
        EXPECT_EQ(err.str(), "batchcast: /season/job2.tar: volcast failed: exit status 1\n") << "no progress asked";
        for (std::size_t i = 0; i < report.results.size(); ++i) EXPECT_EQ(report.results[i].name, jobs(20)[i].name);
    }
}

}  // namespace
}  // namespace radar::batch

// A stopped batchcast: its converters and its gzip stop at once, no scratch
// or temporary is left, every archive gets its line, and batchcast ends by
// the signal.  A killed one takes its converters with it and leaves scratch
// that the next --resume clears, never a live run's.  The converters are
// stand-ins that block until signalled, or the real ones with a pause point
// in batchcast's own work: the test signals at a known point, never after a
// guessed time.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "batch/summary.h"
#include "parallel/parallel.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using testing::entries;
using testing::JobSpec;

using Clock = std::chrono::steady_clock;

// Waits (at most a minute) until `dir` holds `count` entries; their names.
std::vector<std::string> await_entries(const fs::path& dir, std::size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        std::vector<std::string> names = entries(dir);
        if (names.size() >= count) return names;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << dir << " never held " << count << " entries";
    return entries(dir);
}

// Whether process `pid` is gone (a zombie no parent reaps counts as gone).
bool gone(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    return stat.substr(stat.rfind(')') + 2, 1) == "Z";
}

bool gone_within(int pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!gone(pid) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return gone(pid);
}

std::vector<std::string> statuses(const std::string& summary) {
    std::vector<std::string> out;
    for (const std::string& line : radar::testing::lines_of(summary)) {
        const auto r = parse_summary_line(line);
        out.push_back(r ? status_word(r->status) : "not a summary line: " + line);
    }
    return out;
}

class Stopping : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"archives", "out", "scratch", "marks"}) fs::create_directory(root_ / d);
        jobs_ = testing::three_jobs();
        jobs_.pop_back();
        for (const JobSpec& j : jobs_) {
            testing::build_job(dir("archives"), dir("archives"), j);
            ASSERT_FALSE(HasFatalFailure());
        }
        // Stand-ins for the converters: each says it runs (its process id,
        // in a file named after it) and waits to be signalled.
        testing::fake_converters(dir("bin"), "echo $$ > \"" + dir("marks").string() + "/$$\"; exec sleep 600");
        ::setenv("BATCHCAST_TEST_MARKS", dir("marks").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("BATCHCAST_PAUSE"); }
    fs::path dir(const std::string& name) const { return root_ / name; }
    std::vector<std::string> run_args(bool fake, const std::string& scratch = "scratch") const {
        std::vector<std::string> args = {"run", "-j", "2", "--out", dir("out").string(), "--scratch", dir(scratch).string()};
        if (fake) args.insert(args.end(), {"--bin", dir("bin").string()});
        for (const JobSpec& j : jobs_) args.push_back((dir("archives") / (j.archive + ".tar")).string());
        return args;
    }
    int start(const std::vector<std::string>& args, const std::string& tag) {
        return testing::start_batchcast(args, root_ / (tag + ".out"), root_ / (tag + ".err"));
    }
    std::vector<int> converter_pids(std::size_t count) {
        std::vector<int> pids;
        for (const std::string& n : await_entries(dir("marks"), count)) pids.push_back(std::stoi(n));
        return pids;
    }

    TempDir root_;
    std::vector<JobSpec> jobs_;
};

TEST_F(Stopping, EachStopSignalEndsTheConvertersAndBatchcastByThatSignal) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        for (const std::string& m : entries(dir("marks"))) fs::remove(dir("marks") / m);
        const int pid = start(run_args(true), "run");
        const std::vector<int> converters = converter_pids(2);
        const auto t0 = Clock::now();
        ::kill(pid, sig);
        const testing::Ended end = testing::wait_end(pid, 30);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        // A parent sees the signal, not an exit status.
        EXPECT_TRUE(end.signalled) << "exit status " << end.code;
        EXPECT_EQ(end.code, sig);
        // The work left after the signal takes milliseconds; the bound allows
        // for a loaded machine (the converters are killed outright only after 5 s).
        EXPECT_LT(seconds, 1.0);
        for (int c : converters) EXPECT_TRUE(gone(c)) << "converter " << c << " outlived batchcast";
        EXPECT_EQ(statuses(read_file(root_ / "run.out")), (std::vector<std::string>{"interrupted", "interrupted"}));
        EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});
        // The page, whole, saying which archives were interrupted.
        EXPECT_EQ(entries(dir("out")), (std::vector<std::string>{".batchcast-claims", "batchcast-logs", "index.html"}));
        EXPECT_NE(read_file(dir("out") / "index.html").find("interrupted"), std::string::npos);
    }
}

TEST_F(Stopping, AStopInsideGunzipOrGzipIsSeenAtOnce) {
    for (const char* point : {"gunzip", "gzip"}) {
        SCOPED_TRACE(point);
        const fs::path paused = dir("marks") / point;
        ::setenv("BATCHCAST_PAUSE", (std::string(point) + ":" + paused.string()).c_str(), 1);
        std::vector<std::string> args = run_args(false);
        args.resize(args.size() - 1);  // one archive
        args[2] = "1";
        const int pid = start(args, point);
        await_entries(dir("marks"), point == std::string("gunzip") ? 1 : 2);
        ::kill(pid, SIGTERM);
        const testing::Ended end = testing::wait_end(pid, 30);
        EXPECT_TRUE(end.signalled && end.code == SIGTERM) << end.signalled << " " << end.code;
        EXPECT_EQ(statuses(read_file(root_ / (std::string(point) + ".out"))), std::vector<std::string>{"interrupted"});
        EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});
        // No product, and no temporary of the one being compressed.
        for (const std::string& e : entries(dir("out"))) {
            EXPECT_TRUE(e == ".batchcast-claims" || e == "batchcast-logs" || e == "index.html") << e;
        }
    }
}

TEST_F(Stopping, AKilledRunTakesItsConvertersAndResumeClearsItsScratchOnly) {
    const int killed = start(run_args(true), "killed");
    const std::vector<int> converters = converter_pids(2);
    ::kill(killed, SIGKILL);
    EXPECT_TRUE(testing::wait_end(killed, 30).signalled);
    for (int c : converters) EXPECT_TRUE(gone_within(c, 10)) << "converter " << c << " outlived a killed batchcast";
    const std::vector<std::string> left = entries(dir("scratch"));
    ASSERT_EQ(left.size(), 1u) << "a killed run leaves its scratch";

    // A run going on at the same time, in the same scratch directory.
    for (const std::string& m : entries(dir("marks"))) fs::remove(dir("marks") / m);
    std::vector<std::string> live_args = run_args(true);
    live_args[4] = dir("out2").string();
    const int live = start(live_args, "live");
    converter_pids(2);
    std::vector<std::string> both = entries(dir("scratch"));
    ASSERT_EQ(both.size(), 2u);
    const std::string live_dir = both[0] == left[0] ? both[1] : both[0];

    std::vector<std::string> resume = run_args(false);
    resume.push_back("--resume");
    const testing::Ran r = testing::run_batchcast(resume, root_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(statuses(r.out), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{live_dir}) << "the dead run's scratch is cleared";
    EXPECT_FALSE(entries(dir("scratch") / live_dir).empty()) << "the live run's is untouched";

    ::kill(live, SIGTERM);
    EXPECT_TRUE(testing::wait_end(live, 30).signalled);
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});
}

TEST_F(Stopping, EachWorkersConvertersGetAnEvenShareOfTheCores) {
    // Stand-ins that say how many threads they were given, and fail.
    testing::fake_converters(dir("bin"), "echo \"$RADARCAST_THREADS\" > \"" + dir("marks").string() + "/$$\"; exit 1");
    // Two workers: the CPUs dealt out between them.
    const unsigned cpus = available_cpus();
    const std::string first = std::to_string(cpu_share(cpus, 2, 0)), second = std::to_string(cpu_share(cpus, 2, 1));
    const struct {
        const char* label;
        const char* threads_set;  // RADARCAST_THREADS in batchcast's environment, or none
        std::set<std::string> expected;
    } cases[] = {
        {"two workers", nullptr, {first, second}},
        {"as the caller sets it", "3", {"3"}},
    };
    for (const auto& c : cases) {
        for (const std::string& m : entries(dir("marks"))) fs::remove(dir("marks") / m);
        if (c.threads_set != nullptr) ::setenv("RADARCAST_THREADS", c.threads_set, 1);
        const testing::Ran r = testing::run_batchcast(run_args(true), root_.path());
        ::unsetenv("RADARCAST_THREADS");
        EXPECT_EQ(r.status, 1) << c.label;
        const std::vector<std::string> marks = entries(dir("marks"));
        EXPECT_EQ(marks.size(), 4u) << c.label;
        for (const std::string& m : marks) {
            std::string threads = read_file(dir("marks") / m);
            if (!threads.empty()) threads.pop_back();
            EXPECT_TRUE(c.expected.count(threads)) << c.label << ": " << threads;
        }
    }
}

}  // namespace
}  // namespace radar::batch

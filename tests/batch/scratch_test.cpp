// The scratch directories of runs: named after their process, cleared only
// when that process is gone (or its id is another process's now), never
// another host's or a live run's.
#include "batch/scratch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::TempDir;

// This process's run directory name with another process id and start time.
std::string run_name(long pid, const std::string& start, const std::string& host = "") {
    // A run directory is named batchcast-run-PID-START@HOST. The host is taken from this process's
    // own name, so a made-up name counts as this host's unless the caller passes another.
    const std::string mine = run_directory_name();
    return "batchcast-run-" + std::to_string(pid) + "-" + start + "@" +
           (host.empty() ? mine.substr(mine.find('@') + 1) : host);
}

std::string start_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name stands in parentheses and may itself hold blanks or parentheses, so
    // counting begins after the last closing one.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    // The first field after the command is number 3. Reading on to 22 leaves the start time in the
    // variable.
    for (int n = 3; n <= 22; ++n) fields >> field;
    return field;
}

// A process id that was in use and is no longer.
pid_t ended_process() {
    const pid_t pid = ::fork();
    // The child leaves without running the test program's exit handlers or flushing its copied
    // buffers.
    if (pid == 0) ::_exit(0);
    // Until it is waited for, an ended child keeps its process id and its /proc entry, and would
    // still look present.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(Scratch, OnlyADeadRunOfThisHostIsLeftBehind) {
    // The parent serves as a live process other than this one.
    const pid_t parent = ::getppid();
    // A name counts as dead only if it has the full form, carries this host and no live process
    // matches both id and start time. Appending "7" to the parent's start time makes the id match
    // but not the time.
    const struct {
        const char* label;
        std::string name;
        bool dead;
    } cases[] = {
        {"this run", run_directory_name(), false},
        {"a live run", run_name(parent, start_of(parent)), false},
        {"a run whose process is gone", run_name(ended_process(), "12345"), true},
        {"a process id taken by another process since", run_name(parent, start_of(parent) + "7"), true},
        {"a dead run of another host", run_name(ended_process(), "12345", "elsewhere.example"), false},
        {"not a run directory", "batchcast-jobarchive_1-Ab3dEf", false},
        {"no start time", run_name(ended_process(), ""), false},
        {"a word for the process id", "batchcast-run-x-1@" + run_directory_name().substr(run_directory_name().find('@') + 1),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(left_by_dead_run(c.name), c.dead) << c.label << ": " << c.name;
}

TEST(Scratch, ClearingRemovesDeadRunsOnlyAndARunRemovesItsOwn) {
    TempDir scratch;
    const pid_t parent = ::getppid();
    const std::string dead = run_name(ended_process(), "999"), live = run_name(parent, start_of(parent));
    for (const std::string& d : {dead, live, std::string("unrelated")}) {
        // The nested directory and file make the removal recursive.
        fs::create_directories(scratch / d / "jobarchive_1-XXXXXX");
        scratch.write(d + "/jobarchive_1-XXXXXX/volcast.out", "left\n");
    }
    fs::path mine;
    {
        const RunScratch run(scratch.path());
        mine = run.path();
        const ArchiveScratch archive(run.path(), "jobarchive_2");
        EXPECT_EQ(archive.path().parent_path(), mine);
        // The call returns the directories it removed.
        EXPECT_EQ(clear_dead_scratch(scratch.path()), std::vector<fs::path>{scratch / dead});
        EXPECT_TRUE(fs::exists(archive.path())) << "a live run's scratch is never touched";
    }
    // Leaving the block destroyed the archive's directory object first, then the run's.
    EXPECT_FALSE(fs::exists(mine));
    std::vector<std::string> left = testing::entries(scratch.path());
    EXPECT_EQ(left, (std::vector<std::string>{live, "unrelated"}));
}

}  // namespace
}  // namespace radar::batch

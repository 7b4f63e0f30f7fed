// The converters' diagnostics are part of their work: when standard output
// cannot take them (a full disk, a closed pipe) the program says so on
// standard error and exits 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/small_run.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {


TEST(DiagnosticOutput, FullDiskIsAFailure) {
    for (const char* program : {VOLCAST_BIN, LEGCAST_BIN}) {
        TempDir dir;
        prepare_small_run(dir);
        const ProgramRun r = run_program(program, "", dir, "/dev/full");
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, name + ": standard output: cannot write: No space left on device\n");
    }
}

// Runs `program` in `dir` with standard output on a pipe whose reading end
// is already closed, standard error to dir/err; returns its exit status (-1
// when a signal ended it).
int run_into_closed_pipe(const std::string& program, const TempDir& dir) {
    int fds[2];
    if (::pipe(fds) != 0) return -2;
    ::close(fds[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
        ::dup2(fds[1], 1);
        ::dup2(err, 2);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(DiagnosticOutput, ClosedPipeIsAFailureNotASignal) {
    for (const char* program : {VOLCAST_BIN, LEGCAST_BIN}) {
        TempDir dir;
        prepare_small_run(dir);
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(run_into_closed_pipe(program, dir), 1) << name;
        EXPECT_EQ(dir.read("err"), name + ": standard output: cannot write: Broken pipe\n");
    }
}

}  // namespace
}  // namespace radar::testing

namespace radar::testing {
namespace {

// The arithmetic spread over the cores gives the same bytes as one core:
// every product of a run with one thread equals that of a run with seven.
TEST(Threads, OneCoreGivesTheSameBytes) {
    std::string products[2][4];
    const char* names[] = {"050828xyz1230_xy.nc", "ZEPRAMaxdb_050828xyz1230z.nc",
                           "ZEPRAWindComponents_050828xyz1230z.nc", "p.nc"};
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        // Wide enough that the volume product is written in several slabs.
        ASSERT_EQ(run_program(STORMGEN_BIN, "-o 050828xyz1230_xy.w --imax 131 --jmax 97 --kmax 38 --seed 3", dir).status,
                  0);
        ASSERT_EQ(run_program(STORMGEN_BIN, "-o p.w --imax 90 --jmax 2 --kmax 30 --encoding ruv --legs 0", dir).status,
                  0);
        dir.write("infiles", "050828xyz1230_xy.w\n");
        dir.write("outfiles", "050828xyz1230_xy.nc\n");
        dir.write("infiles_profile", "p.w\n");
        dir.write("outfiles_profile", "p.nc\n");
        std::string track;
        for (int g = 0; g < 9; ++g) {
            for (int t = 0; t < 400; ++t) track.append(" ").append(std::to_string(g + t * 0.25));
            track += "\n";
        }
        dir.write("aziradout", track);
        const std::string threads = run == 0 ? "1" : "7";
        for (const char* program : {VOLCAST_BIN, LEGCAST_BIN}) {
            const std::string command = "cd " + quoted(dir.path()) + " && RADARCAST_THREADS=" + threads + " " +
                                        quoted(std::filesystem::path(program)) + " >/dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << program;
        }
        for (int n = 0; n < 4; ++n) products[run][n] = dir.read(names[n]);
    }
    for (int n = 0; n < 4; ++n) {
        EXPECT_FALSE(products[0][n].empty()) << names[n];
        EXPECT_TRUE(products[0][n] == products[1][n]) << names[n];
    }
}

}  // namespace
}  // namespace radar::testing

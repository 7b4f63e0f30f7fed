/*
 * Lays out radar jobs on disk as tar archives with gzipped analyses beside them, and runs programs
 * over them so that their products can be compared. A JobSpec drives both sides: build_job writes
 * the input files, and analysis_files and product_files derive the matching names from the same
 * base. tarscript_reference needs the archives and analyses that build_job made, and leaves a
 * directory that gunzipped_products can read. batchcast is started apart from the waiting, so a
 * caller can act while it runs, and run_batchcast joins the two. Shell steps go through sh, which
 * keeps their output in sh.log of the directory they ran in.
 */
#include "support/job_archives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "stormgen/storm.h"
#include "support/job_inputs.h"
#include "support/workdir.h"

// POSIX leaves this declaration to the program; posix_spawn is handed it so that the child
// inherits the test's environment.
extern "C" char** environ;

namespace radar::testing {

namespace fs = std::filesystem;

namespace {




// Single quotes keep spaces and dollar signs in a path from the shell; the path itself must hold
// no apostrophe.
std::string quoted(const fs::path& p) {
    std::string q = "'";
    q += p.string();
    q += '\'';
    return q;
}

}  // namespace

// The name lengths matter: product_files expects six products of the first job and four of each of
// the others.
std::vector<JobSpec> three_jobs() {
    return {
        {"jobarchive_20050828_0000001", "050828xyz1230", "050828xyz1230_xy.w"},   // 18 characters
        {"jobarchive_20050829_0000002", "050829xyz0400", "050829xyz0400_xyz.w"},  // 19 characters
        {"jobarchive_20050830_0000003", "050830xyz1815", "050830xyz1815_xyz.w"},
    };
}

std::vector<std::string> analysis_files(const JobSpec& job) {
    return {job.volume_input + ".gz", job.base + "_xy_rel.w.gz", job.base + "_prof_inbound.w.gz",
            job.base + "_prof_outbnd.w.gz"};
}

std::string awaited_analysis(const JobSpec& job) { return job.base + "_xy_rel.w.gz"; }

std::vector<std::string> product_files(const JobSpec& job) {
    std::vector<std::string> p = {job.base + "_xy.nc.gz", job.base + "_xy_rel.nc.gz", job.base + "_in.nc.gz",
                                  job.base + "_out.nc.gz"};
    // The length stands for the form of the name: a 13-character base with "_xy.w" makes 18 and
    // adds the two display products, while "_xyz.w" makes 19 and adds none.
    if (job.volume_input.size() == 18) {
        p.push_back("ZEPRAMaxdb_" + job.base + "z.nc.gz");
        p.push_back("ZEPRAWindComponents_" + job.base + "z.nc.gz");
    }
    return p;
}

// The redirection belongs to the braces and is opened after the cd, so sh.log lands in `dir` and
// gathers the output of successive commands. A shell that did not exit normally gives 128.
int sh(const fs::path& dir, const std::string& command) {
    const std::string line = "cd " + quoted(dir) + " && { " + command + " ; } >>sh.log 2>&1";
    const int rc = std::system(line.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128;
}

// The ASSERTs return from this function alone, so a caller sees a failure only through the test's
// state. Both directories must exist beforehand.
void build_job(const fs::path& archive_dir, const fs::path& analysis_dir, const JobSpec& job) {
    TempDir stage;
    const std::string rel = job.base + "_xy_rel.w";
    const std::string in_leg = job.base + "_prof_inbound.w";
    const std::string out_leg = job.base + "_prof_outbnd.w";
    // Inputs and outputs pair up by line: the first line of infiles goes with the first of
    // outfiles, and likewise for the profile lists.
    stage.write("infiles", job.volume_input + "\n" + rel + "\n");
    stage.write("outfiles", (job.volume_output.empty() ? job.base + "_xy.nc" : job.volume_output) + "\n" + job.base +
                                "_xy_rel.nc\n");
    stage.write("infiles_profile", in_leg + "\n" + out_leg + "\n");
    stage.write("outfiles_profile", job.base + "_in.nc\n" + job.base + "_out.nc\n");
    stage.write("aziradin", flight_track(45.0f));
    stage.write("aziradout", flight_track(225.0f));
    stage.write("parameters.txt", "2005 8 28\nKATRINA\n");
    stage.write("summary", summary_text());
    for (const char* job_file : {"jobfile_radar", "jobfile_radar_profile_in", "jobfile_radar_profile_out"}) {
        stage.write(job_file, "job settings\n");
    }
    ASSERT_EQ(sh(stage.path(), "gzip -f jobfile_radar jobfile_radar_profile_in jobfile_radar_profile_out aziradin aziradout"), 0);
    ASSERT_EQ(sh(stage.path(), "tar cf " + quoted(archive_dir / (job.archive + ".tar")) +
                                   " jobfile_radar.gz jobfile_radar_profile_in.gz jobfile_radar_profile_out.gz "
                                   "infiles outfiles infiles_profile outfiles_profile aziradin.gz aziradout.gz "
                                   "parameters.txt summary"),
              0);
    write_analysis(analysis_dir / job.volume_input, 24, 20, 38, 3, job.storm);
    write_analysis(analysis_dir / rel, 12, 10, 4, 4);
    write_analysis(analysis_dir / in_leg, 30, 2, 6, 5);
    write_analysis(analysis_dir / out_leg, 30, 2, 6, 6);
    // gzip replaces each file by its .gz, which leaves the names analysis_files gives.
    ASSERT_EQ(sh(analysis_dir, "gzip -f " + job.volume_input + " " + rel + " " + in_leg + " " + out_leg), 0);
}

fs::path tarscript_reference(const fs::path& dir, const fs::path& archive_dir, const fs::path& analysis_dir,
                             const std::vector<JobSpec>& jobs) {
    const fs::path ref = dir / "reference";
    fs::create_directories(ref / "bin");
    fs::create_symlink(VOLCAST_BIN, ref / "bin" / "volcast");
    fs::create_symlink(LEGCAST_BIN, ref / "bin" / "legcast");
    std::string list;
    for (const JobSpec& job : jobs) {
        fs::copy_file(archive_dir / (job.archive + ".tar"), ref / (job.archive + ".tar"));
        for (const std::string& a : analysis_files(job)) fs::copy_file(analysis_dir / a, ref / a);
        list += job.archive + "\n";
    }
    write_file(ref / "listanalysis.tars", list);
    // The order is fixed: listofinfiles and tarscript are not written here, so the programs run
    // before them must have left them in `ref`.
    EXPECT_EQ(sh(ref, TALLYWRIGHT_BIN), 0);
    EXPECT_EQ(sh(ref, "sh listofinfiles"), 0);
    EXPECT_EQ(sh(ref, std::string(JOBWRIGHT_BIN) + " " + quoted(ref / "bin") + "/"), 0);
    // The analyses are all in place: a run that waits a minute has gone wrong.
    EXPECT_EQ(sh(ref, "timeout 120 sh tarscript"), 0) << read_file(ref / "sh.log");
    return ref;
}

// Products are compared unpacked because a gzip header can hold a time stamp, so equal contents
// may differ in their compressed bytes. The keys keep the .nc.gz names.
std::map<std::string, std::string> gunzipped_products(const fs::path& dir) {
    std::map<std::string, std::string> products;
    TempDir plain;
    for (const std::string& name : entries(dir)) {
        // The size test comes first, as a shorter name would wrap the subtraction and make compare
        // throw.
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".nc.gz") != 0) continue;
        EXPECT_EQ(sh(plain.path(), "gunzip -c " + quoted(dir / name) + " > product"), 0) << name;
        products[name] = plain.read("product");
    }
    return products;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no set order; sorting lets listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns without waiting: the pid, or -1 when the start failed. The caller must pass the pid to
// wait_end or wait_exit so that the child is reaped.
int start_batchcast(const std::vector<std::string>& args, const fs::path& out_file, const fs::path& err_file) {
    std::vector<std::string> argv = {BATCHCAST_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> ptrs;
    // These pointers reach into argv's strings, so argv must not change from here until the spawn.
    for (std::string& a : argv) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << BATCHCAST_BIN;
    return rc == 0 ? pid : -1;
}

// Polls every 5 ms up to the deadline, then kills the child and waits for it, so none is left
// behind. A timeout gives the same default Ended as a pid that was never started.
Ended wait_end(int pid, double seconds) {
    // Needed because waitpid and kill read a pid of -1 as any child and as every process they may
    // signal.
    if (pid <= 0) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFSIGNALED(status) ? Ended{true, WTERMSIG(status)} : Ended{false, WEXITSTATUS(status)};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return {};
}

int wait_exit(int pid, double seconds) {
    const Ended e = wait_end(pid, seconds);
    // Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
    return e.signalled ? 128 + e.code : e.code;
}

void fake_converters(const fs::path& bin, const std::string& body) {
    fs::create_directories(bin);
    for (const char* program : {"volcast", "legcast"}) {
        write_file(bin / program, "#!/bin/sh\n" + body + "\n");
        // Mode 750, since the scripts must be executable to be started by path.
        fs::permissions(bin / program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
}

// The child keeps the test's own working directory; `dir` merely holds its output, which is read
// and then removed so that later listings of `dir` do not show it.
Ran run_batchcast(const std::vector<std::string>& args, const fs::path& dir) {
    const int pid = start_batchcast(args, dir / "batchcast.out", dir / "batchcast.err");
    const int status = wait_exit(pid, 120);
    Ran r{status, read_file(dir / "batchcast.out"), read_file(dir / "batchcast.err")};
    fs::remove(dir / "batchcast.out");
    fs::remove(dir / "batchcast.err");
    return r;
}

}  // namespace radar::testing

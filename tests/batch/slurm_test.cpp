// A one-node Slurm started by the test itself (munged, slurmctld and slurmd
// on 127.0.0.1, in a temporary directory, stopped by their process ids) runs
// the script `batchcast slurm` writes: every task of a good archive ends
// COMPLETED, the broken archive's task FAILED, the collection step writes
// the summary, and the products equal a serial tarscript run's.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "batch/summary.h"
#include "job_archives.h"
#include "support/workdir.h"

extern "C" char** environ;

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using radar::testing::write_file;
using testing::JobSpec;
using testing::sh;
using Clock = std::chrono::steady_clock;

int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string tail(const fs::path& file, std::size_t bytes = 1500) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return "(no " + file.string() + ")\n";
    const std::string s = read_file(file);
    return file.string() + ":\n" + (s.size() > bytes ? s.substr(s.size() - bytes) : s);
}

// The lines of Slurm's job completion log, as name/value maps.
std::vector<std::map<std::string, std::string>> completed_jobs(const fs::path& log) {
    std::vector<std::map<std::string, std::string>> jobs;
    std::error_code ec;
    if (!fs::exists(log, ec)) return jobs;
    std::istringstream in(read_file(log));
    std::string line;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> fields;
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            if (auto eq = w.find('='); eq != std::string::npos) fields[w.substr(0, eq)] = w.substr(eq + 1);
        }
        jobs.push_back(std::move(fields));
    }
    return jobs;
}

class OneNodeSlurm : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "slurmd must run as root to start jobs; this test runs as uid " << ::geteuid();
        for (const char* p : {"munged", "slurmctld", "slurmd", "sbatch", "sinfo"}) {
            if (!on_path(p) && !fs::exists(std::string("/usr/sbin/") + p)) {
                GTEST_SKIP() << p << " is not installed (Debian packages slurm-wlm and munge, in dev/install-deps)";
            }
        }
        // munged wants every directory above its socket open to all.
        fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"munge", "state", "spool", "daemons"}) fs::create_directory(root_ / d);
        fs::permissions(root_ / "munge", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        std::string key(1024, '\0');
        std::random_device rd;
        for (char& c : key) c = static_cast<char>(rd());
        write_file(root_ / "munge" / "munge.key", key);
        fs::permissions(root_ / "munge" / "munge.key", fs::perms::owner_read);

        const std::string m = (root_ / "munge").string();
        munged_ = start({"munged", "--foreground", "--socket=" + m + "/socket", "--key-file=" + m + "/munge.key",
                         "--log-file=" + m + "/munged.log", "--pid-file=" + m + "/munged.pid",
                         "--seed-file=" + m + "/munged.seed"},
                        "munged");
        if (!wait_until([&] { return fs::exists(root_ / "munge" / "socket"); }, 10)) {
            GTEST_SKIP() << "munged did not start here\n" << tail(root_ / "munge" / "munged.log")
                         << tail(root_ / "daemons" / "munged.out");
        }

        write_file(conf(), config());
        slurmctld_ = start({"slurmctld", "-D", "-i", "-f", conf().string()}, "slurmctld");
        slurmd_ = start({"slurmd", "-D", "-N", "localhost", "-f", conf().string()}, "slurmd");
        if (!wait_until([&] { return slurm("sinfo -h -o %T > node.state") == 0 && read_file(root_ / "node.state") == "idle\n"; },
                        30)) {
            GTEST_SKIP() << "the Slurm daemons did not bring the node up here within 30 s\n"
                         << tail(root_ / "daemons" / "slurmctld.out") << tail(root_ / "daemons" / "slurmd.out")
                         << tail(root_ / "slurmctld.log") << tail(root_ / "slurmd.log");
        }
    }

    void TearDown() override {
        for (pid_t* pid : {&slurmd_, &slurmctld_, &munged_}) stop(*pid);
    }

    fs::path conf() const { return root_ / "slurm.conf"; }

    std::string config() const {
        const std::string r = root_.path().string();
        std::ostringstream c;
        c << "ClusterName=batchcasttest\n"
          << "SlurmctldHost=localhost(127.0.0.1)\n"
          << "SlurmctldPort=" << free_port() << "\n"
          << "SlurmdPort=" << free_port() << "\n"
          << "AuthType=auth/munge\nCredType=cred/munge\n"
          << "AuthInfo=socket=" << r << "/munge/socket\n"
          << "SlurmUser=root\nSlurmdUser=root\n"
          << "StateSaveLocation=" << r << "/state\n"
          << "SlurmdSpoolDir=" << r << "/spool\n"
          << "SlurmctldPidFile=" << r << "/slurmctld.pid\n"
          << "SlurmdPidFile=" << r << "/slurmd.pid\n"
          << "SlurmctldLogFile=" << r << "/slurmctld.log\n"
          << "SlurmdLogFile=" << r << "/slurmd.log\n"
          << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
          << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
          << "JobCompType=jobcomp/filetxt\n"
          << "JobCompLoc=" << r << "/jobcomp.log\n"
          << "MpiDefault=none\nReturnToService=2\n"
          << "SchedulerType=sched/backfill\nSchedulerParameters=sched_interval=1,bf_interval=1\n"
          << "SelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
          << "MinJobAge=600\n"
          << "NodeName=localhost NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN\n"
          << "PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP\n";
        return c.str();
    }

    // A Slurm client command with this cluster's configuration, bounded in time.
    int slurm(const std::string& command) {
        return sh(root_.path(), "SLURM_CONF='" + conf().string() + "' timeout 20 " + command);
    }

    pid_t start(const std::vector<std::string>& argv, const std::string& name) {
        std::vector<std::string> env_strings = {"SLURM_CONF=" + conf().string()};
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string(*e).rfind("SLURM_CONF=", 0) != 0) env_strings.push_back(*e);
        }
        std::vector<char*> env, args;
        for (std::string& s : env_strings) env.push_back(s.data());
        env.push_back(nullptr);
        std::vector<std::string> a = argv;
        for (std::string& s : a) args.push_back(s.data());
        args.push_back(nullptr);
        const std::string out = (root_ / "daemons" / (name + ".out")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // SIGTERM, then SIGKILL if it has not ended within ten seconds.
    static void stop(pid_t& pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        if (testing::wait_exit(pid, 10) < 0) {
            // wait_exit has killed and reaped it.
        }
        pid = -1;
    }

    template <typename F>
    static bool wait_until(F ready, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return ready();
    }

    TempDir root_;
    pid_t munged_ = -1, slurmctld_ = -1, slurmd_ = -1;
};

TEST_F(OneNodeSlurm, ArrayTasksConvertAndTheCollectionStepReports) {
    const fs::path archives = root_ / "archives", out = root_ / "out", logs = root_ / "logs", bin = root_ / "bin";
    for (const fs::path& d : {archives, out, bin, root_ / "scratch"}) fs::create_directory(d);
    const std::vector<JobSpec> jobs = testing::three_jobs();
    for (const JobSpec& j : jobs) {
        testing::build_job(archives, archives, j);
        ASSERT_FALSE(HasFatalFailure());
    }
    const std::string broken = "jobarchive_20050831_0000004";
    write_file(archives / (broken + ".tar"), "not an archive\n");
    // The broken archive second, so that it runs among the others.
    write_file(archives / "listanalysis.tars",
               jobs[0].archive + "\n" + broken + "\n" + jobs[1].archive + "\n" + jobs[2].archive + "\n");
    // The programs in a directory whose path the script may carry.
    fs::copy_file(BATCHCAST_BIN, bin / "batchcast");
    fs::create_symlink(VOLCAST_BIN, bin / "volcast");
    fs::create_symlink(LEGCAST_BIN, bin / "legcast");

    std::string write_script = "'";
    write_script += (bin / "batchcast").string();
    write_script += "' slurm --list archives/listanalysis.tars --out out --logs logs --scratch scratch --max-running 2"
                    " -o job.sbatch";
    ASSERT_EQ(sh(root_.path(), write_script), 0)
        << read_file(root_ / "sh.log");
    const std::string script = read_file(root_ / "job.sbatch");
    EXPECT_NE(script.find("#SBATCH --array=1-4%2\n"), std::string::npos) << script;

    ASSERT_EQ(slurm("sbatch --parsable job.sbatch > job.id"), 0) << read_file(root_ / "sh.log");
    const std::string job_id = read_file(root_ / "job.id").substr(0, read_file(root_ / "job.id").find_first_of(";\n"));

    const fs::path summary = logs / "summary.tsv";
    const bool collected = wait_until(
        [&] { return fs::exists(summary) && completed_jobs(root_ / "jobcomp.log").size() >= 5; }, 150);
    if (!collected) slurm("squeue -a");
    ASSERT_TRUE(collected) << "the season did not finish within 150 s\n"
                           << read_file(root_ / "sh.log") << tail(root_ / "slurmctld.log") << tail(root_ / "slurmd.log");

    // Every task's final state, by its line of the list.
    std::map<std::string, std::string> task_state;
    std::string collect_state;
    for (const auto& j : completed_jobs(root_ / "jobcomp.log")) {
        if (j.at("Name") == "batchcast") {
            EXPECT_EQ(j.at("ArrayJobId"), job_id);
            task_state[j.at("ArrayTaskId")] = j.at("JobState");
        } else if (j.at("Name") == "batchcast-collect") {
            collect_state = j.at("JobState");
        }
    }
    const std::map<std::string, std::string> expected = {
        {"1", "COMPLETED"}, {"2", "FAILED"}, {"3", "COMPLETED"}, {"4", "COMPLETED"}};
    EXPECT_EQ(task_state, expected) << read_file(root_ / "jobcomp.log");
    EXPECT_EQ(collect_state, "FAILED") << "the collection step's status says an archive failed";
    for (int task = 1; task <= 4; ++task) {
        EXPECT_TRUE(fs::exists(logs / ("slurm-" + job_id + "_" + std::to_string(task) + ".out"))) << task;
    }

    const std::string text = read_file(summary);
    std::istringstream lines(text);
    std::string line;
    std::vector<ArchiveResult> results;
    while (std::getline(lines, line)) {
        auto r = parse_summary_line(line);
        ASSERT_TRUE(r) << line;
        results.push_back(*r);
    }
    ASSERT_EQ(results.size(), 4u) << text;
    EXPECT_EQ(results[0].name, jobs[0].archive);
    EXPECT_EQ(results[0].status, Status::ok);
    EXPECT_EQ(results[0].products, 6);
    EXPECT_EQ(results[1].name, broken);
    EXPECT_EQ(results[1].status, Status::failed);
    EXPECT_NE(read_file(results[1].log).find("cannot read the archive"), std::string::npos);
    EXPECT_EQ(results[2].status, Status::ok);
    EXPECT_EQ(results[3].status, Status::ok);

    EXPECT_TRUE(testing::entries(root_ / "scratch").empty());
    const fs::path ref = testing::tarscript_reference(root_.path(), archives, archives, jobs);
    const auto ours = testing::gunzipped_products(out);
    EXPECT_EQ(ours.size(), 14u);
    EXPECT_TRUE(ours == testing::gunzipped_products(ref)) << "products differ from tarscript's after gunzip";
}

}  // namespace
}  // namespace radar::batch

// Seasons on Slurm clusters the tests start themselves (support/slurm_cluster):
// on one node, the script `batchcast slurm` writes, submitted with sbatch,
// converts every archive as tarscript does and the collection job reports
// the broken one; on three nodes, arrays split by the cluster's
// MaxArraySize spread over the nodes, a node lost mid-run leaves its tasks
// failed, the collection job runs once after every task whatever their
// order, `batchcast failed` names the lost lines and a --resume submission
// completes the season; a 1200-line list goes into arrays the controller
// accepts, and so do two of its lines resubmitted.  Also the slurm command's
// reading of MaxArraySize and its setup file, and the failed command, with
// stand-ins for scontrol.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "batch/slurm_script.h"
#include "batch/summary.h"
#include "support/job_archives.h"
#include "support/slurm_cluster.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::lines_of;
using radar::testing::read_file;
using radar::testing::TempDir;
using radar::testing::write_file;
using testing::CompletedJob;
using testing::JobSpec;
using testing::sh;
using testing::wait_until;

// Results keep the order of the lines in the file, which the tests rely on when they take entry
// line - 1 for a line of the list. A line that does not parse is reported and left out, so the
// size checks that follow fail too instead of reading shifted entries.
std::vector<ArchiveResult> summary_of(const fs::path& file) {
    std::vector<ArchiveResult> results;
    for (const std::string& line : lines_of(read_file(file))) {
        auto r = parse_summary_line(line);
        EXPECT_TRUE(r) << line;
        if (r) results.push_back(*r);
    }
    return results;
}

// Records without a Name are passed over, and the rest keep the order of `jobs`. The resume test
// needs that order: it takes the second collection record as the resumed season's.
std::vector<CompletedJob> named(const std::vector<CompletedJob>& jobs, const std::string& name) {
    std::vector<CompletedJob> out;
    for (const CompletedJob& j : jobs) {
        if (j.count("Name") && j.at("Name") == name) out.push_back(j);
    }
    return out;
}

// `n` jobs without display products (quick to convert), named by day.
std::vector<JobSpec> season_of(int n) {
    // The day is padded to two digits so that names keep one width: day 3 gives the archive
    // jobarchive_20050903_0000003 and the base 050903xyz1200. Days beyond 30 would no longer be
    // dates in September.
    std::vector<JobSpec> jobs;
    for (int day = 1; day <= n; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        const std::string base = "0509" + dd + "xyz1200";
        jobs.push_back({"jobarchive_200509" + dd + "_00000" + dd, base, base + "_xyz.w"});
    }
    return jobs;
}

// A season on a cluster: archives, the programs in a directory whose path a
// script may carry, output and logs shared by every node.
class SlurmSeason : public ::testing::Test {
protected:
    // A cluster that cannot start skips the test, but GTEST_SKIP returns from this helper alone.
    // Each test must therefore look at IsSkipped() right after the call and return, since the
    // directories and programs below do not exist in that case.
    void start_cluster(testing::SlurmClusterOptions options) {
        cluster_ = std::make_unique<testing::SlurmCluster>(root_.path(), std::move(options));
        if (const std::string why = cluster_->start(); !why.empty()) GTEST_SKIP() << why;
        for (const char* d : {"archives", "analyses", "staged", "out", "bin"}) fs::create_directories(root_ / d);
        fs::copy_file(BATCHCAST_BIN, root_ / "bin" / "batchcast");
        fs::create_symlink(VOLCAST_BIN, root_ / "bin" / "volcast");
        fs::create_symlink(LEGCAST_BIN, root_ / "bin" / "legcast");
    }

    fs::path dir(const std::string& name) const { return root_ / name; }
    fs::path logs() const { return root_ / "out" / "batchcast-logs"; }

    // Runs `batchcast ARGS` as a client of the cluster, in the test's directory.
    int batchcast(const std::string& args) const {
        // The program's path is quoted for the shell, while `args` goes in as it stands, so
        // callers can add redirections such as "> failed.lines". Relative names in `args` are
        // resolved in root_.
        return cluster_->client(root_.path(), "'" + (root_ / "bin" / "batchcast").string() + "' " + args);
    }

    // The season's analyses moved in, the awaited one last and complete.
    void release(const JobSpec& job) const {
        // A waiting task may start converting as soon as it sees the awaited analysis, so that
        // file has to be moved after the others. Both directories lie under root_, so a rename
        // makes each file appear whole and never half written.
        std::vector<std::string> files = testing::analysis_files(job);
        std::stable_partition(files.begin(), files.end(), [&](const std::string& f) { return f != testing::awaited_analysis(job); });
        for (const std::string& f : files) fs::rename(dir("staged") / f, dir("analyses") / f);
    }

    // Streamed after an assertion, this runs only when the assertion fails, so passing checks
    // don't pay for reading the logs. The job completion log is read only if it exists, because a
    // failure may come before any job has ended.
    std::string failure_context() const {
        return read_file(root_ / "sh.log") + cluster_->logs() +
               (fs::exists(root_ / "jobcomp.log") ? read_file(root_ / "jobcomp.log") : std::string());
    }

    TempDir root_;  // outlives the cluster, which is stopped first
    std::unique_ptr<testing::SlurmCluster> cluster_;
};

TEST_F(SlurmSeason, OneNodeConvertsAsTarscriptAndTheCollectionJobReportsTheBrokenArchive) {
    // One node with four CPUs: with two CPUs per task and --max-running 2, two tasks can fill it
    // while the other two queue.
    start_cluster({1, 4, ""});
    if (IsSkipped()) return;
    const std::vector<JobSpec> jobs = testing::three_jobs();
    for (const JobSpec& j : jobs) {
        testing::build_job(dir("archives"), dir("archives"), j);
        // A fatal failure inside build_job ends only that helper, so it has to be looked for here
        // to stop the test before it goes on with a half-made archive.
        ASSERT_FALSE(HasFatalFailure());
    }
    const std::string broken = "jobarchive_20050831_0000004";
    write_file(dir("archives") / (broken + ".tar"), "not an archive\n");
    // The broken archive second, so that it runs among the others.
    write_file(dir("archives") / "listanalysis.tars",
               jobs[0].archive + "\n" + broken + "\n" + jobs[1].archive + "\n" + jobs[2].archive + "\n");
    // Every job of the season sources the setup file first.
    write_file(dir("setup.sh"), "echo \"$SLURM_JOB_ID\" >> '" + dir("setup.log").string() + "'\n");

    ASSERT_EQ(batchcast("slurm --list archives/listanalysis.tars --out out --scratch scratch --max-running 2 "
                        "--cpus-per-task 2 --setup setup.sh -o season.sbatch"),
              0)
        << failure_context();
    // The submitter itself as a batch job.
    ASSERT_EQ(cluster_->client(root_.path(), "sbatch season.sbatch"), 0) << failure_context();

    const fs::path summary = logs() / "summary.tsv";
    // The collection job follows the array, so its completion record marks the end of the season.
    // The records are read again after this wait, when those of the tasks and the submitter are
    // there as well.
    ASSERT_TRUE(wait_until([&] { return named(cluster_->completed_jobs(), "batchcast-collect").size() == 1; }, 120))
        << "the season did not finish within 120 s\n" << failure_context();

    const std::vector<CompletedJob> done = cluster_->completed_jobs();
    ASSERT_EQ(named(done, "batchcast-submit").size(), 1u);
    EXPECT_EQ(named(done, "batchcast-submit")[0].at("JobState"), "COMPLETED");
    // Comparing whole maps also catches an index that is absent or one that should not exist,
    // which a lookup for each expected index could miss.
    std::map<std::string, std::string> task_state;
    for (const CompletedJob& j : named(done, "batchcast")) {
        task_state[j.at("ArrayTaskId")] = j.at("JobState");
        EXPECT_EQ(j.at("ProcCnt"), "2") << "each task has the CPUs asked for";
    }
    const std::map<std::string, std::string> expected = {
        {"1", "COMPLETED"}, {"2", "FAILED"}, {"3", "COMPLETED"}, {"4", "COMPLETED"}};
    EXPECT_EQ(task_state, expected) << read_file(root_ / "jobcomp.log");
    // Slurm takes a batch job's state from its exit status, so FAILED here means that the
    // collection ran and returned non-zero, not that it could not run.
    EXPECT_EQ(named(done, "batchcast-collect")[0].at("JobState"), "FAILED") << "its status says an archive failed";
    EXPECT_EQ(lines_of(read_file(dir("setup.log"))).size(), 6u) << "submitter, four tasks and the collection job";

    const std::vector<ArchiveResult> results = summary_of(summary);
    // The size is asserted, not just expected, because the entries are indexed below.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].name, jobs[0].archive);
    EXPECT_EQ(results[0].status, Status::ok);
    EXPECT_EQ(results[0].products, 6);
    EXPECT_EQ(results[1].name, broken);
    EXPECT_EQ(results[1].status, Status::failed);
    EXPECT_NE(read_file(results[1].log).find("cannot read the archive"), std::string::npos);
    EXPECT_EQ(results[2].status, Status::ok);
    EXPECT_EQ(results[3].status, Status::ok);
    ASSERT_EQ(batchcast("failed --out out archives/listanalysis.tars > failed.lines"), 0);
    EXPECT_EQ(read_file(dir("failed.lines")), "2\n");

    // The failed task must clear its scratch directory just as the three good ones do.
    EXPECT_TRUE(testing::entries(cluster_->node_scratch(1)).empty());
    // `jobs` holds the three good archives only, so the reference run never meets the broken one.
    // Archives and analyses were built into the same directory, hence the same path twice.
    const fs::path ref = testing::tarscript_reference(root_.path(), dir("archives"), dir("archives"), jobs);
    const auto ours = testing::gunzipped_products(dir("out"));
    EXPECT_EQ(ours.size(), 14u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the products themselves into the
    // test log.
    EXPECT_TRUE(ours == testing::gunzipped_products(ref)) << "products differ from tarscript's after gunzip";
}

TEST_F(SlurmSeason, ThreeNodesALostNodeAndAResumeThatCompletesTheSeason) {
    // Arrays of at most four tasks; a lost node's jobs end NODE_FAIL (not
    // requeued two minutes later), noticed within seconds.
    start_cluster({3, 2, "MaxArraySize=5\nJobRequeue=0\nSlurmdTimeout=5\nMessageTimeout=3\n"});
    if (IsSkipped()) return;
    const std::vector<JobSpec> jobs = season_of(6);
    std::string list;
    for (const JobSpec& j : jobs) {
        // The analyses go to "staged", not to the directory the tasks watch, so every task is held
        // waiting until release() moves its files.
        testing::build_job(dir("archives"), dir("staged"), j);
        ASSERT_FALSE(HasFatalFailure());
        list += j.archive + "\n";
    }
    write_file(dir("archives") / "listanalysis.tars", list);

    // MaxArraySize comes from the controller: two arrays, lines 1-4 and 5-6.
    const std::string options = "--list archives/listanalysis.tars --out out --analyses analyses --wait 100 --scratch '" +
                                cluster_->scratch().string() + "'";
    ASSERT_EQ(batchcast("slurm " + options + " -o season.sh"), 0) << failure_context();
    const std::string script = read_file(dir("season.sh"));
    EXPECT_NE(script.find("# Lines 1-4.\n"), std::string::npos) << script;
    EXPECT_NE(script.find("# Lines 5-6.\n"), std::string::npos) << script;
    ASSERT_EQ(cluster_->client(root_.path(), "sh season.sh > submitted"), 0) << failure_context();

    // Every task starts (six CPUs for six tasks) and waits for its analyses
    // in the scratch directory of its own node.
    std::map<int, std::string> node_of_line;
    std::map<std::string, int> array_offset;  // array job id: lines before its first
    // The poll succeeds only when one look finds six running tasks in two arrays and six scratch
    // entries. Losing the node earlier could hit tasks that had not started, and these would end
    // differently.
    const bool running = wait_until(
        [&] {
            // `-t R` leaves out pending tasks, and the format gives the array's job id, the index
            // in it and the node. A squeue that fails or outlasts its 20 seconds counts as "not
            // yet", so the poll tries again.
            if (cluster_->client(root_.path(), "squeue -h -t R -n batchcast -o '%F %K %N' > running", 20) != 0) return false;
            std::set<int> arrays;
            std::map<std::pair<int, int>, std::string> where;  // (array job, index): node
            for (const std::string& line : lines_of(read_file(dir("running")))) {
                std::istringstream words(line);
                int array = 0, index = 0;
                std::string node;
                if (words >> array >> index >> node) {
                    arrays.insert(array);
                    where[{array, index}] = node;
                }
            }
            if (where.size() != 6 || arrays.size() != 2) return false;
            int offset = 0;
            for (int a : arrays) {  // ids ascend with submission
                array_offset[std::to_string(a)] = offset;
                offset += 4;
            }
            // The lambda runs once per poll, so what an earlier look found is dropped before the
            // map is filled again.
            node_of_line.clear();
            for (const auto& [task, node] : where) {
                node_of_line[array_offset[std::to_string(task.first)] + task.second] = node;
            }
            std::size_t waiting = testing::entries(cluster_->scratch()).size();
            // With namespaces each node has a scratch directory of its own behind the same path,
            // and the client's view of that path stays empty. The entries are then counted node by
            // node; otherwise the nodes share the one directory.
            if (cluster_->namespaced()) {
                waiting = 0;
                for (int i = 1; i <= 3; ++i) waiting += testing::entries(cluster_->node_scratch(i)).size();
            }
            return waiting == 6;
        },
        60);
    ASSERT_TRUE(running) << "six tasks did not start and wait within 60 s\n" << failure_context();
    std::map<std::string, std::set<int>> lines_on;
    for (const auto& [line, node] : node_of_line) lines_on[node].insert(line);
    EXPECT_EQ(lines_on.size(), 3u) << "the arrays spread over the three nodes";
    if (cluster_->namespaced()) {
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(testing::entries(cluster_->node_scratch(i)).size(), lines_on[testing::SlurmCluster::node(i)].size())
                << "scratch is node-local";
        }
        EXPECT_TRUE(testing::entries(cluster_->scratch()).empty());
    }

    // Node 2 lost while its tasks wait; then the analyses come, the highest
    // line's first and line by line, each task done before the next comes.
    const std::set<int> lost = lines_on["n2"];
    // The node goes down before any analysis is released, so none of its tasks can have finished
    // and its lines are exactly those expected to be NODE_FAIL and missing below.
    cluster_->lose_node(2);
    const auto ended = [&](int line) {
        for (const CompletedJob& j : named(cluster_->completed_jobs(), "batchcast")) {
            const int offset = array_offset[j.at("ArrayJobId")];
            if (offset + std::stoi(j.at("ArrayTaskId")) == line) return true;
        }
        return false;
    };
    // Going backwards makes the second array finish before the first. A collection job that waited
    // only for the array submitted last could then start too early, and the EndTime comparison
    // below would show it.
    for (int line = 6; line >= 1; --line) {
        // The lost lines' analyses are released as well, though no task is left to take them: the
        // resumed season needs them. Only the surviving lines are waited for here.
        release(jobs[static_cast<std::size_t>(line - 1)]);
        if (!lost.count(line)) {
            ASSERT_TRUE(wait_until([&] { return ended(line); }, 60)) << line << failure_context();
        }
    }
    ASSERT_TRUE(wait_until([&] { return named(cluster_->completed_jobs(), "batchcast-collect").size() == 1; }, 60))
        << "no collection within 60 s\n" << failure_context();

    // Every task ended (the lost ones NODE_FAIL), the collection once and after all.
    const std::vector<CompletedJob> done = cluster_->completed_jobs();
    const std::vector<CompletedJob> tasks = named(done, "batchcast");
    ASSERT_EQ(tasks.size(), 6u) << read_file(root_ / "jobcomp.log");
    const CompletedJob collect = named(done, "batchcast-collect")[0];
    for (const CompletedJob& t : tasks) {
        const int line = array_offset[t.at("ArrayJobId")] + std::stoi(t.at("ArrayTaskId"));
        EXPECT_EQ(t.at("JobState"), lost.count(line) ? "NODE_FAIL" : "COMPLETED") << line;
        // The times are compared as text, which follows time order because Slurm writes them year
        // first at a fixed width. Equal values are allowed, since the collection may start in the
        // second in which the last task ended.
        EXPECT_LE(t.at("EndTime"), collect.at("StartTime")) << "line " << line << " ended after the collection began";
    }
    EXPECT_EQ(collect.at("JobState"), "FAILED") << "archives are missing";
    const std::vector<ArchiveResult> first = summary_of(logs() / "summary.tsv");
    ASSERT_EQ(first.size(), 6u);
    for (int line = 1; line <= 6; ++line) {
        // A lost task never got to record an outcome, so its archive shows up as missing and not
        // as failed.
        EXPECT_EQ(first[static_cast<std::size_t>(line - 1)].status, lost.count(line) ? Status::missing : Status::ok)
            << line;
    }
    ASSERT_EQ(batchcast("failed --out out archives/listanalysis.tars > failed.lines"), 0);
    EXPECT_EQ(read_file(dir("failed.lines")), array_form({lost.begin(), lost.end()}) + "\n");

    // The season again with --resume, on the two nodes left.
    ASSERT_EQ(batchcast("slurm " + options + " --resume -o resume.sh"), 0) << failure_context();
    ASSERT_EQ(cluster_->client(root_.path(), "sh resume.sh > resubmitted"), 0) << failure_context();
    // The completion log still holds the first season's collection, so the resumed one is the
    // second record.
    ASSERT_TRUE(wait_until([&] { return named(cluster_->completed_jobs(), "batchcast-collect").size() == 2; }, 90))
        << "the resumed season did not finish within 90 s\n" << failure_context();
    EXPECT_EQ(named(cluster_->completed_jobs(), "batchcast-collect")[1].at("JobState"), "COMPLETED");
    const std::vector<ArchiveResult> second = summary_of(logs() / "summary.tsv");
    ASSERT_EQ(second.size(), 6u);
    for (int line = 1; line <= 6; ++line) {
        // The statuses swap round: lines done the first time are skipped, and those lost with the
        // node are now converted.
        EXPECT_EQ(second[static_cast<std::size_t>(line - 1)].status, lost.count(line) ? Status::ok : Status::skipped)
            << line;
    }
    for (const CompletedJob& t : named(cluster_->completed_jobs(), "batchcast")) {
        if (t.at("NodeList") == "n2") {
            EXPECT_EQ(t.at("JobState"), "NODE_FAIL") << "nothing runs on the lost node after";
        }
    }
    ASSERT_EQ(batchcast("failed --out out archives/listanalysis.tars > failed.lines"), 0);
    EXPECT_EQ(read_file(dir("failed.lines")), "");

    if (cluster_->namespaced()) {
        // Node 2 is left out because its tasks were cut off in the middle and had no chance to
        // clean up.
        for (int i : {1, 3}) EXPECT_TRUE(testing::entries(cluster_->node_scratch(i)).empty()) << "node " << i;
    }
    // The analyses are taken from "analyses" this time, since release() has emptied "staged".
    const fs::path ref = testing::tarscript_reference(root_.path(), dir("archives"), dir("analyses"), jobs);
    const auto ours = testing::gunzipped_products(dir("out"));
    EXPECT_EQ(ours.size(), 24u);
    EXPECT_TRUE(ours == testing::gunzipped_products(ref)) << "products differ from tarscript's after gunzip";
}

TEST_F(SlurmSeason, TwelveHundredLinesGoIntoArraysTheControllerAccepts) {
    // Jobs of the partition "parked" wait: it has no node up for them.
    start_cluster({1, 1, "PartitionName=parked Nodes=n1 State=DOWN\n"});
    if (IsSkipped()) return;
    std::string list;
    // The names have no archives behind them. That does no harm, as no task gets to run in this
    // test.
    for (int i = 1; i <= 1200; ++i) list += "jobarchive_" + std::to_string(100000 + i) + "\n";
    write_file(dir("archives") / "listanalysis.tars", list);
    ASSERT_EQ(batchcast("slurm --list archives/listanalysis.tars --out out --partition parked -o season.sh"), 0)
        << failure_context();
    // The indices queued in each array, by job id, and the collection jobs.
    struct Queue {
        std::map<long, std::vector<int>> arrays;
        int collections = 0;
    };
    // `-r` makes squeue print a line per array element; without it a pending array is a single
    // line with a range, which does not read as a number. The collection job has no index, so
    // reading one fails, but only its name is used.
    const auto queued = [&] {
        Queue q;
        EXPECT_EQ(cluster_->client(root_.path(), "squeue -h -r -o '%j %F %K' > queued"), 0) << failure_context();
        for (const std::string& line : lines_of(read_file(dir("queued")))) {
            std::istringstream words(line);
            std::string name;
            long array = 0;
            int index = 0;
            words >> name >> array >> index;
            if (name == "batchcast-collect") ++q.collections;
            if (name == "batchcast") q.arrays[array].push_back(index);
        }
        // squeue promises no order by index, and the checks below compare whole ranges and
        // vectors.
        for (auto& [id, indices] : q.arrays) std::sort(indices.begin(), indices.end());
        return q;
    };

    ASSERT_EQ(cluster_->client(root_.path(), "sh season.sh > submitted"), 0) << failure_context();
    Queue q = queued();
    ASSERT_EQ(q.arrays.size(), 2u) << read_file(dir("queued"));
    // The controller runs with Slurm's default MaxArraySize of 1001, so the highest index is 1000
    // and the remaining 200 lines start again from 1. The map is ordered by job id, which puts the
    // array submitted first at begin().
    EXPECT_EQ(array_form(q.arrays.begin()->second), "1-1000");
    EXPECT_EQ(array_form(q.arrays.rbegin()->second), "1-200");
    EXPECT_EQ(q.collections, 1);

    // Two lines again, one in each array.
    ASSERT_EQ(cluster_->client(root_.path(), "scancel --user=root && sh season.sh 7,1150 > submitted"), 0)
        << failure_context();
    // Cancelled jobs can stay in the queue for a moment, so the check waits until two arrays and
    // one collection job are left.
    ASSERT_TRUE(wait_until([&] { return queued().arrays.size() == 2 && queued().collections == 1; }, 20))
        << read_file(dir("queued"));
    q = queued();
    EXPECT_EQ(q.arrays.begin()->second, std::vector<int>{7});
    EXPECT_EQ(q.arrays.rbegin()->second, std::vector<int>{150});
}

// The slurm command without a cluster: a stand-in scontrol on PATH, and
// SLURM_CONF naming a file of the test's own so that nothing asks DNS.
class SlurmCommand : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"bin", "fake"}) fs::create_directory(root_ / d);
        fs::create_symlink(VOLCAST_BIN, root_ / "bin" / "volcast");
        fs::create_symlink(LEGCAST_BIN, root_ / "bin" / "legcast");
        root_.write("slurm.conf", "# the stand-in scontrol reads nothing\n");
        root_.write("list", "a1\na2\na3\na4\na5\n");
    }

    void fake_scontrol(const std::string& body) {
        root_.write("fake/scontrol", "#!/bin/sh\necho called >> '" + (root_ / "scontrol.calls").string() + "'\n" + body);
        fs::permissions(root_ / "fake" / "scontrol", fs::perms::owner_all);
    }

    // The last run's script and messages are removed first, so a season.sh found afterwards was
    // written by this run and the line counts of sh.log cover this run alone. `env` stands before
    // PATH=..., where both a plain assignment and "env -u NAME" are valid shell.
    int slurm(const std::string& args, const std::string& env = "SLURM_CONF=slurm.conf") {
        std::error_code ec;
        fs::remove(root_ / "season.sh", ec);
        fs::remove(root_ / "sh.log", ec);
        return sh(root_.path(), env + " PATH=\"" + (root_ / "fake").string() + ":$PATH\" '" + BATCHCAST_BIN +
                                    "' slurm --list list --bin bin --out out " + args + " -o season.sh");
    }

    std::string script() const { return root_.exists("season.sh") ? root_.read("season.sh") : ""; }
    bool scontrol_called() const { return root_.exists("scontrol.calls"); }

    TempDir root_;
};

TEST_F(SlurmCommand, MaxArraySizeFromScontrolWhenSlurmIsConfiguredElseTheOptionOrTheDefault) {
    fake_scontrol("echo 'Configuration data as of now'\necho 'MaxArraySize            = 3'\n");
    ASSERT_EQ(slurm(""), 0) << root_.read("sh.log");
    EXPECT_TRUE(scontrol_called());
    // A limit of 3 allows the indices 1 and 2, so five lines give two pairs and a single line,
    // which the script words as "Line", not "Lines".
    for (const char* part : {"# Lines 1-2.\n", "# Lines 3-4.\n", "# Line 5.\n"}) {
        EXPECT_NE(script().find(part), std::string::npos) << part << script();
    }

    // Clears the trace of the first run, without which scontrol_called() would stay true.
    fs::remove(root_ / "scontrol.calls");
    ASSERT_EQ(slurm("--max-array-size 1001"), 0) << root_.read("sh.log");
    EXPECT_FALSE(scontrol_called()) << "the option is the cluster's limit";
    EXPECT_NE(script().find("# Lines 1-5.\n"), std::string::npos) << script();

    // On a machine that has this file Slurm counts as configured even without SLURM_CONF, so the
    // case can be tried only where it is absent.
    if (!fs::exists("/etc/slurm/slurm.conf")) {
        ASSERT_EQ(slurm("", "env -u SLURM_CONF"), 0) << root_.read("sh.log");
        EXPECT_FALSE(scontrol_called()) << "no configuration: Slurm's commands would ask DNS";
        EXPECT_NE(script().find("# Lines 1-5.\n"), std::string::npos) << script();
    }
}

TEST_F(SlurmCommand, AClusterThatCannotBeAskedWritesNoScript) {
    // The three ways to get no usable limit: scontrol fails, it succeeds without naming the value,
    // or the value permits index 0 alone. The first case spells out the whole message, the others
    // just a telling part of it.
    const struct {
        const char* label;
        std::string scontrol;
        std::string message;
    } cases[] = {
        {"controller down",
         "echo 'slurm_load_ctl_conf error: Unable to contact slurm controller (connect failure)'\nexit 1\n",
         "batchcast: scontrol show config: slurm_load_ctl_conf error: Unable to contact slurm controller (connect "
         "failure); give the cluster's MaxArraySize with --max-array-size N\n"},
        {"no MaxArraySize", "echo 'MaxJobCount = 10000'\n", "printed no MaxArraySize"},
        {"MaxArraySize 1", "echo 'MaxArraySize = 1'\n", "leaves no array index from 1 up"},
    };
    for (const auto& c : cases) {
        fake_scontrol(c.scontrol);
        // Status 1 is for a run that could not be carried out; errors in the arguments give 2, as
        // UsageErrors checks.
        EXPECT_EQ(slurm(""), 1) << c.label;
        const std::string err = root_.read("sh.log");
        EXPECT_EQ(lines_of(err).size(), 1u) << c.label << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.label << err;
        EXPECT_FALSE(root_.exists("season.sh")) << c.label;
    }
}

TEST_F(SlurmCommand, TheSetupFileIsAReadableRegularFileNamedInFull) {
    root_.write("setup.sh", "module load netcdf\n");
    ASSERT_EQ(slurm("--max-array-size 1001 --setup setup.sh"), 0) << root_.read("sh.log");
    // The file was named relative to the working directory but is sourced by its full path, so the
    // job finds it wherever it runs. `|| exit 1` ends the job if sourcing fails.
    EXPECT_NE(script().find("\n. " + (root_ / "setup.sh").string() + " || exit 1\n"), std::string::npos) << script();

    // Opening a FIFO for reading blocks until a writer comes, so a command that simply tried to
    // read this one would hang the test instead of returning 1.
    ASSERT_EQ(::mkfifo((root_ / "setup.fifo").c_str(), 0600), 0);
    fs::create_directory(root_ / "setup.d");
    for (const char* bad : {"setup.fifo", "setup.d", "missing.sh"}) {
        EXPECT_EQ(slurm(std::string("--max-array-size 1001 --setup ") + bad), 1) << bad;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the program's name and the full path of the bad file.
        EXPECT_EQ(root_.read("sh.log").rfind("batchcast: " + (root_ / bad).string() + ": ", 0), 0u) << root_.read("sh.log");
        EXPECT_FALSE(root_.exists("season.sh")) << bad;
    }
}

TEST_F(SlurmCommand, UsageErrors) {
    // Asking this scontrol would end in status 1, so the status 2 expected below shows that the
    // arguments were refused for themselves.
    fake_scontrol("exit 1\n");
    for (const char* args : {"--max-array-size 1", "--max-array-size x", "--cpus-per-task 0", "--task 2"}) {
        EXPECT_EQ(slurm(args), 2) << args;
        EXPECT_EQ(lines_of(root_.read("sh.log")).size(), 1u) << args;
    }
    for (const char* args : {"one --cpus-per-task 2 x.tar", "run --setup s.sh x.tar", "collect --account a list",
                             "failed --max-array-size 5 list", "failed x.tar", "failed --summary s list"}) {
        EXPECT_EQ(sh(root_.path(), std::string("'") + BATCHCAST_BIN + "' " + args), 2) << args;
    }
}

TEST(FailedCommand, PrintsTheLinesWhoseArchivesFailedOrLeftNoOutcome) {
    TempDir root;
    const std::vector<std::string> names = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    std::string list;
    for (const std::string& n : names) list += n + "\n";
    root.write("list", list);
    const fs::path logs = root / "logs";
    fs::create_directory(logs);
    // Writes an archive's result file as a single summary line, replacing any earlier one, so the
    // test can first record everything as ok and then change a few.
    const auto record = [&](const std::string& name, Status status) {
        ArchiveResult r;
        r.name = name;
        r.status = status;
        r.log = log_path(logs, name);
        write_file(result_path(logs, name), summary_line(r) + "\n");
    };
    const std::string failed = std::string("'") + BATCHCAST_BIN + "' failed --logs logs list > lines";
    // With an outcome of ok for every line the output is empty and the status still 0, so a caller
    // can tell "nothing to do" from an error.
    for (const std::string& n : names) record(n, Status::ok);
    ASSERT_EQ(sh(root.path(), failed), 0) << root.read("sh.log");
    EXPECT_EQ(root.read("lines"), "") << "nothing to resubmit";

    record("a2", Status::failed);
    record("a4", Status::interrupted);
    record("a6", Status::failed);
    record("a7", Status::skipped);
    fs::remove(result_path(logs, "a5"));  // its task never recorded an outcome
    // The line starts with the right name and "ok" but is not a complete record, so it must count
    // as no outcome at all.
    root.write("logs/a9.result", "a9\tok\tgarbled\n");
    ASSERT_EQ(sh(root.path(), failed), 0) << root.read("sh.log");
    EXPECT_EQ(root.read("lines"), "2,4-6,9\n");
}

}  // namespace
}  // namespace radar::batch

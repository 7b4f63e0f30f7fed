// The Slurm script: run by the shell against a stand-in sbatch that records
// each submission, so that what every array task would run (the line of the
// list it converts, its threads, the setup sourced) is checked for lists
// split by MaxArraySize, for resubmitted lines, for refused lines and for a
// submission that fails; the words it refuses to put into shell code; the
// --array= form and the cluster's MaxArraySize read from scontrol's text.
#include "batch/slurm_script.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "files/errors.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::lines_of;
using radar::testing::read_file;
using radar::testing::TempDir;

// Settings the script generator accepts. Tests take a copy and change the fields they are about,
// so these values reappear in the expected commands, such as --wait 30.
SlurmSettings settings() {
    SlurmSettings s;
    s.batchcast = "/opt/radar/bin/batchcast";
    s.list = "/data/season/listanalysis.tars";
    s.tasks = 5;
    s.max_running = 2;
    s.out_dir = "/data/out";
    s.logs_dir = "/data/out/batchcast-logs";
    s.bin_dir = "/opt/radar/bin";
    s.summary = "/data/out/batchcast-logs/summary.tsv";
    s.wait_seconds = 30;
    return s;
}

// The added newline lets the first line match too. Only a whole line counts, and the last one only
// if it ends in a newline.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// One sbatch call as the stand-in recorded it: its job id and arguments.
struct Submission {
    int id = 0;
    std::vector<std::string> args;

    // The value of --NAME=VALUE, or "" when absent.
    std::string option(const std::string& name) const {
        // The "=" is part of the match, so asking for --mem does not pick up a longer option that
        // begins the same way. An option given with an empty value looks the same as an absent
        // one.
        for (const std::string& a : args) {
            if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
        }
        return "";
    }
    bool is_array() const { return !option("--array").empty(); }
};

// The indices of an --array= value (the %limit cut off).
std::vector<int> indices_of(std::string spec) {
    // Without a % the search gives npos and the whole text is kept. "2,5-7%2" becomes "2,5-7" and
    // then 2, 5, 6, 7.
    spec = spec.substr(0, spec.find('%'));
    std::vector<int> out;
    std::size_t start = 0;
    while (start < spec.size()) {
        // The last item has no comma after it and ends with the text.
        const std::size_t end = std::min(spec.find(',', start), spec.size());
        const std::string item = spec.substr(start, end - start);
        const std::size_t dash = item.find('-');
        const int first = std::stoi(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        for (int i = first; i <= last; ++i) out.push_back(i);
        start = end + 1;
    }
    return out;
}

// A directory with stand-ins for sbatch, scancel and batchcast on PATH: sbatch
// records its arguments and prints the next job id (as ID;CLUSTER), failing
// at call $FAIL_AT; batchcast records its arguments, its thread count and
// whether the setup file was sourced.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "bin");
        const std::string d = dir_.path().string();
        // The count starts at 100, so the first call is job 101. The call is logged before FAIL_AT
        // is looked at, so a refused submission appears in the log too. Each argument takes one
        // line. The answer, "101;cluster", makes the script cut off the cluster before it uses the
        // id in a dependency.
        dir_.write("bin/sbatch", "#!/bin/sh\n"
                                 "n=$(( $(cat '" + d + "/count' 2>/dev/null || echo 100) + 1 ))\n"
                                 "echo $n > '" + d + "/count'\n"
                                 "{ echo \"call $n\"; for a; do echo \"$a\"; done; echo end; } >> '" + d + "/sbatch.log'\n"
                                 "if [ \"$n\" = \"${FAIL_AT:-}\" ]; then echo 'sbatch: error: refused' >&2; exit 1; fi\n"
                                 "echo \"$n;cluster\"\n");
        dir_.write("bin/scancel", "#!/bin/sh\necho \"$*\" >> '" + d + "/scancel.log'\n");
        // The form ${SETUP_SOURCED-no} prints "no" when the variable is unset, which tells a task
        // that skipped the setup from one that sourced it.
        dir_.write("bin/batchcast", "#!/bin/sh\necho \"$* threads=$RADARCAST_THREADS setup=${SETUP_SOURCED-no}\" >> '" +
                                        d + "/tasks.log'\n");
        // The export carries the variable into batchcast, a separate process. Each sourcing
        // appends one line to setup.log, so the number of lines is the number of times it was
        // sourced.
        dir_.write("setup.sh", "SETUP_SOURCED=yes\nexport SETUP_SOURCED\necho sourced >> '" + d + "/setup.log'\n");
        for (const char* p : {"bin/sbatch", "bin/scancel", "bin/batchcast"}) {
            fs::permissions(dir_ / p, fs::perms::owner_all);
        }
    }

    SlurmSettings settings_here() const {
        SlurmSettings s = settings();
        s.batchcast = dir_ / "bin" / "batchcast";
        s.max_running = 0;
        return s;
    }

    // Runs the script with `argument` (none when null); its exit status.
    int submit(const SlurmSettings& s, const char* argument, const std::string& env = "") {
        // The script is written anew from the settings at each call. Its argument is put in single
        // quotes, so characters such as ; and $ reach the script itself instead of being acted on
        // by the calling shell. A null argument passes none, while "" passes an empty one, and the
        // script treats the two differently.
        dir_.write("season.sh", slurm_script_text(s));
        std::string command = env + " PATH=\"" + (dir_ / "bin").string() + ":$PATH\" sh season.sh";
        if (argument != nullptr) command += std::string(" '") + argument + "'";
        return testing::sh(dir_.path(), command);
    }

    // Rebuilds the calls from the log: "call 101" opens a submission, the lines up to "end" are
    // its arguments. A missing log means that sbatch was never called.
    std::vector<Submission> submissions() const {
        std::vector<Submission> calls;
        if (!dir_.exists("sbatch.log")) return calls;
        for (const std::string& line : lines_of(dir_.read("sbatch.log"))) {
            if (line.rfind("call ", 0) == 0) {
                calls.push_back({std::stoi(line.substr(5)), {}});
            } else if (line != "end") {
                calls.back().args.push_back(line);
            }
        }
        return calls;
    }

    // What the array tasks of `call` run, by index: the stand-in batchcast's
    // line for each (the wrapped command run as Slurm would, with the index).
    std::map<int, std::string> task_commands(const Submission& call, const std::vector<int>& only = {}) {
        // An empty selection runs every index of the array. Large arrays pass a few indices
        // instead, since each index starts a shell.
        std::map<int, std::string> ran;
        dir_.write("task.sh", call.option("--wrap") + "\n");
        for (int index : only.empty() ? indices_of(call.option("--array")) : only) {
            fs::remove(dir_ / "tasks.log");
            // The index reaches the task through the environment, and the wrapped command has to
            // turn it into a line of the list.
            EXPECT_EQ(testing::sh(dir_.path(), "SLURM_ARRAY_TASK_ID=" + std::to_string(index) + " sh task.sh"), 0);
            ran[index] = dir_.exists("tasks.log") ? dir_.read("tasks.log") : "";
        }
        return ran;
    }

    // The list lines the tasks of `call` convert, by index.
    std::map<int, int> task_lines(const Submission& call, const std::vector<int>& only = {}) {
        std::map<int, int> lines;
        for (const auto& [index, command] : task_commands(call, only)) {
            const std::size_t at = command.find(" --task ");
            // The 8 is the length of " --task ", and the conversion stops at the blank after the
            // number, so " --task 3 --out" gives 3. A command without the option gives -1, which
            // is no line of a list.
            lines[index] = at == std::string::npos ? -1 : std::stoi(command.substr(at + 8));
        }
        return lines;
    }

    // Each test has its own directory, but the cases looped over within one test share it and must
    // remove the logs they count.
    TempDir dir_;
};

TEST_F(ScriptRun, EveryLineIsOneTaskOfAnArrayBelowMaxArraySizeAndTheCollectionWaitsForAll) {
    const struct {
        const char* label;
        int tasks, max_array_size;
        const char* argument;            // the lines asked for; null: the whole list
        std::vector<std::string> arrays;  // --array= of each array submitted
        std::set<int> lines;              // the lines converted
    } cases[] = {
        {"one array", 5, 1001, nullptr, {"1-5"}, {1, 2, 3, 4, 5}},
        {"three arrays", 7, 4, nullptr, {"1-3", "1-3", "1"}, {1, 2, 3, 4, 5, 6, 7}},
        {"as many lines as indices", 3, 4, nullptr, {"1-3"}, {1, 2, 3}},
        {"some lines, across arrays", 7, 4, "2,5-7", {"2", "2-3", "1"}, {2, 5, 6, 7}},
        {"lines of one later array", 7, 4, "4-5", {"1-2"}, {4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the log is removed, not the count, so job ids run on from case to case and the
        // checks use the recorded ids.
        fs::remove(dir_ / "sbatch.log");
        SlurmSettings s = settings_here();
        s.tasks = c.tasks;
        s.max_array_size = c.max_array_size;
        ASSERT_EQ(submit(s, c.argument), 0) << dir_.read("sh.log");
        const std::vector<Submission> calls = submissions();
        // One call for each array and a last one for the collection job.
        ASSERT_EQ(calls.size(), c.arrays.size() + 1);
        std::set<int> converted;
        std::string array_ids;
        for (std::size_t k = 0; k < c.arrays.size(); ++k) {
            EXPECT_EQ(calls[k].option("--array"), c.arrays[k]);
            EXPECT_EQ(calls[k].option("--job-name"), "batchcast");
            EXPECT_EQ(calls[k].option("--dependency"), "") << "no limit asked: the arrays run side by side";
            for (const auto& [index, line] : task_lines(calls[k])) {
                EXPECT_LT(index, c.max_array_size);
                // The insertion fails for a line already seen, so two tasks sharing a line are
                // caught even if the final set is right.
                EXPECT_TRUE(converted.insert(line).second) << "line " << line << " converted twice";
            }
            array_ids += ":" + std::to_string(calls[k].id);
        }
        EXPECT_EQ(converted, c.lines);
        const Submission& collect = calls.back();
        EXPECT_EQ(collect.option("--job-name"), "batchcast-collect");
        // With afterany the collection starts once all the arrays have ended, whether or not their
        // tasks succeeded. The ids are joined as in afterany:101:102:103.
        EXPECT_EQ(collect.option("--dependency"), "afterany" + array_ids);
        EXPECT_EQ(collect.option("--wrap"), "exec " + s.batchcast.string() +
                                                " collect --list /data/season/listanalysis.tars --out /data/out --logs "
                                                "/data/out/batchcast-logs --summary /data/out/batchcast-logs/summary.tsv");
    }
}

TEST_F(ScriptRun, TwelveHundredLinesGoIntoTwoArraysOfTheDefaultMaxArraySize) {
    SlurmSettings s = settings_here();
    s.tasks = 1200;
    ASSERT_EQ(submit(s, nullptr), 0) << dir_.read("sh.log");
    const std::vector<Submission> calls = submissions();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].option("--array"), "1-1000");
    EXPECT_EQ(calls[1].option("--array"), "1-200");
    // The two ends of each array are enough to show its offset, without running 1200 tasks.
    EXPECT_EQ(task_lines(calls[0], {1, 1000}), (std::map<int, int>{{1, 1}, {1000, 1000}}));
    EXPECT_EQ(task_lines(calls[1], {1, 200}), (std::map<int, int>{{1, 1001}, {200, 1200}}));

    // Resubmitting two lines, one in each array.
    fs::remove(dir_ / "sbatch.log");
    ASSERT_EQ(submit(s, "7,1150"), 0) << dir_.read("sh.log");
    const std::vector<Submission> again = submissions();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(task_lines(again[0]), (std::map<int, int>{{7, 7}}));
    EXPECT_EQ(task_lines(again[1]), (std::map<int, int>{{150, 1150}}));
}

// The % limit holds within one array only. Three arrays side by side could run six tasks at 2
// each, so under a limit each array also waits for the one before.
TEST_F(ScriptRun, AtMostMaxRunningAtOnceAcrossArrays) {
    SlurmSettings s = settings_here();
    s.tasks = 7;
    s.max_array_size = 4;
    s.max_running = 2;
    ASSERT_EQ(submit(s, nullptr), 0) << dir_.read("sh.log");
    const std::vector<Submission> calls = submissions();
    ASSERT_EQ(calls.size(), 4u);
    // Each array limited, and started only when the one before has ended.
    EXPECT_EQ(calls[0].option("--array"), "1-3%2");
    EXPECT_EQ(calls[0].option("--dependency"), "");
    EXPECT_EQ(calls[1].option("--array"), "1-3%2");
    EXPECT_EQ(calls[1].option("--dependency"), "afterany:" + std::to_string(calls[0].id));
    EXPECT_EQ(calls[2].option("--dependency"), "afterany:" + std::to_string(calls[1].id));
    // The collection names all three arrays, not just the last in the chain.
    EXPECT_EQ(calls[3].option("--dependency"), "afterany:" + std::to_string(calls[0].id) + ":" +
                                                   std::to_string(calls[1].id) + ":" + std::to_string(calls[2].id));
}

// Nearly every optional setting is given here, so the exact command compared below also fixes the
// order of the options passed to batchcast.
TEST_F(ScriptRun, TasksAskForTheirCpusRunThatManyThreadsAndSourceTheSetupFirst) {
    SlurmSettings s = settings_here();
    s.cpus_per_task = 4;
    s.setup = dir_ / "setup.sh";
    s.partition = "batch,debug";
    s.account = "hurricane";
    s.qos = "high";
    s.constraint = "avx2&ib";
    s.time_limit = "1-00:30:00";
    s.memory = "8G";
    s.collect_time = "00:02:00";
    s.collect_memory = "500M";
    s.analyses_dir = "/data/incoming";
    s.scratch_dir = "/local/tmp";
    s.resume = true;
    s.gzip_level = 1;
    ASSERT_EQ(submit(s, nullptr), 0) << dir_.read("sh.log");
    // This must be read before any task is run, since each task sources the same file and adds a
    // line.
    EXPECT_EQ(dir_.read("setup.log"), "sourced\n") << "the submitter sources it too (sbatch may come from a module)";
    const std::vector<Submission> calls = submissions();
    ASSERT_EQ(calls.size(), 2u);
    const Submission& tasks = calls[0];
    // Slurm itself replaces %A with the array's job id and %a with the index, so each task has its
    // own log.
    const std::map<std::string, std::string> expected = {
        {"--cpus-per-task", "4"}, {"--partition", "batch,debug"}, {"--account", "hurricane"}, {"--qos", "high"},
        {"--constraint", "avx2&ib"}, {"--time", "1-00:30:00"}, {"--mem", "8G"}, {"--ntasks", "1"},
        {"--output", "/data/out/batchcast-logs/slurm-%A_%a.out"}};
    for (const auto& [option, value] : expected) EXPECT_EQ(tasks.option(option), value) << option;
    // The ending threads=4 shows that the CPU count reached RADARCAST_THREADS, and setup=yes that
    // the setup was sourced before batchcast started.
    EXPECT_EQ(task_commands(tasks, {3})[3],
              "one --list /data/season/listanalysis.tars --task 3 --out /data/out --logs /data/out/batchcast-logs "
              "--bin /opt/radar/bin --analyses /data/incoming --scratch /local/tmp --wait 30 --gzip-level 1 --resume "
              "threads=4 setup=yes\n");

    // The collection job: its own request, where every job may run, no task's.
    const Submission& collect = calls[1];
    EXPECT_EQ(collect.option("--time"), "00:02:00");
    EXPECT_EQ(collect.option("--mem"), "500M");
    EXPECT_EQ(collect.option("--account"), "hurricane");
    EXPECT_EQ(collect.option("--constraint"), "");
    EXPECT_EQ(collect.option("--cpus-per-task"), "");
    // Because of the && the collection does not start when the setup fails.
    EXPECT_EQ(collect.option("--wrap").rfind(". " + (dir_ / "setup.sh").string() + " && exec ", 0), 0u)
        << collect.option("--wrap");

    // The submitter's own request, for sbatch THIS-SCRIPT.
    const std::string text = dir_.read("season.sh");
    for (const char* line : {"#SBATCH --job-name=batchcast-submit", "#SBATCH --partition=batch,debug",
                             "#SBATCH --account=hurricane", "#SBATCH --qos=high",
                             "#SBATCH --output=/data/out/batchcast-logs/slurm-%j-submit.out"}) {
        EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
    }
    // The submitter only calls sbatch, so it does not ask for a task's CPUs.
    EXPECT_EQ(text.find("#SBATCH --cpus-per-task"), std::string::npos);
}

TEST_F(ScriptRun, LinesThatAreNotOfTheListSubmitNothing) {
    SlurmSettings s = settings_here();
    s.tasks = 7;
    s.max_array_size = 4;
    // With seven lines, 8 and 6-8 reach past the end. The others are 0, a falling range, empty
    // items, a leading zero, a % limit, text that is not a number, and a number too long for an
    // int.
    for (const char* bad : {"0", "8", "3-2", "6-8", "1,,2", "2,", "x", "1;touch hacked", "$(touch hacked)", "-3",
                            "07", "1-3%2", "3 4", "99999999999999999999"}) {
        // Status 2 marks a refused argument, as distinct from 1 for a failed submission.
        EXPECT_EQ(submit(s, bad), 2) << bad;
        EXPECT_TRUE(submissions().empty()) << bad;
    }
    // A command in the argument that was carried out would have left this file in the script's
    // directory.
    EXPECT_FALSE(dir_.exists("hacked"));
    // Nothing failed: nothing to resubmit.
    EXPECT_EQ(submit(s, ""), 0);
    // An empty argument succeeds without a submission, unlike no argument at all, which submits
    // the whole list.
    EXPECT_TRUE(submissions().empty());
}

// Seven lines in arrays of three make calls 101 to 103, and 104 is the collection job. Failing at
// 102 cancels 101 alone, and failing at 104 cancels all three arrays.
TEST_F(ScriptRun, AFailedSubmissionCancelsWhatWasSubmittedAndFails) {
    SlurmSettings s = settings_here();
    s.tasks = 7;
    s.max_array_size = 4;
    const struct {
        int fail_at;           // the sbatch call that fails (counted from 101)
        const char* cancelled;  // what scancel was given
    } cases[] = {{101, nullptr}, {102, "101"}, {104, "101 102 103"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail_at);
        // Removing the count as well starts the ids at 101 again, which the numbers in the cases
        // depend on.
        for (const char* f : {"sbatch.log", "scancel.log", "count"}) fs::remove(dir_ / f);
        EXPECT_EQ(submit(s, nullptr, "FAIL_AT=" + std::to_string(c.fail_at)), 1);
        // The refused call is in the log too, so a failure at 102 leaves two entries.
        EXPECT_EQ(static_cast<int>(submissions().size()), c.fail_at - 100) << "nothing submitted after the failure";
        if (c.cancelled) {
            // The ids are handed to scancel in a single call, as the one line shows.
            EXPECT_EQ(dir_.read("scancel.log"), std::string(c.cancelled) + "\n");
        } else {
            EXPECT_FALSE(dir_.exists("scancel.log"));
        }
    }
    // The last case fails at the collection job, which has a message of its own.
    EXPECT_NE(dir_.read("sh.log").find("batchcast: the collection job was not submitted"), std::string::npos);
}

// With -n the shell parses the script without running a command. The 2500 lines need three arrays
// at the default size: 1000, 1000 and 500.
TEST(SlurmScript, TheShellReadsIt) {
    SlurmSettings s = settings();
    s.tasks = 2500;
    TempDir dir;
    dir.write("season.sh", slurm_script_text(s));
    EXPECT_EQ(testing::sh(dir.path(), "sh -n season.sh"), 0);
}

// Each case spoils one field of settings that are otherwise accepted, so the exception can only
// come from that field. What is allowed depends on the field: a comma may separate partitions but
// not leave an empty one, and & may join constraints but may not end a memory size.
TEST(SlurmScript, RefusesWhatTheShellWouldNotTakeLiterally) {
    const struct {
        const char* label;
        void (*spoil)(SlurmSettings&);
    } cases[] = {
        {"blank in the output directory", [](SlurmSettings& s) { s.out_dir = "/data/my out"; }},
        {"dollar in the list path", [](SlurmSettings& s) { s.list = "/data/$HOME/list"; }},
        {"quote in the log directory", [](SlurmSettings& s) { s.logs_dir = "/data/it's"; }},
        {"semicolon in the converters' directory", [](SlurmSettings& s) { s.bin_dir = "/opt;rm -rf x"; }},
        {"relative analysis directory", [](SlurmSettings& s) { s.analyses_dir = "incoming"; }},
        {"relative setup file", [](SlurmSettings& s) { s.setup = "setup.sh"; }},
        {"backquote in the setup file", [](SlurmSettings& s) { s.setup = "/opt/`id`.sh"; }},
        {"newline in the partition", [](SlurmSettings& s) { s.partition = "batch\n#SBATCH --uid=0"; }},
        {"empty partition in a list", [](SlurmSettings& s) { s.partition = "batch,,debug"; }},
        {"blank in the time limit", [](SlurmSettings& s) { s.time_limit = "1 day"; }},
        {"quote in the account", [](SlurmSettings& s) { s.account = "a'b"; }},
        {"command substitution in the qos", [](SlurmSettings& s) { s.qos = "$(id)"; }},
        {"option as the qos", [](SlurmSettings& s) { s.qos = "-x"; }},
        {"semicolon in the constraint", [](SlurmSettings& s) { s.constraint = "avx2;id"; }},
        {"quote in the constraint", [](SlurmSettings& s) { s.constraint = "avx2'&'ib"; }},
        {"brackets in the constraint", [](SlurmSettings& s) { s.constraint = "[rack1|rack2]"; }},
        {"dollar in the memory", [](SlurmSettings& s) { s.memory = "$MEM"; }},
        {"ampersand in the collection's memory", [](SlurmSettings& s) { s.collect_memory = "1G&"; }},
        {"colon in the job name", [](SlurmSettings& s) { s.job_name = "a:b"; }},
        {"empty collection time", [](SlurmSettings& s) { s.collect_time = ""; }},
        {"no CPUs", [](SlurmSettings& s) { s.cpus_per_task = 0; }},
        {"no array index below MaxArraySize", [](SlurmSettings& s) { s.max_array_size = 1; }},
        {"no archives", [](SlurmSettings& s) { s.tasks = 0; }},
    };
    for (const auto& c : cases) {
        SlurmSettings s = settings();
        c.spoil(s);
        EXPECT_THROW(slurm_script_text(s), InputError) << c.label;
    }
}

// The indices may come unsorted and repeated: 9, 3, 8, 7, 8 is put in order, loses the second 8
// and becomes 3,7-9. Two neighbours already make a range, as in 1-2, and no indices give an empty
// text.
TEST(SlurmScript, ArrayForm) {
    const struct {
        std::vector<int> indices;
        const char* form;
    } cases[] = {
        {{}, ""},
        {{4}, "4"},
        {{3, 7, 8, 9}, "3,7-9"},
        {{9, 3, 8, 7, 8}, "3,7-9"},
        {{1, 2, 5, 6, 7, 1200}, "1-2,5-7,1200"},
    };
    for (const auto& c : cases) EXPECT_EQ(array_form(c.indices), c.form);
}

TEST(SlurmScript, MaxArraySizeFromScontrolsText) {
    // The setting is found among other lines and with any number of blanks before the equals sign,
    // as the shorter text after it also shows.
    EXPECT_EQ(max_array_size_in("Configuration data as of 2026-01-01T00:00:00\n"
                                "MailProg                = /bin/mail\n"
                                "MaxArraySize            = 1001\n"
                                "MaxJobCount             = 10000\n"),
              1001);
    EXPECT_EQ(max_array_size_in("MaxArraySize = 5\n"), 5);
    // The name has to match in full and the value has to be one number and nothing more. Otherwise
    // the result is empty, not a guess or a zero.
    for (const char* text : {"", "MaxJobCount = 10000\n", "MaxArraySize = lots\n", "MaxArraySize = 5 6\n",
                             "MaxArraySizeX = 5\n"}) {
        EXPECT_FALSE(max_array_size_in(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace radar::batch

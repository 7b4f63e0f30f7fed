/*
 * Writes the shell script that submits a season to Slurm as job arrays followed by a collection
 * job, and finds out how large the cluster lets an array be. slurm_script_text checks the
 * settings, has arrays_of split the list, and prints one submission block per array; the script's
 * own functions then turn the requested lines into array indices at run time. array_form produces
 * the same line notation that the script accepts. cluster_max_array_size runs scontrol under a
 * deadline and hands its output to max_array_size_in.
 */
#include "batch/slurm_script.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "files/errors.h"
#include "scripts/script_words.h"

extern "C" char** environ;

namespace radar::batch {

namespace {

// The path goes into the script without quotes, so it must consist of characters the shell takes
// literally. It must be absolute because a relative one would depend on the directory a job starts
// in. `option` is what the error names.
std::string checked_path(const std::filesystem::path& p, const std::string& option) {
    const std::string text = p.string();
    if (!p.is_absolute()) throw InputError(option, "path " + text + " is not absolute");
    if (auto fault = scripts::word_fault(text, scripts::WordKind::program_dir)) {
        throw InputError(option, text + ": " + *fault);
    }
    return text;
}

// A value for a Slurm option: plain words as jobwright takes them (letters,
// digits, '.', '_', '+', '-', not beginning with '-'), joined by the marks in
// `joins` (':' in a time limit, ',' in a list of partitions, '&' and '|' in
// a constraint).  Each of these characters the shell takes literally, save
// '&' and '|', which is why a constraint is written in single quotes.
std::string checked_setting(const std::string& value, const std::string& option, const std::string& joins = "") {
    const auto refuse = [&](const std::string& why) {
        std::string allowed = "letters, digits, '.', '_', '+', '-'";
        for (char j : joins) allowed += std::string(", '") + j + "'";
        throw InputError(option, "'" + value + "' " + why + " (a Slurm setting is made of " + allowed + ")");
    };
    if (value.empty()) refuse("is empty");
    std::size_t start = 0;
    // The bound is <= so that a mark at the very end is noticed: in "a," the second round starts
    // at 2, the size, and finds an empty word. After the last word, start is size + 1 and the loop
    // ends.
    while (start <= value.size()) {
        // find_first_of gives npos when no mark is left, or when `joins` is empty, and min turns
        // that into the end of the value. "01:30:00" with ':' gives the words 01, 30 and 00;
        // without marks the whole value is one word.
        const std::size_t end = std::min(value.find_first_of(joins, start), value.size());
        const std::string word = value.substr(start, end - start);
        if (word.empty()) refuse("has an empty part");
        if (scripts::word_fault(word, scripts::WordKind::archive_name)) {
            refuse(word[0] == '-' ? "has a part beginning with '-'" : "holds a character not allowed in a script");
        }
        start = end + 1;
    }
    return value;
}

std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// The lines of the list each array takes: at most MaxArraySize - 1, so that
// an array's indices 1..n stay below MaxArraySize.
struct LineRange {
    // Both ends belong to the range, and lines count from 1.
    int first, last;
};

// With 2500 tasks and a MaxArraySize of 1001, per_array is 1000 and the ranges are 1-1000,
// 1001-2000 and 2001-2500. A size of 2 still works, with one line per array; 1 or less is refused,
// since the loop would otherwise not advance.
std::vector<LineRange> arrays_of(int tasks, int max_array_size) {
    const int per_array = max_array_size - 1;
    if (per_array < 1) {
        throw InputError("MaxArraySize", std::to_string(max_array_size) +
                                             " leaves no array index from 1 up: job arrays cannot carry the list");
    }
    std::vector<LineRange> arrays;
    for (int first = 1; first <= tasks; first += per_array) arrays.push_back({first, std::min(tasks, first + per_array - 1)});
    return arrays;
}

// The shell function of the script that turns the lines asked for ($lines,
// in --array= form) into the indices of the array holding lines $1 to $2
// (line L is index L - $1 + 1), refusing anything but lines and ranges of
// the list.
const char* const kIndicesFunction = R"sh(# The lines of $lines from $1 to $2, as indices of the array holding them
# (line L is its index L - $1 + 1), in --array= form; lines outside $1..$2
# are left out.  Anything but lines and ranges of lines of the list is refused.
indices() {
    picked=
    rest=$lines,
    while [ -n "$rest" ]; do
        item=${rest%%,*}
        rest=${rest#*,}
        case $item in
        '' | *[!0-9-]* | -* | *- | *-*-* | 0* | *-0* | ????????????*)
            echo "batchcast: '$item' is not a line or a range of lines (as 3 or 7-9) of the list" >&2
            exit 2 ;;
        esac
        first=${item%-*}
        last=${item#*-}
        if [ "$first" -gt "$last" ] || [ "$last" -gt "$count" ]; then
            echo "batchcast: '$item' is not a range of lines of the list (lines 1-$count)" >&2
            exit 2
        fi
        [ "$first" -lt "$1" ] && first=$1
        [ "$last" -gt "$2" ] && last=$2
        [ "$first" -gt "$last" ] && continue
        first=$((first - $1 + 1))
        last=$((last - $1 + 1))
        [ "$first" -lt "$last" ] && first=$first-$last
        picked=$picked${picked:+,}$first
    done
    echo "$picked"
}

# Cancels what this run has submitted, says why, and ends.
fail() {
    echo "batchcast: $1" >&2
    [ -z "$submitted" ] || scancel $submitted
    exit 1
}

# The job id sbatch --parsable printed (ID or ID;CLUSTER).
job_id() {
    id=${1%%;*}
    case $id in '' | *[!0-9_]*) return 1 ;; esac
    echo "$id"
}
)sh";

}  // namespace

// All settings are checked and the arrays laid out before the first line of text is written, so a
// refused value throws and no partial script comes out. A new setting that reaches the script
// should pass through checked_path or checked_setting in the same way.
std::string slurm_script_text(const SlurmSettings& s) {
    // At least one task also means at least one array, which the collection job at the end depends
    // on.
    if (s.tasks < 1) throw InputError(s.list.string(), "the list names no archive");
    const std::string exe = checked_path(s.batchcast, "batchcast");
    const std::string list = checked_path(s.list, "--list");
    const std::string out = checked_path(s.out_dir, "--out");
    const std::string logs = checked_path(s.logs_dir, "--logs");
    const std::string bin = checked_path(s.bin_dir, "--bin");
    const std::string summary = checked_path(s.summary, "--summary");
    const std::string job_name = checked_setting(s.job_name, "--job-name");
    if (s.cpus_per_task < 1) throw InputError("--cpus-per-task", "give 1 or more");

    // What every job of the season asks for: where it may run and who pays.
    std::string common;
    if (!s.partition.empty()) common += " --partition=" + checked_setting(s.partition, "--partition", ",");
    if (!s.account.empty()) common += " --account=" + checked_setting(s.account, "--account");
    if (!s.qos.empty()) common += " --qos=" + checked_setting(s.qos, "--qos");

    // What each task asks for.
    std::string task_request = " --ntasks=1 --cpus-per-task=" + std::to_string(s.cpus_per_task);
    if (!s.time_limit.empty()) task_request += " --time=" + checked_setting(s.time_limit, "--time", ":");
    if (!s.memory.empty()) task_request += " --mem=" + checked_setting(s.memory, "--mem");
    if (!s.constraint.empty()) {
        task_request += " --constraint='" + checked_setting(s.constraint, "--constraint", "&|,") + "'";
    }
    // The collection job has a time and memory request of its own, but shares the partition,
    // account and QOS in `common` with the arrays.
    std::string collect_request = " --ntasks=1 --time=" + checked_setting(s.collect_time, "--collect-time", ":");
    if (!s.collect_memory.empty()) collect_request += " --mem=" + checked_setting(s.collect_memory, "--collect-mem");

    // Each job's command: the setup sourced first, so that what it loads is
    // there for batchcast and the converters.
    std::string setup_step;
    // The && keeps the command from running when the setup fails.
    if (!s.setup.empty()) setup_step = ". " + checked_path(s.setup, "--setup") + " && ";

    std::string task_options = " --out " + out + " --logs " + logs + " --bin " + bin;
    if (!s.analyses_dir.empty()) task_options += " --analyses " + checked_path(s.analyses_dir, "--analyses");
    if (!s.scratch_dir.empty()) task_options += " --scratch " + checked_path(s.scratch_dir, "--scratch");
    task_options += " --wait " + number(s.wait_seconds);
    if (s.gzip_level != 6) task_options += " --gzip-level " + std::to_string(s.gzip_level);
    if (s.resume) task_options += " --resume";
    if (s.pictures) task_options += " --pictures";
    if (s.vortex) task_options += " --vortex";

    const std::vector<LineRange> arrays = arrays_of(s.tasks, s.max_array_size);
    const std::string count = std::to_string(s.tasks);
    // Slurm reads "%20" after the indices as at most 20 tasks of that array at once; 0 or less
    // sets no limit.
    const std::string limit = s.max_running > 0 ? "%" + std::to_string(s.max_running) : "";

    std::ostringstream t;
    t << "#!/bin/sh\n";
    t << "# Written by batchcast slurm.  Converts the " << count << " archives listed in\n";
    t << "# " << list << "\n";
    t << "# one job array task a line, and then writes the summary in a collection\n";
    t << "# job that starts once every task has ended, whatever its state.\n";
    t << "#   sh THIS-SCRIPT           submits every line (sbatch THIS-SCRIPT does too)\n";
    t << "#   sh THIS-SCRIPT 3,7-9     submits only these lines, as batchcast failed prints them\n";
    if (arrays.size() > 1) {
        t << "# The cluster's MaxArraySize is " << s.max_array_size << ", so the lines go into " << arrays.size()
          << " arrays of at\n";
        t << "# most " << (s.max_array_size - 1) << " tasks: line L is task L - FIRST + 1 of the array from line FIRST.\n";
        if (!limit.empty()) t << "# Each array starts when the one before has ended, so that at most " << s.max_running
                              << " run at once.\n";
    }
    t << "# When a submission fails, what this run submitted is cancelled.\n";
    t << "#SBATCH --job-name=" << job_name << "-submit\n";
    t << "#SBATCH --ntasks=1\n";
    t << "#SBATCH --time=00:05:00\n";
    t << "#SBATCH --output=" << logs << "/slurm-%j-submit.out\n";
    // These values are written as they stand because building `common` has already checked them.
    // sbatch reads the #SBATCH lines when it is given the script; to sh they are plain comments.
    if (!s.partition.empty()) t << "#SBATCH --partition=" << s.partition << "\n";
    if (!s.account.empty()) t << "#SBATCH --account=" << s.account << "\n";
    if (!s.qos.empty()) t << "#SBATCH --qos=" << s.qos << "\n";
    t << "\n";
    if (!s.setup.empty()) t << ". " << s.setup.string() << " || exit 1\n";
    t << "count=" << count << "\n";
    // The form ${1-...} without a colon fills in the whole list only when no argument was given.
    // An empty argument stays empty and ends in the branch below, so an empty selection does not
    // submit the season again.
    t << "lines=${1-1-" << count << "}\n";
    t << "if [ -z \"$lines\" ]; then\n";
    t << "    echo \"batchcast: no lines to submit\" >&2\n";
    t << "    exit 0\n";
    t << "fi\n";
    t << "submitted=\n";
    t << "after=\n";
    t << "\n";
    t << kIndicesFunction;
    for (const LineRange& a : arrays) {
        const std::string first = std::to_string(a.first), last = std::to_string(a.last);
        const std::string task = a.first == 1 ? "$SLURM_ARRAY_TASK_ID"
                                              : "$((SLURM_ARRAY_TASK_ID + " + std::to_string(a.first - 1) + "))";
        t << "\n";
        const std::string span = a.first == a.last ? first : first + "-" + last;
        t << "# Line" << (a.first == a.last ? " " : "s ") << span << ".\n";
        t << "picked=$(indices " << first << " " << last << ") || exit 2\n";
        t << "if [ -n \"$picked\" ]; then\n";
        // $after is left unquoted so that, while empty, it adds no argument to sbatch.
        t << "    job=$(sbatch --parsable --job-name=" << job_name << " --array=\"$picked\"" << limit << " $after"
          << common << task_request << " \\\n";
        t << "        --output=" << logs << "/slurm-%A_%a.out \\\n";
        // The backslash before the task expression keeps the submitting shell from expanding it
        // inside the double quotes; the task's own shell does so, where SLURM_ARRAY_TASK_ID is
        // set. exec puts batchcast in the shell's place, so that its exit status is the task's.
        t << "        --wrap=\"" << setup_step << "export RADARCAST_THREADS=" << s.cpus_per_task << " && exec " << exe
          << " one --list " << list << " --task \\" << task << task_options << "\")\n";
        // A failed submission shows in what sbatch printed: job_id turns down text that is empty
        // or not an id, and fail then cancels the jobs gathered in $submitted. That is why an id
        // is added there only after this check.
        t << "    job=$(job_id \"$job\") || fail \"the array of lines " << span << " was not submitted\"\n";
        t << "    submitted=\"$submitted $job\"\n";
        // A limit holds within one array, so several arrays side by side would exceed it together.
        // afterany lets the next one start even when tasks of the one before failed.
        if (!limit.empty() && arrays.size() > 1) t << "    after=--dependency=afterany:$job\n";
        t << "fi\n";
    }
    t << "\n";
    t << "# The collection job, after every task of the arrays above.\n";
    // Leaving $submitted unquoted drops its leading blank, so " 12 13" becomes "12:13". It is not
    // empty here: an accepted item lies within 1 to count, and the arrays cover that whole range.
    t << "after=$(echo $submitted | tr ' ' :)\n";
    t << "job=$(sbatch --parsable --job-name=" << job_name << "-collect --dependency=afterany:$after" << common
      << collect_request << " \\\n";
    t << "    --output=" << logs << "/slurm-%j-collect.out \\\n";
    t << "    --wrap=\"" << setup_step << "exec " << exe << " collect --list " << list << " --out " << out
      << " --logs " << logs << " --summary " << summary << "\")\n";
    t << "job=$(job_id \"$job\") || fail \"the collection job was not submitted\"\n";
    t << "echo \"batchcast: lines $lines in job arrays$submitted; the summary from job $job into " << summary
      << "\"\n";
    return t.str();
}

// Works on its own copy, since sorting and dropping duplicates come first: 7, 3, 9, 8, 3 becomes
// "3,7-9". No indices give an empty text.
std::string array_form(std::vector<int> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::string text;
    // j runs to the end of the consecutive stretch that starts at i, and the next stretch begins
    // after it; a stretch of two is written as a range too, as "7-8".
    for (std::size_t i = 0; i < indices.size();) {
        std::size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(indices[i]);
        if (j > i) text += "-" + std::to_string(indices[j]);
        i = j + 1;
    }
    return text;
}

// Looks for a line of the form "MaxArraySize = 1001" and returns its number. The first such line
// decides: when its value is no usable number the result is nothing, and later lines are not
// tried.
std::optional<int> max_array_size_in(const std::string& config_text) {
    std::istringstream in(config_text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, equals, value, more;
        // The line must hold exactly three words, so the last read is expected to fail; a fourth
        // word rules the line out.
        if (!(words >> name >> equals >> value) || name != "MaxArraySize" || equals != "=" || (words >> more)) continue;
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(value.c_str(), &end, 10);
        // The upper bound also ensures that the value fits an int before the cast.
        if (*end != '\0' || errno != 0 || n < 0 || n > 100000000) return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

// A SLURM_CONF that is set and not empty is enough, whether or not its file exists; otherwise the
// usual configuration file must be present.
bool slurm_configured() {
    const char* conf = std::getenv("SLURM_CONF");
    if (conf != nullptr && *conf != '\0') return true;
    return ::access("/etc/slurm/slurm.conf", F_OK) == 0;
}

// Starts scontrol with its output on a pipe, reads until the end or the deadline, reaps the
// process and only then judges the result. Failures are thrown as InputError under the name of the
// command. The size is returned as printed; whether it is large enough is for arrays_of to say.
int cluster_max_array_size() {
    const std::string what = "scontrol show config";
    int pipe_fds[2];
    // O_CLOEXEC closes the child's spare pipe ends when scontrol starts, while the copies made by
    // dup2 stay open. The parent closes its own writing end after the spawn, or read would never
    // report the end of the output.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw InputError(what, std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    // Errors go into the same pipe, so that the first line scontrol prints can serve as the
    // message when it fails.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    char program[] = "scontrol", show[] = "show", config[] = "config";
    char* argv[] = {program, show, config, nullptr};
    pid_t pid = -1;
    // posix_spawnp returns the error number instead of setting errno, which is why the message
    // below is made from rc.
    const int rc = ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        throw InputError(what, std::string("cannot start scontrol: ") + std::strerror(rc));
    }

    // Its output, until it closes it or 30 s have passed (a controller that
    // does not answer), at most 1 MiB.
    std::string text;
    bool timed_out = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // Computed anew each round, so that neither a signal nor a slow trickle of output extends
        // the 30 s. Leaving at 0 or below also keeps a negative timeout from poll, which would
        // wait without limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{pipe_fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {  // no answer in time, or the pipe cannot be watched
            timed_out = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the output and a negative count a read error; neither counts as a
        // timeout, and the exit status decides what follows.
        if (n <= 0) break;
        // Output beyond the limit is still read but dropped, because a full pipe would block
        // scontrol. The size is tested before appending, so the text can pass 1 MiB by less than
        // one buffer.
        if (text.size() < (1u << 20)) text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    // Must come before waitpid, which would otherwise wait as long as the silent process lives.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string advice = "; give the cluster's MaxArraySize with --max-array-size N";
    // Tested before the exit status, since a process killed above would otherwise be reported as a
    // plain failure.
    if (timed_out) throw InputError(what, "no answer within 30 s" + advice);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Without a newline, find gives npos and substr takes the whole text.
        std::string first_line = text.substr(0, text.find('\n'));
        if (first_line.empty()) first_line = "failed";
        throw InputError(what, first_line + advice);
    }
    if (auto size = max_array_size_in(text)) return *size;
    throw InputError(what, "printed no MaxArraySize" + advice);
}

}  // namespace radar::batch

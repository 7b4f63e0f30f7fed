/*
 * Turns the command line of batchcast into work: the arguments are parsed into one record, the
 * command word picks a handler, and the handler's answer becomes the exit status. A handler first
 * refuses options that do not apply to it, then builds its jobs and a BatchOptions from the
 * record. The converting commands next check the converters, make the directories, install the
 * stop handlers and create the run's scratch directory, in that order, so bad input is reported
 * before anything is converted. The slurm command writes a script instead, while collect and
 * failed read back the outcomes recorded in the log directory. Errors travel as exceptions to the
 * entry point, which prints them and chooses the status.
 */
#include "batch/batchcast_cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <sstream>

#include "batch/archive_run.h"
#include "batch/gzip_io.h"
#include "batch/scratch.h"
#include "batch/season_page.h"
#include "batch/slurm_script.h"
#include "batch/stop.h"
#include "batch/summary.h"
#include "batch/watch.h"
#include "batch/worker_pool.h"
#include "files/atomic_file.h"
#include "files/errors.h"
#include "parallel/parallel.h"
#include "cli/cli.h"
#include "version.h"

namespace radar::batch {

namespace fs = std::filesystem;

namespace {


// Options that take a value. Parsing accepts any of them for every command except --rescan, so a
// new entry also belongs in the refuse_options lists of the commands it does not fit; otherwise
// those commands accept it and ignore it.
const std::set<std::string> kValueOptions = {"--out",  "--analyses",  "--logs", "--scratch",   "--bin",
                                             "--wait", "--list",      "--task", "--jobs",      "--max-running",
                                             "--partition", "--time", "--mem",  "--job-name",  "--summary",
                                             "--script", "--gzip-level", "--cpus-per-task", "--account", "--qos",
                                             "--constraint", "--setup", "--max-array-size", "--collect-time",
                                             "--collect-mem", "--rescan"};
// Short names are replaced by the long ones before the value is stored, so the rest of the code
// looks up long names alone.
const std::map<std::string, std::string> kShortOptions = {{"-j", "--jobs"}, {"-M", "--max-running"}, {"-o", "--script"}};

// The arguments after parsing. Values stay text here; the command that needs a number converts and
// checks it.
struct CommandLine {
    std::string command;
    std::map<std::string, std::string> values;
    bool resume = false;
    bool pictures = false;
    bool vortex = false;
    std::vector<std::string> archives;

    // Keeps an option that was not given (nullopt) apart from one given an empty value, as in
    // --out=, which yields an empty string.
    std::optional<std::string> value(const std::string& name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// Splits the arguments in one pass. The first operand becomes the command and later ones go to
// archives, so options may stand before or after the command. Throws UsageError for an unknown
// option, a missing value or a second list.
CommandLine parse(const std::vector<std::string>& args) {
    CommandLine c;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // A lone "-" and an empty argument count as operands. After "--" everything does, which
        // lets an archive name begin with a dash.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            if (c.command.empty()) {
                c.command = a;
            } else {
                c.archives.push_back(a);
            }
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (a == "--resume") {
            c.resume = true;
            continue;
        }
        if (a == "--pictures") {
            c.pictures = true;
            continue;
        }
        if (a == "--vortex") {
            c.vortex = true;
            continue;
        }
        std::string name = a, value;
        bool has_value = false;
        // A long option may carry its value after the first '=': --out=a=b gives the name --out
        // and the value a=b.
        if (a.rfind("--", 0) == 0) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                has_value = true;
            }
        } else if (a.size() > 2) {
            // -j8, -M4
            name = a.substr(0, 2);
            // Everything after the letter is the value, so -j8 gives 8, but -j=8 gives "=8", which
            // the number check later refuses.
            value = a.substr(2);
            has_value = true;
        }
        if (auto s = kShortOptions.find(name); s != kShortOptions.end()) name = s->second;
        // The three flags were handled above, so a flag written with a value, such as --resume=1,
        // ends here as unknown.
        if (!kValueOptions.count(name)) throw UsageError("unknown option '" + a + "'");
        if (!has_value) {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            // Takes the next argument whatever it looks like, so "--out --resume" names a
            // directory "--resume" and sets no flag. Advancing i keeps the value from being read
            // again as an operand.
            value = args[++i];
        }
        // An option given twice keeps its last value.
        c.values[name] = value;
    }
    if (c.value("--rescan") && c.command != "watch") throw UsageError(c.command + ": --rescan does not apply");
    // run, slurm and collect also take the list itself as an argument: a
    // name that does not end as an archive does (listanalysis.tars).
    if (c.command != "one" && c.command != "watch") {
        // Rebuilt without the list, so later code can rely on archives holding operands with an
        // archive ending. Commands one and watch are left alone because they take a single operand
        // and check it themselves.
        std::vector<std::string> archives;
        for (const std::string& a : c.archives) {
            const bool archive = std::any_of(archive_endings().begin(), archive_endings().end(), [&](const std::string& e) {
                // The name must be longer than the ending, so a bare ".tar" is taken for a list
                // and not for an archive.
                return a.size() > e.size() && a.compare(a.size() - e.size(), e.size(), e) == 0;
            });
            if (archive) {
                archives.push_back(a);
            } else if (!c.values.count("--list")) {
                // Stored as if --list had been given, so "run LIST" and "run --list LIST" take the
                // same path from here on. A list already set by either form makes the next one an
                // error.
                c.values["--list"] = a;
            } else {
                throw UsageError(c.command + ": one list only ('" + a + "' is not NAME.tar)");
            }
        }
        c.archives = archives;
    }
    return c;
}

// The fallback is returned unchecked when the option is absent. Since a given value is at least 1,
// callers pass 0 to learn that the option was not given.
long positive(const CommandLine& c, const std::string& name, long fallback) {
    const auto v = c.value(name);
    if (!v) return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v->c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "8x" leaves end at 'x' and is refused.
    // An empty text would pass that test and has its own; errno catches a number too large for
    // long.
    if (v->empty() || *end != '\0' || errno != 0 || n < 1) {
        throw UsageError(name + ": '" + *v + "' is not a whole number of 1 or more");
    }
    return n;
}

// An absent option gives 0, the same as an explicit 0; a caller that must tell them apart looks at
// value() first.
double seconds(const CommandLine& c, const std::string& name) {
    const auto v = c.value(name);
    if (!v) return 0.0;
    char* end = nullptr;
    const double s = std::strtod(v->c_str(), &end);
    // Written as !(s >= 0.0) because a NaN fails every comparison: s < 0.0 would let "nan"
    // through. The upper bound also refuses "inf".
    if (v->empty() || *end != '\0' || !(s >= 0.0) || s > 1e9) {
        throw UsageError(name + ": '" + *v + "' is not a number of seconds");
    }
    return s;
}

// The running program, for the converters beside it and for the script.
fs::path own_executable() {
    std::error_code ec;
    // On Linux this link names the running executable itself, so the result does not depend on how
    // the program was called or on PATH.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw InputError("/proc/self/exe", "cannot find the running program: " + ec.message());
    return exe;
}

fs::path own_directory() { return own_executable().parent_path(); }

// Makes the path absolute against the current directory and removes "." and ".." by text alone:
// /data/season/../lists becomes /data/lists. Symbolic links are not resolved, and the path need
// not exist.
fs::path full_path(const fs::path& p) { return fs::absolute(p).lexically_normal(); }

// Fills in the options that come from the command line and leaves run_dir, inputs and
// converter_threads to the calling command. Creates nothing on disk, so the order of checks and
// directory making stays with the caller.
BatchOptions options_of(const CommandLine& c) {
    BatchOptions o;
    o.out_dir = full_path(c.value("--out").value_or("."));
    // The default follows --out, so a later collect or failed needs the same --out, or an explicit
    // --logs, to find the outcomes of a run.
    o.logs_dir = c.value("--logs") ? full_path(*c.value("--logs")) : o.out_dir / "batchcast-logs";
    o.scratch_dir = c.value("--scratch") ? full_path(*c.value("--scratch")) : full_path(fs::temp_directory_path());
    // The running program is looked up only when --bin is absent, since the conditional evaluates
    // just the chosen side.
    o.bin_dir = c.value("--bin") ? full_path(*c.value("--bin")) : own_directory();
    if (auto a = c.value("--analyses")) o.analyses_dir = full_path(*a);
    o.wait_seconds = seconds(c, "--wait");
    o.gzip_level = static_cast<int>(positive(c, "--gzip-level", kGzipLevel));
    // positive() has already refused anything below 1, so the upper limit is all that is left to
    // check.
    if (o.gzip_level > 9) throw UsageError("--gzip-level: give 1 (fastest) to 9 (smallest)");
    o.resume = c.resume;
    o.pictures = c.pictures;
    o.vortex = c.vortex;
    return o;
}

// The files of the run that no product may replace.
void note_inputs(BatchOptions& o, const CommandLine& c, const std::vector<ArchiveJob>& jobs) {
    std::vector<fs::path> files;
    if (auto list = c.value("--list")) files.push_back(full_path(*list));
    for (const ArchiveJob& j : jobs) {
        // A refused job is left out, since its path is not going to be read as an archive.
        if (j.fault.empty()) files.push_back(j.path);
    }
    for (const fs::path& f : files) {
        struct stat st {};
        // stat follows symbolic links, and device and inode identify the file itself, so another
        // path or a hard link to the same file is still recognised. A file that cannot be examined
        // is passed over here without an error.
        if (::stat(f.c_str(), &st) == 0) o.inputs.push_back({st.st_dev, st.st_ino, f.string()});
    }
}

// Run before any conversion, so a wrong --bin stops the command once instead of failing every
// archive. The two optional programs are required only when their flag is set.
void check_converters(const BatchOptions& o) {
    std::vector<std::string> programs = {"volcast", "legcast"};
    if (o.pictures) programs.emplace_back("quicklook");
    if (o.vortex) programs.emplace_back("vortexcast");
    for (const std::string& program : programs) {
        const fs::path p = o.bin_dir / program;
        if (::access(p.c_str(), X_OK) != 0) {
            throw InputError(p.string(), "no such program (name the converters' directory with --bin DIR)");
        }
    }
}

// Makes the output and log directories with their parents; existing ones are fine. The scratch
// directory must already exist, so a mistyped --scratch is reported rather than created.
void prepare_directories(const BatchOptions& o) {
    for (const fs::path& d : {o.out_dir, o.logs_dir}) {
        std::error_code ec;
        fs::create_directories(d, ec);
        if (ec || !fs::is_directory(d)) throw InputError(d.string(), "cannot make the directory: " + ec.message());
    }
    if (!fs::is_directory(o.scratch_dir)) throw InputError(o.scratch_dir.string(), "no such scratch directory");
}

// Looks at whether an option was given, not at its value, so even an empty value is refused. Flags
// such as --resume are not in the values and need a test of their own.
void refuse_options(const CommandLine& c, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        if (c.value(n)) throw UsageError(c.command + ": " + n + " does not apply");
    }
}

// The options only the slurm command takes: what the jobs ask of the cluster.
void refuse_slurm_options(const CommandLine& c) {
    refuse_options(c, {"--max-running", "--partition", "--time", "--mem", "--job-name", "--script", "--cpus-per-task",
                       "--account", "--qos", "--constraint", "--setup", "--max-array-size", "--collect-time",
                       "--collect-mem"});
}

std::vector<ArchiveJob> jobs_of(const CommandLine& c) {
    std::vector<ArchiveJob> jobs;
    // Jobs of the list come before archives named as operands. With the duplicate check below, a
    // NAME given in both places is converted from the list's entry, unless that entry already has
    // a fault.
    if (auto list = c.value("--list")) jobs = jobs_from_list(full_path(*list));
    for (const std::string& a : c.archives) jobs.push_back(job_for_archive(full_path(a)));
    if (c.archives.empty() && !c.value("--list")) {
        if (!fs::exists("listanalysis.tars")) {
            throw UsageError(c.command + ": no archives given and no listanalysis.tars here");
        }
        jobs = jobs_from_list(full_path("listanalysis.tars"));
    }
    // An archive named again fails; the first is converted.
    std::set<std::string> names;
    // Faults are set in place and no job is removed, so a job's position still matches its task
    // number. A job that already has a fault does not claim its name: the short circuit skips the
    // insert.
    for (ArchiveJob& j : jobs) {
        if (j.fault.empty() && !names.insert(j.name).second) {
            j.fault = "archive " + j.name + " is named twice (its products and log would collide)";
        }
    }
    return jobs;
}

// A stop request takes precedence even when everything finished well: SIGTERM, signal 15, gives
// 128 + 15 = 143.
int exit_status(bool ok) {
    if (stop_requested()) return 128 + stop_signal();
    return ok ? 0 : 1;
}

void report_problems(const ArchiveJob& job, const ArchiveResult& r, std::ostream& err) {
    for (const std::string& p : r.problems) err << "batchcast: " << job.path.string() << ": " << p << '\n';
    for (const std::string& n : r.notes) err << "batchcast: " << job.path.string() << ": " << n << '\n';
}

// The season's page remade; what kept it from being whole on standard error.
void update_page(const BatchOptions& o, const std::vector<ArchiveResult>& known, std::ostream& err,
                 const PageSettings& settings = {}) {
    for (const std::string& f : update_season_page(o, known, settings)) err << "batchcast: " << f << '\n';
}

// Converts a single job, taken from an archive operand or from entry N of a list. A Slurm array
// task uses the second form, so the numbering here has to agree with the one the slurm and failed
// commands use.
int command_one(const CommandLine& c, std::ostream& out, std::ostream& err) {
    refuse_options(c, {"--jobs", "--max-running", "--partition", "--time", "--mem", "--job-name", "--summary", "--script"});
    refuse_slurm_options(c);
    ArchiveJob job;
    if (auto list = c.value("--list")) {
        if (!c.archives.empty()) throw UsageError("one: give an archive or --list with --task, not both");
        // The 0 can only mean that --task is absent, because positive() refuses a given 0.
        const long task = positive(c, "--task", 0);
        if (task == 0) throw UsageError("one: --list needs --task N (the line of the list)");
        const std::vector<ArchiveJob> jobs = jobs_from_list(full_path(*list));
        if (task > static_cast<long>(jobs.size())) {
            throw InputError(*list, "has no archive " + std::to_string(task) + " (" + std::to_string(jobs.size()) +
                                        " archives)");
        }
        // Tasks count from 1 and the vector from 0: task 3 is jobs[2]. The bound was checked just
        // above.
        job = jobs[static_cast<std::size_t>(task - 1)];
    } else {
        if (c.value("--task")) throw UsageError("one: --task needs --list FILE");
        if (c.archives.size() != 1) throw UsageError("one: give exactly one archive NAME.tar");
        job = job_for_archive(full_path(c.archives[0]));
    }
    BatchOptions o = options_of(c);
    check_converters(o);
    prepare_directories(o);
    // Comes before the scratch directory is made, so the handlers are in place by the time there
    // is something to remove.
    install_stop_handlers();
    // One worker, so its converters get the whole share of the CPUs unless RADARCAST_THREADS
    // decides otherwise.
    o = worker_options(o, 1).front();
    note_inputs(o, c, {job});
    // With --resume, a run goes on from a killed one: what that left is cleared.
    if (o.resume) clear_dead_scratch(o.scratch_dir);
    // Must stay in scope until convert_archive returns, since run_dir points at the directory this
    // object stands for.
    const RunScratch scratch(o.scratch_dir);
    o.run_dir = scratch.path();
    const ArchiveResult r = convert_archive(job, o);
    report_problems(job, r, err);
    out << summary_line(r) << '\n' << std::flush;
    update_page(o, {r}, err);
    return exit_status(all_succeeded({r}));
}

// Converts many archives with a pool of workers and remakes the season's page as they finish. With
// no jobs it returns 0 before the handlers or the scratch directory are set up.
int command_run(const CommandLine& c, std::ostream& out, std::ostream& err) {
    refuse_options(c, {"--task", "--max-running", "--partition", "--time", "--mem", "--job-name", "--summary", "--script"});
    refuse_slurm_options(c);
    const int workers = static_cast<int>(positive(c, "--jobs", static_cast<long>(available_cpus())));
    const std::vector<ArchiveJob> jobs = jobs_of(c);
    BatchOptions o = options_of(c);
    check_converters(o);
    prepare_directories(o);
    if (jobs.empty()) return 0;
    install_stop_handlers();
    note_inputs(o, c, jobs);
    // With --resume, a run goes on from a killed one: what that left is cleared.
    if (o.resume) clear_dead_scratch(o.scratch_dir);
    const RunScratch scratch(o.scratch_dir);
    o.run_dir = scratch.path();
    Progress progress;
    progress.style = ::isatty(STDERR_FILENO) == 1 ? ProgressStyle::counter : ProgressStyle::lines;
    // Each worker's converters get their share of the CPUs.
    const int used = std::min(workers, static_cast<int>(jobs.size()));
    // These are copies of o, so run_dir and inputs have to be set before this line; a later change
    // to o would not reach the workers. The pool's worker number w indexes this vector.
    const std::vector<BatchOptions> per_worker = worker_options(o, used);
    // The page after each archive, with this run's outcomes so far.
    std::mutex finished_mutex;
    // Shared by the workers and touched only under finished_mutex while the pool runs.
    std::vector<ArchiveResult> finished;
    std::ostringstream page_faults;
    const PoolReport report = run_pool(
        jobs, workers,
        [&](const ArchiveJob& j, int w) {
            ArchiveResult r = convert_archive(j, per_worker[static_cast<std::size_t>(w)]);
            std::vector<ArchiveResult> known;
            {
                // Adding the result and copying the list happen under one lock, so each copy
                // includes the archive just finished. The page is remade from that copy after the
                // lock is released, and other workers need not wait for it.
                const std::lock_guard<std::mutex> lock(finished_mutex);
                finished.push_back(r);
                known = finished;
            }
            // A page fault becomes a note of this archive and not a problem, and the copy in
            // finished was taken before the note was added.
            for (const std::string& f : update_season_page(o, known)) r.notes.push_back("season page: " + f);
            return r;
        },
        out, err, progress);
    // One more page from the pool's complete report, after the workers are done, so the last page
    // does not depend on which worker wrote last.
    update_page(o, report.results, err);
    return exit_status(all_succeeded(report.results));
}

// A whole number from the environment (a test seam), or 0.
long environment_count(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return *end == '\0' && n > 0 ? n : 0;
}

// Converts archives as they appear in one directory. The operand is that directory, which is why
// parsing does not treat it as a list.
int command_watch(const CommandLine& c, std::ostream& out, std::ostream& err) {
    refuse_options(c, {"--task", "--list", "--wait", "--summary"});
    refuse_slurm_options(c);
    if (c.resume) throw UsageError("watch: --resume does not apply (a watch always goes on from what is done)");
    if (c.archives.size() != 1) throw UsageError("watch: give the directory the archives appear in");
    WatchSettings w;
    w.dir = full_path(c.archives[0]);
    if (!fs::is_directory(w.dir)) throw InputError(w.dir.string(), "no such directory");
    w.workers = static_cast<int>(positive(c, "--jobs", static_cast<long>(available_cpus())));
    // Without the option the default held by WatchSettings stays; assigning seconds() unasked
    // would overwrite it with 0.
    if (c.value("--rescan")) {
        w.rescan_seconds = seconds(c, "--rescan");
        // seconds() accepts 0, so the lower limit has to be checked here.
        if (w.rescan_seconds < 0.1) throw UsageError("--rescan: at least 0.1 seconds");
    }
    if (const char* idle = std::getenv("BATCHCAST_WATCH_IDLE"); idle != nullptr && *idle != '\0') w.idle_file = idle;
    w.exit_after = environment_count("BATCHCAST_WATCH_EXIT_AFTER");
    BatchOptions o = options_of(c);
    check_converters(o);
    prepare_directories(o);
    install_stop_handlers();
    // Done without asking for --resume, because a watch always continues from what is already
    // there.
    clear_dead_scratch(o.scratch_dir);
    const RunScratch scratch(o.scratch_dir);
    o.run_dir = scratch.path();
    // Any status other than 0 becomes 1, unless a stop was requested, in which case the signal's
    // number decides.
    const int status = watch_directory(w, o, out, err);
    return exit_status(status == 0);
}

// The setup file the jobs source: a readable regular file (not a FIFO or a
// device, which would hang or feed every job something else).
fs::path checked_setup_file(const fs::path& setup) {
    struct stat st {};
    // stat follows links, so a symbolic link to a regular file is accepted. The type is tested
    // before anything opens the file.
    if (::stat(setup.c_str(), &st) != 0) throw InputError(setup.string(), std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw InputError(setup.string(), "not a regular file (the jobs source it as shell lines)");
    if (::access(setup.c_str(), R_OK) != 0) throw InputError(setup.string(), std::strerror(errno));
    return setup;
}

// Gathers the settings of the whole season into SlurmSettings and writes the script; it submits
// nothing. Paths are made absolute, so the tasks do not depend on the directory they start in.
int command_slurm(const CommandLine& c, std::ostream& out) {
    refuse_options(c, {"--task", "--jobs"});
    // Parsing has already moved a list operand into --list, so "slurm LIST" passes. Single
    // archives are refused because tasks find their work by its number in a list.
    if (!c.value("--list") || !c.archives.empty()) {
        throw UsageError("slurm: give the archives as a list (one NAME a line, NAME.tar beside it)");
    }
    const int max_running = static_cast<int>(positive(c, "--max-running", 0));
    const int cpus_per_task = static_cast<int>(positive(c, "--cpus-per-task", 1));
    const int max_array_size = static_cast<int>(positive(c, "--max-array-size", 0));
    // Array indices end at N - 1 and start at 1, so a size of 1 would leave no index at all; 1001
    // allows 1 to 1000. The test on value() keeps the 0 of an absent option from being refused.
    if (c.value("--max-array-size") && max_array_size < 2) {
        throw UsageError("--max-array-size: 2 or more (array indices run from 1 to N - 1)");
    }
    const std::vector<ArchiveJob> jobs = jobs_of(c);
    const BatchOptions o = options_of(c);
    check_converters(o);
    prepare_directories(o);  // Slurm writes the tasks' output into the log directory
    SlurmSettings s;
    s.batchcast = own_executable();
    s.list = full_path(*c.value("--list"));
    // Refused entries are counted too. Leaving them out would shift the numbers, and a task would
    // convert a different archive from the one its number names.
    s.tasks = static_cast<int>(jobs.size());
    s.max_running = max_running;
    s.cpus_per_task = cpus_per_task;
    if (auto setup = c.value("--setup")) s.setup = checked_setup_file(full_path(*setup));
    s.out_dir = o.out_dir;
    s.analyses_dir = o.analyses_dir;
    s.logs_dir = o.logs_dir;
    if (c.value("--scratch")) s.scratch_dir = o.scratch_dir;  // otherwise the node's own TMPDIR or /tmp
    s.bin_dir = o.bin_dir;
    s.summary = c.value("--summary") ? full_path(*c.value("--summary")) : o.logs_dir / "summary.tsv";
    s.wait_seconds = o.wait_seconds;
    s.resume = o.resume;
    s.pictures = o.pictures;
    s.vortex = o.vortex;
    s.gzip_level = o.gzip_level;
    s.partition = c.value("--partition").value_or("");
    s.time_limit = c.value("--time").value_or("");
    s.memory = c.value("--mem").value_or("");
    s.job_name = c.value("--job-name").value_or("batchcast");
    s.account = c.value("--account").value_or("");
    s.qos = c.value("--qos").value_or("");
    s.constraint = c.value("--constraint").value_or("");
    // Falls back to the value SlurmSettings starts with, so that default is kept in one place.
    s.collect_time = c.value("--collect-time").value_or(s.collect_time);
    s.collect_memory = c.value("--collect-mem").value_or("");
    // The cluster's own limit when Slurm is configured here, unless given.
    if (max_array_size > 0) {
        s.max_array_size = max_array_size;
    } else if (slurm_configured()) {
        s.max_array_size = cluster_max_array_size();
    }
    // The complete text is built first, so an error while making it leaves neither a partial
    // script file nor partial output.
    const std::string text = slurm_script_text(s);
    if (auto script = c.value("--script")) {
        write_file_atomically(full_path(*script), text);
    } else {
        out << text << std::flush;
    }
    return 0;
}

// The lines of the list whose archives failed or left no outcome, in the
// form --array= and the script take ("3,7-9"); nothing when there are none.
int command_failed(const CommandLine& c, std::ostream& out) {
    refuse_options(c, {"--task", "--jobs", "--summary", "--analyses", "--scratch", "--bin", "--wait", "--gzip-level"});
    refuse_slurm_options(c);
    if (!c.value("--list") || !c.archives.empty()) throw UsageError("failed: give the list the season was run from");
    const std::vector<ArchiveJob> jobs = jobs_of(c);
    const BatchOptions o = options_of(c);
    std::vector<int> lines;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // A refused archive is not looked for: its name may not be a file name.
        const Status status = jobs[i].fault.empty() ? recorded_result(o.logs_dir, jobs[i].name).status : Status::failed;
        // A skipped archive counts as done, since its products were already complete. Failed,
        // interrupted and missing ones are listed by position plus 1, the number the array task
        // used: jobs[2] becomes 3.
        if (status != Status::ok && status != Status::skipped) lines.push_back(static_cast<int>(i + 1));
    }
    // Positions 3, 7, 8 and 9 are written as 3,7-9. With nothing to list no line is printed, and
    // the status is 0 in both cases.
    if (!lines.empty()) out << array_form(lines) << '\n' << std::flush;
    return 0;
}

// Builds the summary from the outcomes in the log directory and converts nothing, so it can be
// repeated. There is one line per job, in the order of the list.
int command_collect(const CommandLine& c, std::ostream& out, std::ostream& err) {
    refuse_options(c, {"--task", "--jobs", "--max-running", "--partition", "--time", "--mem", "--job-name", "--script",
                       "--analyses", "--scratch", "--bin", "--wait", "--gzip-level"});
    refuse_slurm_options(c);
    const std::vector<ArchiveJob> jobs = jobs_of(c);
    const BatchOptions o = options_of(c);
    std::vector<ArchiveResult> results;
    std::string text;
    for (const ArchiveJob& j : jobs) {
        // A refused job's name may not be fit for a file name, so its result is made from the job
        // and the log directory is not consulted.
        results.push_back(j.fault.empty() ? recorded_result(o.logs_dir, j.name) : refused_result(j));
        if (j.fault.empty()) results.back().problems = recorded_problems(o.logs_dir, j.name);
        text += summary_line(results.back()) + "\n";
    }
    if (auto summary = c.value("--summary")) write_file_atomically(full_path(*summary), text);
    out << text << std::flush;
    // The page of the whole list, when the output directory is named (the
    // collection step of a Slurm season names it).
    if (c.value("--out")) update_page(o, results, err);
    // exit_status() is not used because this command installs no stop handlers.
    return all_succeeded(results) ? 0 : 1;
}

}  // namespace

std::string batchcast_usage() {
    return "usage: batchcast one|run|watch|slurm|collect|failed [options] [NAME.tar ...]";
}

// The defaults quoted in this text, such as gzip level 6 and a rescan of 10 seconds, are typed in
// and not computed, so a change to one in the code needs the same change here.
std::string batchcast_help() {
    return batchcast_usage() +
           "\n"
           "Converts job archives as tarscript does, each in its own scratch directory,\n"
           "so that many run at once; says for every archive whether all its conversions\n"
           "succeeded.\n"
           "\n"
           "  batchcast one [options] NAME.tar        convert one archive (what GNU parallel\n"
           "  batchcast one [options] --list FILE --task N    or a Slurm array task runs)\n"
           "  batchcast run [-j N] [options] [NAME.tar ...] [LIST | --list LIST]\n"
           "                                          convert many archives with N workers\n"
           "                                          (default: listanalysis.tars here)\n"
           "  batchcast watch [-j N] [options] DIR    convert each archive that appears in DIR,\n"
           "                                          until stopped (copy in as .NAME.tar.part,\n"
           "                                          then rename to NAME.tar)\n"
           "  batchcast slurm [options] LIST          write a Slurm script: an array task per\n"
           "                                          archive, a collection job after them\n"
           "  batchcast collect [--logs DIR] [--summary FILE] LIST\n"
           "                                          the summary of the recorded outcomes\n"
           "  batchcast failed [--logs DIR] LIST      lines of failed or missing archives,\n"
           "                                          as 3,7-9 (resubmit: sh SCRIPT 3,7-9)\n"
           "\n"
           "A list has one archive NAME a line (as listanalysis.tars), the archive beside\n"
           "it: NAME.tar, NAME.tar.gz, NAME.tgz, NAME.tar.bz2 or NAME.tar.xz.  An archive\n"
           "that cannot be used (a name with other characters than letters, digits, . _ +\n"
           "-, a product name that is not a plain NAME.nc or is another archive's) fails\n"
           "alone, with its summary line.\n"
           "Per archive: the lists, flight tracks, parameters.txt and summary are taken from\n"
           "the archive; the analyses BASE*.w.gz (BASE: the first 13 characters of line 2\n"
           "of infiles) from the analysis directory once BASE_xy_rel.w.gz is there; volcast\n"
           "and legcast run without a shell; their output goes to LOGS/NAME.log; every\n"
           "product is gzipped into the output directory (NAME.nc.gz, placed atomically).\n"
           "OUT/index.html, the season's page, is remade after each archive.\n"
           "Summary lines (stdout): NAME, status (ok failed skipped interrupted missing),\n"
           "products written, seconds, log (- for none); tab-separated.  Progress on\n"
           "standard error: a counter on a terminal, otherwise a line every 30 s and at\n"
           "the end.\n"
           "\n"
           "Options:\n"
           "  --out DIR          products (default: the current directory)\n"
           "  --analyses DIR     where the analyses BASE*.w.gz appear (default: beside the archive)\n"
           "  --wait SECONDS     how long to wait for an archive's analyses (default 0)\n"
           "  --logs DIR         per-archive logs and outcomes (default: OUT/batchcast-logs)\n"
           "  --scratch DIR      where the scratch directories go (default: TMPDIR or /tmp)\n"
           "  --bin DIR          the directory of volcast and legcast (default: batchcast's own)\n"
           "  --resume           skip archives whose products are all in the output directory,\n"
           "                     after clearing the scratch a killed run left\n"
           "  --pictures         quicklook's pictures of every product into OUT/pictures/NAME/\n"
           "                     (a picture not drawn is noted; the archive still succeeds)\n"
           "  --vortex           vortexcast on the volume products: NAME_vortex.nc stored with\n"
           "                     the products, its lines in the season's table OUT/vortex.csv\n"
           "  --rescan SECONDS   watch: look at DIR this often besides inotify (default 10)\n"
           "  --gzip-level N     deflate level of the products, 1 (fastest) to 9 (default 6,\n"
           "                     gzip's own default)\n"
           "  -j, --jobs N       run: workers (default: the cores this process may use)\n"
           "  -M, --max-running N   slurm: at most N array tasks at a time (%N)\n"
           "  --cpus-per-task N  slurm: each task's CPUs and converter threads (default 1)\n"
           "  --partition P, --account A, --qos Q   slurm: where every job runs, who pays\n"
           "  --time T, --mem M, --constraint C     slurm: what each task asks for\n"
           "  --collect-time T, --collect-mem M     slurm: what the collection job asks for\n"
           "                     (default time 00:10:00)\n"
           "  --job-name NAME    slurm: the jobs' name (default batchcast)\n"
           "  --setup FILE       slurm: shell lines each job sources first (module load)\n"
           "  --max-array-size N   slurm: the cluster's MaxArraySize (default: what\n"
           "                     scontrol show config when Slurm is configured, else 1001)\n"
           "  --summary FILE     slurm, collect: where the collection step writes the summary\n"
           "                     (default for slurm: LOGS/summary.tsv)\n"
           "  -o, --script FILE  slurm: write the script there (default: standard output)\n"
           "  -h, --help         show this text\n"
           "  -V, --version      show the version\n"
           "Exit status: 0 all converted, 1 an archive failed or input unusable, 2 usage.\n"
           "Stopped by SIGINT, SIGTERM or SIGHUP: the converters and scratch directories\n"
           "are removed, then batchcast ends by that signal (a shell shows 128+N).\n";
}

// The entry point: returns the exit status and lets no standard exception out.
int run_batchcast(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help and version are looked for before parsing, so they work even beside a wrong option. The
    // scan does not know which arguments are values: "--job-name -h" prints the help. After "--"
    // nothing is looked at.
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "-h" || a == "--help") {
            out << batchcast_help();
            return 0;
        }
        if (a == "-V" || a == "--version") {
            out << "batchcast " RADARCAST_VERSION "\n";
            return 0;
        }
    }
    try {
        const CommandLine c = parse(args);
        if (c.command == "one") return command_one(c, out, err);
        if (c.command == "run") return command_run(c, out, err);
        if (c.command == "watch") return command_watch(c, out, err);
        if (c.command == "slurm") return command_slurm(c, out);
        if (c.command == "collect") return command_collect(c, out, err);
        if (c.command == "failed") return command_failed(c, out);
        // Reached when no command matched. An empty command means that no operand named one, as
        // when only options were given.
        throw UsageError(c.command.empty() ? std::string("no command given") : "unknown command '" + c.command + "'");
    } catch (const UsageError& e) {
        // Caught ahead of the general handler, so a mistake in the arguments shows the usage line
        // and gets its own status, while other failures return 1.
        err << usage_error("batchcast", e.what(), batchcast_usage()) << '\n';
        return kUsageStatus;
    } catch (const std::exception&) {
        err << failure_line("batchcast", "") << '\n';
        return 1;
    }
}

}  // namespace radar::batch

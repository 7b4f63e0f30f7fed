/*
 * Generates a shell script from two parallel lists, one block of commands per job, and runs none
 * of it. The entry point sorts out the arguments, checks the directory prefix, reads and checks
 * the list words, and only then builds and writes the text, so a refused word ends the run before
 * the write. The text builder quotes nothing and relies on those checks, so another caller has to
 * make them too. File errors travel up as exceptions and become one message and status 1 in a
 * single place.
 */
#include "scripts/jobwright.h"

#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "scripts/script_words.h"

#include <optional>

#include "cli/cli.h"

namespace radar::scripts {

namespace {

constexpr const char* archive_list = "listanalysis.tars";
constexpr const char* base_list = "infilelist";
constexpr const char* script_name = "tarscript";

}  // namespace

std::string tarscript_text(std::string_view program_dir, const std::vector<Job>& jobs) {
    const std::string dir(program_dir);
    std::string s;
    // The list was read when the script was generated, so the script can delete it. A later run of
    // this program needs it filled again.
    s += "rm infilelist\n";
    s += "rm jobfile* infile* outfile* azi*\n";
    // GNU tar takes member names literally by default; the infiles*, outfiles*
    // and azirad* extractions below need pattern matching.
    s += "export TAR_OPTIONS=--wildcards\n";
    for (const Job& job : jobs) {
        // The blank at the end separates the archive from the member: a job named a1 gives "tar
        // xvf a1.tar jobfile_radar.gz".
        const std::string tar = "tar xvf " + job.name + ".tar ";
        s += tar + "jobfile_radar.gz\n";
        s += tar + "jobfile_radar_profile_in.gz\n";
        s += tar + "jobfile_radar_profile_out.gz\n";
        // These patterns are unquoted, so the shell would expand them itself if matching files lay
        // in the directory. The removals before the first job and at the end of each block clear
        // such files, and tar then receives the pattern as written.
        s += tar + "infiles*\n";
        s += tar + "outfiles*\n";
        s += tar + "azirad*\n";
        s += tar + "parameters.txt\n";
        s += tar + "summary\n";
        // With -f, gunzip replaces an existing uncompressed file without asking, so the script
        // does not stop at a prompt.
        s += "gunzip -f jobfile*gz\n";
        s += "gunzip -f azirad*gz\n";
        // The analysis of this job may still be running elsewhere: wait for
        // its last output file before converting.
        s += "while [ ! -f ./" + job.base + "_xy_rel.w.gz ]; do sleep 60; done\n";
        s += "gunzip -f " + job.base + "*.w.gz\n";
        s += dir + "volcast\n";
        s += dir + "legcast\n";
        // Jobs unpack to the same file names, so these must go before the next block: a leftover
        // infiles or azirad file could otherwise be taken for the next job's.
        s += "rm jobfile* infile* outfile* azi* parameters.txt\n";
        s += "rm summary\n";
        s += "gzip -f *.w\n";
        s += "gzip -f *.nc\n";
        s += "\n";
    }
    return s;
}

std::vector<Job> read_jobs(const std::filesystem::path& workdir) {
    ListFile archives(workdir / archive_list);
    ListFile bases(workdir / base_list);
    std::vector<Job> jobs;
    std::size_t line_no = 0;
    while (auto raw_name = archives.next_line()) {
        ++line_no;
        Job job;
        job.name = list_word(*raw_name, WordKind::archive_name, archive_list, line_no);
        auto raw_base = bases.next_line();
        if (!raw_base) {
            throw InputError(base_list, "line " + std::to_string(line_no) + " missing: no base name for archive " +
                                            job.name);
        }
        job.base = list_word(*raw_base, WordKind::base_name, base_list, line_no);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::string jobwright_usage() { return "usage: jobwright [-h] [-V] [--] DIR"; }

// The character set and the exit statuses described here are enforced elsewhere, in the word
// checks and in run_jobwright, so a change there needs a change in this text.
std::string jobwright_help() {
    return jobwright_usage() +
           "\n\n"
           "Writes the shell script tarscript in the current directory: for each archive\n"
           "NAME listed in listanalysis.tars (with the base name BASE of its analysis\n"
           "output from the same line of infilelist) it unpacks the job from NAME.tar,\n"
           "waits until BASE_xy_rel.w.gz is there, runs DIRvolcast and DIRlegcast,\n"
           "removes the job's files and compresses the analyses and the products.\n"
           "DIR is written directly in front of the program names, so it ends in '/'\n"
           "(/opt/radar/bin/ gives /opt/radar/bin/volcast).  Names and DIR may hold only\n"
           "letters, digits, '.', '_', '+' and '-' (DIR also '/'): the script is shell\n"
           "code.  Give -- before a DIR that begins with '-'.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this text\n"
           "  -V, --version  show the version\n"
           "\n"
           "Exit status: 0 the script is written; 1 a list or DIR was refused or the\n"
           "script could not be written (one line on standard error, no script); 2 for\n"
           "a command line that cannot be taken.\n";
}

int run_jobwright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err) {
    std::optional<std::string> dir_arg;
    bool options_done = false;
    // Arguments are taken from left to right, and the first help, version or unknown option ends
    // the run, even after a directory. Once "--" has been seen, whatever follows is a plain
    // argument, so a second "--" would be taken as the directory.
    for (const std::string& a : args) {
        if (!options_done && a == "--") {
            options_done = true;
        } else if (!options_done && is_help_option(a)) {
            out << jobwright_help();
            return 0;
        } else if (!options_done && is_version_option(a)) {
            out << version_line("jobwright") << '\n';
            return 0;
        } else if (!options_done && looks_like_option(a)) {
            err << usage_error("jobwright", "unknown option '" + a + "'", jobwright_usage()) << '\n';
            return kUsageStatus;
        } else if (!dir_arg) {
            dir_arg = a;  // further arguments are ignored, as they always were
        }
    }
    if (!dir_arg) {
        err << usage_error("jobwright", "no program directory DIR given", jobwright_usage()) << '\n';
        return kUsageStatus;
    }
    try {
        // The cut comes before the checks, so they judge exactly the text that goes into the
        // script.
        const std::string dir = cut_word(*dir_arg, WordKind::program_dir);
        if (auto fault = word_fault(dir, WordKind::program_dir)) {
            throw InputError("command line", *fault);
        }
        // DIR is a prefix: without its '/' every command of the script would
        // name a program that does not exist.
        if (dir.back() != '/') {
            throw InputError("command line", "program directory '" + dir + "' does not end in '/': the script would run " +
                                                 dir + "volcast; give " + dir + "/");
        }
        const std::vector<Job> jobs = read_jobs(workdir);
        write_file_atomically(workdir / script_name, tarscript_text(dir, jobs));
    } catch (const FileError& e) {
        err << error_line("jobwright", e) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace radar::scripts

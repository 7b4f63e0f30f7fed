#include "scripts/jobwright.h"

#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "scripts/script_words.h"

namespace radar::scripts {

namespace {

constexpr const char* archive_list = "listanalysis.tars";
constexpr const char* base_list = "infilelist";
constexpr const char* script_name = "tarscript";

}  // namespace

std::string tarscript_text(std::string_view program_dir, const std::vector<Job>& jobs) {
    const std::string dir(program_dir);
    std::string s;
    s += "rm infilelist\n";
    s += "rm jobfile* infile* outfile* azi*\n";
    // GNU tar takes member names literally by default; the infiles*, outfiles*
    // and azirad* extractions below need pattern matching.
    s += "export TAR_OPTIONS=--wildcards\n";
    for (const Job& job : jobs) {
        const std::string tar = "tar xvf " + job.name + ".tar ";
        s += tar + "jobfile_radar.gz\n";
        s += tar + "jobfile_radar_profile_in.gz\n";
        s += tar + "jobfile_radar_profile_out.gz\n";
        s += tar + "infiles*\n";
        s += tar + "outfiles*\n";
        s += tar + "azirad*\n";
        s += tar + "parameters.txt\n";
        s += tar + "summary\n";
        s += "gunzip -f jobfile*gz\n";
        s += "gunzip -f azirad*gz\n";
        // The analysis of this job may still be running elsewhere: wait for
        // its last output file before converting.
        s += "while [ ! -f ./" + job.base + "_xy_rel.w.gz ]; do sleep 60; done\n";
        s += "gunzip -f " + job.base + "*.w.gz\n";
        s += dir + "volcast\n";
        s += dir + "legcast\n";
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

std::string jobwright_usage() { return "usage: jobwright DIR"; }

std::string jobwright_help() {
    return jobwright_usage() +
           "\n"
           "Writes the shell script tarscript in the current directory: for each archive\n"
           "listed in listanalysis.tars (with its base name from the same line of\n"
           "infilelist) it unpacks the job, waits for the analysis output, runs\n"
           "DIRvolcast and DIRlegcast, removes the job's files and compresses the results.\n"
           "DIR is written directly in front of the program names (e.g. /opt/radar/bin/).\n"
           "  --help     show this text\n"
           "  --version  show the version\n";
}

int run_jobwright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty()) {
        err << jobwright_usage() << '\n';
        return 2;
    }
    try {
        const std::string dir = cut_word(args[0], WordKind::program_dir);
        if (auto fault = word_fault(dir, WordKind::program_dir)) {
            throw InputError("command line", *fault);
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

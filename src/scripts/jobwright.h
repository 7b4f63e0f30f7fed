#pragma once
// jobwright: writes `tarscript`, the shell script that, archive by archive,
// unpacks a job, waits for its analysis output, runs volcast and legcast,
// clears the job's files and compresses the results.
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace radar::scripts {

// One archive of listanalysis.tars with the base name infilelist gives it.
struct Job {
    std::string name;  // archive name without ".tar"
    std::string base;  // base name of the analysis output files
};

// The text of tarscript: three opening lines, then 19 lines per job.  The
// words are put in as given (they are expected to be cut and checked).
std::string tarscript_text(std::string_view program_dir, const std::vector<Job>& jobs);

// Reads listanalysis.tars and infilelist in `workdir` (creating a missing list
// empty) and pairs line n of one with line n of the other.  Throws InputError
// for an unfit word or an infilelist shorter than listanalysis.tars.
std::vector<Job> read_jobs(const std::filesystem::path& workdir);

// The usage line ("usage: jobwright [-h] [-V] [--] DIR") and the --help text.
std::string jobwright_usage();
std::string jobwright_help();

// The program, run in `workdir` (empty: the current directory, files named
// by their bare names).  `args` are the command-line arguments after the
// program name: options (-h/--help and -V/--version print on `out`), then
// the program directory, which must end in '/' (further arguments are
// ignored).  Writes `workdir`/tarscript and returns the exit status: 0 done,
// 1 refused or failed (one line on `err`, no script written), 2 a command
// line that cannot be taken (one usage line on `err`).
int run_jobwright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace radar::scripts

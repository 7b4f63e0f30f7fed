#pragma once
// tallywright: writes `listofinfiles`, the shell script that gathers the
// second line of each listed archive's `infiles` into `infilelist`.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace radar::scripts {

// The text of listofinfiles: two lines per archive name, nothing else.
std::string listofinfiles_text(const std::vector<std::string>& names);

// The archive names of listanalysis.tars in `workdir` (created empty when
// missing), cut and checked.  Throws InputError for an unfit name.
std::vector<std::string> read_archive_names(const std::filesystem::path& workdir);

// The usage line ("usage: tallywright [-h] [-V]") and the --help text.
std::string tallywright_usage();
std::string tallywright_help();

// The program, run in `workdir` (empty: the current directory, files named
// by their bare names).  `args` are the command-line arguments after the
// program name: -h/--help or -V/--version (printed on `out`), or nothing.
// Writes `workdir`/listofinfiles and returns the exit status: 0 done, 1
// refused or failed (one line on `err`, no script written), 2 a command line
// that cannot be taken (one usage line on `err`).
int run_tallywright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err);

}  // namespace radar::scripts

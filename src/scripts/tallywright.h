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

// The usage line ("usage: tallywright") and the --help text.
std::string tallywright_usage();
std::string tallywright_help();

// The program without --help/--version, run in `workdir` (empty: the current
// directory, files named by their bare names).  `args` are the command-line arguments
// after the program name and must be empty.  Writes `workdir`/listofinfiles
// and returns the exit status: 0 done, 1 refused or failed (one line on
// `err`, no script written), 2 unexpected argument (usage on `err`).
int run_tallywright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& err);

}  // namespace radar::scripts

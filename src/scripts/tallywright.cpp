/*
 * Builds a script with two commands per archive and writes it in one go. Lines become checked
 * names, names become text, and the text becomes the file; an unfit name throws before the write,
 * so no script is made from part of a list. When the script runs, it appends to infilelist in
 * archive order, which is the line-by-line pairing that read_jobs depends on.
 */
#include "scripts/tallywright.h"

#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "scripts/script_words.h"

#include "cli/cli.h"

namespace radar::scripts {

namespace {

constexpr const char* archive_list = "listanalysis.tars";
constexpr const char* script_name = "listofinfiles";

}  // namespace

// Each archive unpacks to the same file name, infiles, so its sed line has to follow its own tar
// line before the next archive replaces the file. Line n of the result belongs to archive n only
// if infilelist starts out empty and each infiles has a second line.
std::string listofinfiles_text(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& name : names) {
        s += "tar xf " + name + ".tar infiles\n";
        s += "sed -n 2p infiles >> infilelist\n";
    }
    return s;
}

// Order and duplicates are kept as listed. An empty list gives no names, and the script is then
// written empty.
std::vector<std::string> read_archive_names(const std::filesystem::path& workdir) {
    ListFile archives(workdir / archive_list);
    std::vector<std::string> names;
    std::size_t line_no = 0;
    while (auto raw = archives.next_line()) {
        names.push_back(list_word(*raw, WordKind::archive_name, archive_list, ++line_no));
    }
    return names;
}

std::string tallywright_usage() { return "usage: tallywright [-h] [-V]"; }

std::string tallywright_help() {
    return tallywright_usage() +
           "\n\n"
           "Writes the shell script listofinfiles in the current directory: for each\n"
           "archive NAME listed in listanalysis.tars it extracts the archive's infiles\n"
           "from NAME.tar and appends its second line to infilelist, the list of base\n"
           "names that jobwright reads.  Names may hold only letters, digits, '.', '_',\n"
           "'+' and '-': the script is shell code.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this text\n"
           "  -V, --version  show the version\n"
           "\n"
           "Exit status: 0 the script is written; 1 the list was refused or the script\n"
           "could not be written (one line on standard error, no script); 2 for a\n"
           "command line that cannot be taken.\n";
}

int run_tallywright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
    bool options_done = false;
    // Only the first "--" lets the loop go on; any other argument returns from inside it, so the
    // code below runs with nothing left to interpret. For "-- -h" the options are already closed,
    // and the message is "unexpected argument '-h'" instead of the help text.
    for (const std::string& a : args) {
        // "--" ends the options, as for every program; tallywright takes no
        // argument after it either.
        if (!options_done && a == "--") {
            options_done = true;
            continue;
        }
        if (!options_done && is_help_option(a)) {
            out << tallywright_help();
            return 0;
        }
        if (!options_done && is_version_option(a)) {
            out << version_line("tallywright") << '\n';
            return 0;
        }
        const std::string problem = !options_done && looks_like_option(a) ? "unknown option '" + a + "'"
                                                                          : "unexpected argument '" + a + "'";
        err << usage_error("tallywright", problem, tallywright_usage()) << '\n';
        return kUsageStatus;
    }
    try {
        write_file_atomically(workdir / script_name, listofinfiles_text(read_archive_names(workdir)));
    } catch (const FileError& e) {
        err << error_line("tallywright", e) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace radar::scripts

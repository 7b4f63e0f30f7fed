#include "scripts/tallywright.h"

#include "files/atomic_file.h"
#include "files/errors.h"
#include "files/list_file.h"
#include "scripts/script_words.h"

namespace radar::scripts {

namespace {

constexpr const char* archive_list = "listanalysis.tars";
constexpr const char* script_name = "listofinfiles";

}  // namespace

std::string listofinfiles_text(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& name : names) {
        s += "tar xf " + name + ".tar infiles\n";
        s += "sed -n 2p infiles >> infilelist\n";
    }
    return s;
}

std::vector<std::string> read_archive_names(const std::filesystem::path& workdir) {
    ListFile archives(workdir / archive_list);
    std::vector<std::string> names;
    std::size_t line_no = 0;
    while (auto raw = archives.next_line()) {
        names.push_back(list_word(*raw, WordKind::archive_name, archive_list, ++line_no));
    }
    return names;
}

std::string tallywright_usage() { return "usage: tallywright"; }

std::string tallywright_help() {
    return tallywright_usage() +
           "\n"
           "Writes the shell script listofinfiles in the current directory: for each\n"
           "archive listed in listanalysis.tars it extracts the archive's infiles and\n"
           "appends its second line to infilelist.\n"
           "  --help     show this text\n"
           "  --version  show the version\n";
}

int run_tallywright(const std::filesystem::path& workdir, const std::vector<std::string>& args, std::ostream& err) {
    if (!args.empty()) {
        err << "tallywright: unexpected argument: " << args[0] << '\n' << tallywright_usage() << '\n';
        return 2;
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

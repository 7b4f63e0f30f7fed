#pragma once
// The words that jobwright and tallywright copy from their lists and command
// line into shell scripts: archive names, base names and the program
// directory.  Each is cut to its field width, used without trailing blanks,
// and refused unless it is made only of characters the shell takes literally.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace radar::scripts {

enum class WordKind {
    archive_name,  // a line of listanalysis.tars: the archive without ".tar"
    base_name,     // a line of infilelist: the analysis base name
    program_dir,   // the directory prefix written in front of the converters
};

// Field width of each kind: 27, 13 and 80 characters.
std::size_t word_width(WordKind kind);

// "archive name", "base name", "program directory".
std::string_view word_label(WordKind kind);

// `raw` cut to the width of `kind`, without its trailing blanks.
std::string cut_word(std::string_view raw, WordKind kind);

// What makes `word` unfit for a script, or nothing when it is fit.  A fit word
// is not empty and holds only letters, digits, '.', '_', '+' and '-' (and '/'
// for a program directory).  A blank anywhere, leading ones included, is unfit.
std::optional<std::string> word_fault(std::string_view word, WordKind kind);

// The word of line `line_no` (counted from 1) of list `list_name`, cut and
// checked.  Throws InputError(list_name, "line N: <fault>") when it is unfit.
std::string list_word(std::string_view raw, WordKind kind, const std::string& list_name, std::size_t line_no);

}  // namespace radar::scripts

// The line lists (infiles, outfiles, listanalysis.tars, infilelist) on any
// text: read as the converters read them (80-character fields) and as the
// script writers do (whole lines whose words are checked before they are
// copied into a shell script).  The check is the script writers' defence
// against injection: every word it passes must be made only of characters
// the shell takes literally.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/errors.h"
#include "files/list_file.h"
#include "fuzz_support.h"
#include "shell_words.h"
#include "scripts/script_words.h"

namespace {

using radar::fuzzing::literal_for_the_shell;
using radar::scripts::WordKind;

void check_word(const std::string& raw, WordKind kind, std::size_t line_no) {
    using namespace radar::scripts;
    std::string word;
    try {
        word = list_word(raw, kind, "list", line_no);
    } catch (const radar::InputError&) {
        return;
    }
    FUZZ_CHECK(!word.empty());
    FUZZ_CHECK(word.size() <= word_width(kind));
    FUZZ_CHECK(kind == WordKind::program_dir || word[0] != '-');
    for (const char c : word) FUZZ_CHECK(literal_for_the_shell(c, kind));
    FUZZ_CHECK(!word_fault(word, kind));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    const auto path = fuzzing::input_file("list", data, size);
    try {
        ListFile fields(path);
        long last = 0;
        while (const auto field = fields.next_field(80)) {
            FUZZ_CHECK(field->size() == 80);
            FUZZ_CHECK(fields.line_number() == last + 1);
            last = fields.line_number();
        }
    } catch (const InputError&) {
    }
    try {
        ListFile lines(path);
        while (const auto line = lines.next_line()) {
            const auto n = static_cast<std::size_t>(lines.line_number());
            for (const WordKind kind : {WordKind::archive_name, WordKind::base_name, WordKind::program_dir}) {
                check_word(*line, kind, n);
            }
        }
    } catch (const InputError&) {
    }
    return 0;
}

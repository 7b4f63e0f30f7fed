// The script writers' word checks on any bytes, and the scripts written
// from the words they pass.  The input is lines: the first is jobwright's
// program directory, then archive names and base names by turns.  Every
// word that passes must be made only of characters the shell takes
// literally (checked here by a rule of its own), and the scripts written
// from them must hold exactly their lines: no word can add a line, a
// command or a quote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/errors.h"
#include "fuzz_support.h"
#include "shell_words.h"
#include "scripts/jobwright.h"
#include "scripts/script_words.h"
#include "scripts/tallywright.h"

namespace {

using radar::fuzzing::literal_for_the_shell;
using radar::scripts::WordKind;

// The word of `raw`, or nothing when the check refuses it.
std::optional<std::string> checked(std::string_view raw, WordKind kind) {
    using namespace radar::scripts;
    std::optional<std::string> word;
    try {
        word = list_word(raw, kind, "list", 1);
    } catch (const radar::InputError& e) {
        FUZZ_CHECK(e.file() == "list");
        FUZZ_CHECK(word_fault(cut_word(raw, kind), kind).has_value());
        return std::nullopt;
    }
    FUZZ_CHECK(!word->empty());
    FUZZ_CHECK(word->size() <= word_width(kind));
    FUZZ_CHECK(kind == WordKind::program_dir || (*word)[0] != '-');
    for (const char c : *word) FUZZ_CHECK(literal_for_the_shell(c, kind));
    FUZZ_CHECK(*word == cut_word(raw, kind));
    return word;
}

std::size_t count_lines(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar::scripts;
    const std::string_view text = radar::fuzzing::as_text(data, size);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const auto dir = checked(lines[0], WordKind::program_dir);
    std::vector<Job> jobs;
    std::vector<std::string> names;
    for (std::size_t n = 1; n + 1 < lines.size(); n += 2) {
        const auto name = checked(lines[n], WordKind::archive_name);
        const auto base = checked(lines[n + 1], WordKind::base_name);
        if (name) names.push_back(*name);
        if (name && base) jobs.push_back({*name, *base});
    }
    if (dir) {
        const std::string script = tarscript_text(*dir, jobs);
        FUZZ_CHECK(count_lines(script) == 3 + 19 * jobs.size());
    }
    const std::string list = listofinfiles_text(names);
    FUZZ_CHECK(count_lines(list) == 2 * names.size());
    return 0;
}

// The composite check's summary file on any text, and the fixed-column
// fields it is read with.  A summary that cannot be read is refused with an
// InputError; nothing else may escape.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "analysis/header.h"
#include "files/errors.h"
#include "fuzz_support.h"
#include "text/fields.h"
#include "volume/composite.h"

namespace {

// The fields of one line, with columns and widths taken from its own bytes.
void check_fields(const std::string& line) {
    using namespace radar;
    const std::size_t a = line.empty() ? 1 : 1 + static_cast<unsigned char>(line[0]) % 40;
    const std::size_t b = line.size() < 2 ? a : a + static_cast<unsigned char>(line[1]) % 40;
    const std::string cols = columns(line, a, b);
    FUZZ_CHECK(cols.size() == b - a + 1);
    FUZZ_CHECK(fixed_field(line, b).size() == b);
    const auto trimmed = trim_trailing_blanks(line);
    FUZZ_CHECK(trimmed.size() <= line.size());
    FUZZ_CHECK(trimmed.empty() || trimmed.back() != ' ');
    // A 2-column field as the summary's times are read, and the whole line.
    const auto two = read_int_field(columns(line, a, a + 1));
    if (two) FUZZ_CHECK(*two >= -9 && *two <= 99);
    read_int_field(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace radar;
    static fuzzing::NullStream out;
    const auto path = fuzzing::input_file(kSummaryFile, data, size);
    // The analysis of the seed summaries: flight 050828I1, 13:45:30 to 14:15:00.
    Header h = blank_header();
    h.text[1] = "050828I1";
    h.reals[0] = 49530.0f;
    h.reals[1] = 51300.0f;
    try {
        const int include = composite_check(h, path.parent_path(), out);
        FUZZ_CHECK(include == 0 || include == 1);
    } catch (const InputError&) {
    }
    std::istringstream lines{std::string(fuzzing::as_text(data, size))};
    std::string line;
    for (int n = 0; n < 32 && std::getline(lines, line); ++n) check_fields(line);
    return 0;
}

/*
 * Opens an analysis and reports its header before the planes are read, and words the warning for
 * analyses left over. open_and_list ties the steps together: keyword check, KOUNT clamp, listing
 * to the stream, then the echo file. The clamp alters the header inside the returned analysis, so
 * later users see the clamped value.
 */
#include "run/listing.h"

#include "files/atomic_file.h"
#include "files/errors.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

std::optional<int> encoding_from_keyword(std::string_view keyword) {
    if (keyword == "WIND" || keyword == "wind") return kWindEncoding;
    // The trailing blank is part of the keyword; "RUV" without it is not recognised.
    if (keyword == "RUV " || keyword == "ruv ") return kRuvEncoding;
    return std::nullopt;
}

// The limits themselves pass: -100 stays -100, while -101 becomes 100.
std::int32_t clamp_kount(std::int32_t kount) { return (kount > 100 || kount < -100) ? 100 : kount; }

std::vector<std::string> header_listing(const Header& h, bool for_echo_file) {
    std::vector<std::string> lines(h.text.begin(), h.text.end());
    // Both helpers number header words from 1 and include the last, so ints(1, 7) prints seven
    // fields of 10 columns.
    auto ints = [&](int first, int last) {
        std::string line;
        for (int n = first; n <= last; ++n) line += format_i(h.int_n(n), 10);
        lines.push_back(line);
    };
    auto exps = [&](int first, int last, int width, int digits) {
        std::string line;
        for (int n = first; n <= last; ++n) line += format_e(static_cast<double>(h.real_n(n)), width, digits);
        lines.push_back(line);
    };
    ints(1, 7);
    ints(8, 10);
    exps(1, 4, 14, 6);
    std::string spacing;
    for (int n = 5; n <= 10; ++n) spacing += format_f(static_cast<double>(h.real_n(n)), 10, for_echo_file ? 2 : 3);
    lines.push_back(spacing);
    exps(11, 14, 14, 6);
    // Six values at width 13 take 78 columns; the width of 14 used for groups of four would take
    // 84.
    exps(15, 20, 13, 5);
    exps(21, 24, 14, 6);
    return lines;
}

FileError unconverted_warning(const std::string& first, ListFile& inputs, const ListFile& outputs) {
    std::string names(trim_trailing_blanks(first));
    // Starts at 1 because `first` has already been taken from the list. If it is A and the list
    // goes on with B, a blank entry and C, the result is 3 analyses: "A, B, C".
    int count = 1;
    // Reads `inputs` to its end, so nothing is left in it for the caller afterwards.
    while (const auto line = inputs.next_field(80)) {
        const std::string name(trim_trailing_blanks(*line));
        if (name.empty()) continue;
        names += ", " + name;
        ++count;
    }
    const std::string list = outputs.path().filename().string();
    const std::string inputs_name = inputs.path().filename().string();
    return FileError(list, "ends before " + inputs_name + ": " + std::to_string(count) +
                               (count == 1 ? " analysis" : " analyses") + " not converted: " + names);
}

ListedAnalysis open_and_list(const std::string& name, const std::filesystem::path& dir, std::ostream& out) {
    AnalysisFile file = readheader(name, dir);
    const auto iuv = encoding_from_keyword(file.header().keyword());
    // This exit comes before the echo file is written, so an unknown keyword leaves an existing
    // fort.81 as it was.
    if (!iuv) {
        out << "KEYWORD IS " << file.header().keyword() << "....STOPPING\n";
        throw InputError(name, "unknown keyword '" + file.header().keyword() +
                                   "' (expected WIND, wind, RUV or ruv followed by a blank)");
    }
    diag(out, "IUV = ", *iuv);
    // A reference, not a copy: the clamp below must change the header held in `file`, which is
    // returned.
    Header& h = file.header();
    h.kount() = clamp_kount(h.kount());
    const auto shown = header_listing(h, false);
    for (const auto& line : shown) out << line << '\n';
    std::string echo;
    for (const auto& line : header_listing(h, true)) echo += line + '\n';
    write_file_atomically(dir / kHeaderEchoFile, echo);
    return {std::move(file), *iuv};
}

}  // namespace radar

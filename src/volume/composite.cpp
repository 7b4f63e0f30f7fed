#include "volume/composite.h"

#include <array>
#include <string>

#include "files/errors.h"
#include "files/input_file.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/lines.h"

namespace radar {

namespace {

struct SummaryReader {
    explicit SummaryReader(InputFile file) : in(std::move(file)) {}
    InputStream in;
    int line_number = 0;

    std::string line() {
        std::string text;
        const LineStatus status = read_line(in, text);
        if (status == LineStatus::end) {
            throw InputError(kSummaryFile, "has " + std::to_string(line_number) + " lines, 16 are needed");
        }
        ++line_number;
        if (status == LineStatus::too_long) {
            throw InputError(kSummaryFile, "line " + std::to_string(line_number) + ": longer than " +
                                               std::to_string(kMaxLineBytes) + " bytes");
        }
        return text;
    }
    void skip(int count) {
        for (int n = 0; n < count; ++n) line();
    }
};

// Hour, minute and second from three 2-column fields starting at `first`,
// as seconds of the day in 4-byte arithmetic.
float seconds_of_day(const std::string& line, std::size_t first, int line_number) {
    std::array<float, 3> parts{};
    for (std::size_t n = 0; n < 3; ++n) {
        const auto field = columns(line, first + 2 * n, first + 2 * n + 1);
        const auto value = read_int_field(field);
        if (!value) {
            throw InputError(kSummaryFile, "line " + std::to_string(line_number) + ", columns " +
                                               std::to_string(first + 2 * n) + "-" + std::to_string(first + 2 * n + 1) +
                                               ": '" + field + "' is not a number");
        }
        parts[n] = static_cast<float>(*value);
    }
    return ((parts[0] * 3600.0f) + (parts[1] * 60.0f)) + parts[2];
}

}  // namespace

int composite_check(const Header& h, const std::filesystem::path& dir, std::ostream& out) {
    int include = 1;
    diag(out, "", include);
    const std::filesystem::path path = dir / kSummaryFile;
    if (auto file = InputFile::open_existing(path, kSummaryFile, "cannot open the summary file")) {
        SummaryReader summary(std::move(*file));
        const std::string flight = columns(summary.line(), 14, 21);
        const bool same_flight = flight == h.fltname();
        if (!same_flight) include = 0;
        // The summary's flight, the header's flight, and 1 when they agree.
        out << "     " << flight << ' ' << "     " << h.fltname() << ' ' << (same_flight ? 1 : 0) << '\n';

        // Each line is read before its number is taken: the two are not
        // arguments of one call, whose order of evaluation is unspecified.
        summary.skip(4);
        const std::string start_line = summary.line();
        const float stimes = seconds_of_day(start_line, 16, summary.line_number);
        summary.skip(3);
        const std::string end_line = summary.line();
        const float etimes = seconds_of_day(end_line, 14, summary.line_number);
        summary.skip(5);
        const std::string marks = columns(summary.line(), 26, 27);

        diag(out, "ACCEPTABLE1,ACCEPTABLE2 = ", marks[0], marks[1]);
        if (marks[0] != '1' && marks[1] != '1') include = 0;
        // The last two values show by how much the summary's times differ
        // from the header's (seconds): 0.0 and 0.0 when they agree.
        diag(out, "STIME,STIMES,ETIME,ETIMES,STIME1,ETIME2 = ", h.stime(), stimes, h.etime(), etimes,
             stimes - h.stime(), etimes - h.etime());
        if (!(stimes == h.stime()) || !(etimes == h.etime())) include = 0;
    }
    diag(out, "INCLUDEINCOMPOSITE = ", include);
    return include;
}

}  // namespace radar

// The composite check against the `summary` file: flight name, acceptance
// marks and start and end times, read from fixed columns.
#include "volume/composite.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "files/errors.h"
#include "analysis/header.h"
#include "support/workdir.h"
#include "support/expect_throw.h"
#include "text/fields.h"

namespace radar {
namespace {

using radar::testing::TempDir;

// The default times equal those of a default Summary: 13:45:30 is 13 * 3600 + 45 * 60 + 30 = 49530
// seconds, and 14:15:00 is 51300. A test therefore changes only the item it is about.
Header analysis_header(float stime = 49530.0f, float etime = 51300.0f) {
    Header h = blank_header();
    h.text[1] = "050828I1";
    h.reals[0] = stime;
    h.reals[1] = etime;
    return h;
}

// A summary laid out by columns: flight in 14-21 of line 1, start time in
// 16-21 of line 6, end time in 14-19 of line 10, marks in 26-27 of line 16.
struct Summary {
    std::string flight = "050828I1";
    std::string start = "134530";
    std::string end = "141500";
    std::string marks = "01";
    int lines = 16;

    // The literal prefixes set the columns: 13 characters before the flight and the end time, 15
    // before the start time and 25 before the marks. Changing a prefix's length moves the field
    // that the check reads.
    std::string text() const {
        // At least 16 entries are built, even for a shorter file, so that the fixed indices up to
        // 15 stay valid; the last loop writes out only the first `lines` of them.
        std::vector<std::string> l(static_cast<std::size_t>(std::max(lines, 16)), "");
        l[0] = "FLIGHT NAME: " + flight + "   extra text";
        l[1] = "ignored line with 1234567890";
        l[5] = "START TIME:    " + start + " UTC";
        l[9] = "END TIME:    " + end;
        // Without marks the closing dots go too, so the line stops at column 25; otherwise dots
        // would stand in columns 26-27.
        l[15] = std::string(25, '.') + marks + (marks.empty() ? "" : "...");
        for (std::size_t n = 16; n < l.size(); ++n) l[n] = "beyond line 16: not read, 99";
        std::string out;
        for (int n = 0; n < lines; ++n) out += l[static_cast<std::size_t>(n)] + "\n";
        return out;
    }
};

struct Outcome {
    int include;
    std::string printed;
};

// A null summary leaves the directory empty, which stands for a run without the file. The
// directory lasts until the result has been built, then goes with its contents.
Outcome check(const Header& h, const Summary* summary) {
    TempDir dir;
    if (summary) dir.write("summary", summary->text());
    std::ostringstream out;
    const int include = composite_check(h, dir.path(), out);
    return {include, out.str()};
}

TEST(Composite, NoSummaryPrintsTwoLines) {
    const Outcome o = check(analysis_header(), nullptr);
    EXPECT_EQ(o.include, 1);
    EXPECT_EQ(o.printed, "1\nINCLUDEINCOMPOSITE = 1\n");
}

// The last two numbers on the times line are the differences between summary and header, both zero
// here; the 1 after the two flight names says that they match.
TEST(Composite, MatchingSummaryPrintsEveryLine) {
    const Summary s;
    const Outcome o = check(analysis_header(), &s);
    EXPECT_EQ(o.include, 1);
    EXPECT_EQ(o.printed,
              "1\n"
              "     050828I1      050828I1 1\n"
              "ACCEPTABLE1,ACCEPTABLE2 = 0 1\n"
              "STIME,STIMES,ETIME,ETIMES,STIME1,ETIME2 = 49530.0 49530.0 51300.0 51300.0 0.0 0.0\n"
              "INCLUDEINCOMPOSITE = 1\n");
}

TEST(Composite, DecisionTable) {
    struct Case {
        const char* what;
        Summary summary;
        float stime, etime;
        int include;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A Summary names only the fields that differ from the matching one. A '1' in either mark
    // column is enough, while flight and times must match exactly. Time fields are read as three
    // two-column integers: " 9 5 0" is 9 * 3600 + 5 * 60 = 32700, "13-1+0" is 13 hours less one
    // minute, 46740, and an all-blank start is 0.
    const Case cases[] = {
        {"matching", {}, 49530.0f, 51300.0f, 1},
        {"start half a second off", {}, 49530.5f, 51300.0f, 0},
        {"end one second off", {}, 49530.0f, 51301.0f, 0},
        {"start not a number", {}, nan, 51300.0f, 0},
        {"marks 10", {.marks = "10"}, 49530.0f, 51300.0f, 1},
        {"marks Y1", {.marks = "Y1"}, 49530.0f, 51300.0f, 1},
        {"marks 11", {.marks = "11"}, 49530.0f, 51300.0f, 1},
        {"marks 00", {.marks = "00"}, 49530.0f, 51300.0f, 0},
        {"marks YY", {.marks = "YY"}, 49530.0f, 51300.0f, 0},
        {"marks blank", {.marks = "  "}, 49530.0f, 51300.0f, 0},
        {"line 16 ends before the marks", {.marks = ""}, 49530.0f, 51300.0f, 0},
        {"flight differs in case", {.flight = "050828i1"}, 49530.0f, 51300.0f, 0},
        {"flight differs in a blank", {.flight = "050828I "}, 49530.0f, 51300.0f, 0},
        {"blanks in the time fields", {.start = " 9 5 0"}, 32700.0f, 51300.0f, 1},
        {"signed time field", {.start = "13-1+0"}, 13 * 3600.0f - 60.0f, 51300.0f, 1},
        {"blank start time", {.start = "      "}, 0.0f, 51300.0f, 1},
        {"more than 16 lines", {.lines = 25}, 49530.0f, 51300.0f, 1},
        {"mismatch and time", {.flight = "XXXXXXXX", .marks = "00"}, 1.0f, 2.0f, 0},
    };
    for (const auto& c : cases) {
        const Outcome o = check(analysis_header(c.stime, c.etime), &c.summary);
        EXPECT_EQ(o.include, c.include) << c.what << "\n" << o.printed;
        // The printed decision must agree with the returned one.
        EXPECT_NE(o.printed.find("INCLUDEINCOMPOSITE = " + std::to_string(c.include) + "\n"), std::string::npos)
            << c.what;
    }
}

TEST(Composite, TimesFromBlankFieldsAndTheirDifferences) {
    Summary s;
    s.start = " 9 5 0";
    // The header starts one second after the summary's 32700, and the difference is summary minus
    // header, hence -1.0.
    const Outcome o = check(analysis_header(32701.0f), &s);
    EXPECT_EQ(o.include, 0);
    EXPECT_NE(o.printed.find("= 32701.0 32700.0 51300.0 51300.0 -1.0 0.0\n"), std::string::npos) << o.printed;
    // The flight flag stays 1 although the start times differ, as it covers the names alone.
    EXPECT_NE(o.printed.find("     050828I1      050828I1 1\n"), std::string::npos);
    s.flight = "OTHER   ";
    // The summary's flight is printed first and the header's second.
    EXPECT_NE(check(analysis_header(), &s).printed.find("     OTHER         050828I1 0\n"), std::string::npos);
}

TEST(Composite, BadSummaryIsAnInputErrorNamingIt) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // names the line and columns at fault
    };
    // With 15 lines the one holding the marks is missing.
    Summary fifteen;
    fifteen.lines = 15;
    Summary bad_start;
    bad_start.start = "13x530";
    Summary bad_end;
    bad_end.end = "14.500";
    Summary sign_only;
    sign_only.start = "- 4530";
    // The columns in a message are those of the two-character piece that failed: "13x530" splits
    // into 13, x5 and 30, and as the start time begins in column 16, x5 is in 18-19.
    const Case cases[] = {
        {"15 lines", fifteen.text(), "has 15 lines, 16 are needed"},
        {"empty", "", "has 0 lines, 16 are needed"},
        {"letter in the start time", bad_start.text(), "line 6, columns 18-19: 'x5' is not a number"},
        {"point in the end time", bad_end.text(), "line 10, columns 16-17: '.5' is not a number"},
        {"sign without digits", sign_only.text(), "line 6, columns 16-17: '- ' is not a number"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("summary", c.text);
        std::ostringstream out;
        SCOPED_TRACE(c.what);
        // The header is a valid one, so the error can come only from the summary text.
        EXPECT_FILE_ERROR(composite_check(analysis_header(), dir.path(), out), InputError, "summary", c.message);
    }
}

}  // namespace
}  // namespace radar

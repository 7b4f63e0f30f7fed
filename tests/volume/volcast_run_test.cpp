// volcast's run over its lists in a temporary working directory: the lists
// read in step, ICALLTEST from the name's length, the keyword check, the
// header listing on standard output and in fort.81, and the inputs that stop
// the run with one line on standard error and nothing lost.
#include "volume/volcast.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/header.h"
#include "stormgen/storm.h"
#include "stormgen/analysis_writer.h"
#include "support/nc_read_back.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar {
namespace {

using radar::testing::lines_of;
using radar::testing::listing_of;
using radar::testing::ncdump;
using radar::testing::read_file;
using radar::testing::TempDir;

// A 6 x 5 x 2 analysis whose listing is written out below.
Header run_header(const char* keyword = "WIND", std::int32_t kount = 150) {
    Header h = blank_header();
    h.text[0] = std::string(keyword, 4);
    h.text[1] = "050828I1";
    h.text[2] = fixed_field("KATRINA", 12);
    h.text[3] = "TA  ";
    h.text[4] = fixed_field("RUN TEST", 32);
    h.text[5] = fixed_field("2005-08-28 12:31:07", 32);
    h.ints = {6, 5, 2, kount, 1, 2, 3, 4, 5, 6};
    h.reals[0] = 49530.0f;
    h.reals[1] = 51300.0f;
    h.reals[2] = 26.5f;
    h.reals[3] = -88.25f;
    h.reals[4] = 2.0f;
    h.reals[5] = 2.0f;
    h.reals[6] = 0.5f;
    h.reals[7] = 6.0f;
    h.reals[8] = 5.0f;
    h.reals[9] = 0.5f;
    h.reals[16] = -10.0f;
    h.reals[20] = 50000.0f;
    return h;
}

// The listing of run_header("WIND"): standard output's copy (line 11 with 3
// decimals), and fort.81's.
const std::vector<std::string> kListing = {
    "WIND",
    "050828I1",
    "KATRINA     ",
    "TA  ",
    "RUN TEST                        ",
    "2005-08-28 12:31:07             ",
    "                            ",
    "         6         5         2       100         1         2         3",
    "         4         5         6",
    "  0.495300E+05  0.513000E+05  0.265000E+02 -0.882500E+02",
    "     2.000     2.000     0.500     6.000     5.000     0.500",
    "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00",
    "  0.00000E+00  0.00000E+00 -0.10000E+02  0.00000E+00  0.00000E+00  0.00000E+00",
    "  0.500000E+05  0.000000E+00  0.000000E+00  0.000000E+00",
};

std::string echo_of(std::vector<std::string> listing) {
    listing[10] = "      2.00      2.00      0.50      6.00      5.00      0.50";
    std::string text;
    for (const auto& line : listing) text += line + "\n";
    return text;
}

void write_analysis(const TempDir& dir, const std::string& name, const Header& h, int iuv = 0) {
    StormSettings s;
    s.iuv = iuv;
    s.gap_fraction = 0.1f;
    write_storm(dir / name, h, s);
}

struct Outcome {
    int status;
    std::string out, err;
    std::vector<std::string> lines;  // of out
};

Outcome volcast(const TempDir& dir) {
    std::ostringstream out, err;
    Outcome r;
    r.status = run_volcast(dir.path(), out, err);
    r.out = out.str();
    r.err = err.str();
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

int count_lines_starting(const Outcome& r, const std::string& prefix) {
    int n = 0;
    for (const auto& line : r.lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

std::string entries(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

TEST(VolcastRun, OnePassInOrder) {
    TempDir dir;
    write_analysis(dir, "a.w", run_header());
    dir.write("infiles", "a.w\n");
    dir.write("outfiles", "a.nc\n");
    const Outcome r = volcast(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    std::vector<std::string> expected = {
        "INPUT FILE NAME IS a.w" + std::string(77, ' '),
        "ICALLTEST = 1",
        "OUTPUT FILE NAME IS a.nc" + std::string(76, ' '),
        "IUV = 0",
    };
    expected.insert(expected.end(), kListing.begin(), kListing.end());
    expected.insert(expected.end(), {"INSIDE LDPLNW", "IMAX,JMAX,KMAX,IUV = 6 5 2 0", "1", "INCLUDEINCOMPOSITE = 1"});
    ASSERT_GE(r.lines.size(), expected.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(r.lines[0].size(), 99u);
    EXPECT_EQ(r.lines[2].size(), 100u);
    EXPECT_EQ(r.lines[14], "     2.000     2.000     0.500     6.000     5.000     0.500");

    EXPECT_EQ(dir.read("fort.81"), echo_of(kListing));
    EXPECT_EQ(dir.read("fort.81").substr(dir.read("fort.81").find("      2.00"), 10), "      2.00");
    EXPECT_TRUE(dir.exists("a.nc"));
    EXPECT_EQ(dir.listing(), entries({"a.nc", "a.w", "fort.81", "infiles", "outfiles"}));
}

TEST(VolcastRun, RuvAnalysisAndLowerCaseKeywords) {
    for (const auto& [keyword, iuv] : {std::pair{"wind", 0}, std::pair{"ruv ", 1}, std::pair{"RUV ", 1}}) {
        TempDir dir;
        write_analysis(dir, "a.w", run_header(keyword), iuv);
        dir.write("infiles", "a.w\n");
        dir.write("outfiles", "a.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0) << keyword << ": " << r.err;
        ASSERT_GE(r.lines.size(), 20u);
        EXPECT_EQ(r.lines[3], "IUV = " + std::to_string(iuv)) << keyword;
        EXPECT_EQ(r.lines[4], keyword);
        EXPECT_EQ(r.lines[19], "IMAX,JMAX,KMAX,IUV = 6 5 2 " + std::to_string(iuv));
    }
}

// The lists are read in step, the input line first: the run ends at the end
// of either, and a third input name without an output name is not used.
TEST(VolcastRun, UnequalLists) {
    {
        TempDir dir;
        write_analysis(dir, "a.w", run_header());
        write_analysis(dir, "b.w", run_header());
        dir.write("infiles", "a.w\nb.w\nnot-there.w\n\nnor-this.w\n");
        dir.write("outfiles", "a.nc\nb.nc\n");
        const Outcome r = volcast(dir);
        // The analyses left over are named in a warning; the status is not changed.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "volcast: outfiles: ends before infiles: 2 analyses not converted: not-there.w, nor-this.w\n");
        EXPECT_EQ(count_lines_starting(r, "INPUT FILE NAME IS "), 2);
        EXPECT_EQ(r.out.find("not-there"), std::string::npos);
        EXPECT_TRUE(dir.exists("a.nc"));
        EXPECT_TRUE(dir.exists("b.nc"));
    }
    {
        TempDir dir;
        write_analysis(dir, "a.w", run_header());
        dir.write("infiles", "a.w\n");
        dir.write("outfiles", "a.nc\nb.nc\nc.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count_lines_starting(r, "INPUT FILE NAME IS "), 1);
        EXPECT_FALSE(dir.exists("b.nc"));
    }
}

TEST(VolcastRun, MissingListsAreCreatedEmpty) {
    {
        TempDir dir;
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.read("infiles"), "");
        EXPECT_EQ(dir.read("outfiles"), "");
        EXPECT_EQ(dir.listing(), "infiles\noutfiles\n");
    }
    {
        TempDir dir;
        write_analysis(dir, "a.w", run_header());
        dir.write("infiles", "a.w\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("outfiles"), "");
        EXPECT_FALSE(dir.exists("fort.81"));
    }
}

// ICALLTEST is 0 exactly when the 80-character field without its trailing
// blanks is 18 characters long: leading blanks count, trailing ones do not,
// and a longer line is cut to 80 characters first.
TEST(VolcastRun, IcalltestFromTheNameLength) {
    const std::string n17 = "050828I1_xy_rel.w";  // 17 characters
    const std::string n18 = "050828I1_xy_rel.ww";
    const std::string n19 = "050828I1_xy_rel.www";
    const std::string n80 = std::string(76, 'n') + ".www";
    struct Case {
        std::string line;  // as it stands in infiles
        std::string file;  // the name the analysis must be opened under
        int icalltest;
    };
    const Case cases[] = {
        {n17, n17, 1},
        {n18, n18, 0},
        {n19, n19, 1},
        {n17 + "   ", n17, 1},
        {n18 + "    ", n18, 0},
        {" " + n17, " " + n17, 0},
        {" " + n18, " " + n18, 1},
        {n18 + std::string(62, ' ') + "IGNORED", n18, 0},
        {n80 + "xyz", n80, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_analysis(dir, c.file, run_header());
        dir.write("infiles", c.line + "\n");
        dir.write("outfiles", "out.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0) << "'" << c.line << "': " << r.err;
        EXPECT_EQ(r.err, "") << "'" << c.line << "'";
        ASSERT_GE(r.lines.size(), 4u);
        EXPECT_EQ(r.lines[0], "INPUT FILE NAME IS " + fixed_field(c.line, 80));
        EXPECT_EQ(r.lines[1], "ICALLTEST = " + std::to_string(c.icalltest)) << "'" << c.line << "'";
        EXPECT_EQ(r.lines[3], "IUV = 0") << "'" << c.line << "'";
        EXPECT_TRUE(dir.exists("out.nc"));
    }
}

// An unknown keyword prints the stop line, reports on standard error and ends
// the run with status 1: no listing for it, no product, the pairs after it
// not converted, and fort.81 still holding the previous listing.
TEST(VolcastRun, UnknownKeywordStops) {
    for (const char* keyword : {"Wind", "RUVX", "ruv.", "WIN "}) {
        TempDir dir;
        write_analysis(dir, "a.w", run_header());
        write_analysis(dir, "b.w", run_header(keyword));
        write_analysis(dir, "c.w", run_header());
        dir.write("infiles", "a.w\nb.w\nc.w\n");
        dir.write("outfiles", "a.nc\nb.nc\nc.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 1) << keyword;
        ASSERT_GE(r.lines.size(), 4u);
        const std::vector<std::string> tail(r.lines.end() - 4, r.lines.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"INPUT FILE NAME IS b.w" + std::string(77, ' '), "ICALLTEST = 1",
                                                  "OUTPUT FILE NAME IS b.nc" + std::string(76, ' '),
                                                  std::string("KEYWORD IS ") + keyword + "....STOPPING"}));
        EXPECT_EQ(r.err.rfind("volcast: b.w: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(count_lines_starting(r, "INPUT FILE NAME IS "), 2);
        EXPECT_EQ(dir.read("fort.81"), echo_of(kListing));
        EXPECT_TRUE(dir.exists("a.nc"));
        EXPECT_FALSE(dir.exists("b.nc"));
        EXPECT_FALSE(dir.exists("c.nc"));
    }
}

TEST(VolcastRun, KountClampedInBothCopies) {
    const std::pair<int, const char*> cases[] = {{150, "       100"},  {-150, "       100"}, {101, "       100"},
                                                 {-101, "       100"}, {100, "       100"},  {-100, "      -100"},
                                                 {0, "         0"}};
    for (const auto& [kount, shown] : cases) {
        TempDir dir;
        write_analysis(dir, "a.w", run_header("WIND", kount));
        dir.write("infiles", "a.w\n");
        dir.write("outfiles", "a.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_GE(r.lines.size(), 12u);
        EXPECT_EQ(r.lines[11].substr(30, 10), shown) << kount;
        const std::string echo = dir.read("fort.81");
        EXPECT_NE(echo.find("\n         6         5         2" + std::string(shown) + "         1"), std::string::npos)
            << kount << "\n" << echo;
    }
}

// fort.81 is rewritten by every pass: after two analyses it holds exactly
// the fourteen lines of the second.
TEST(VolcastRun, EchoFileHoldsTheLastListing) {
    TempDir dir;
    write_analysis(dir, "a.w", run_header());
    Header second = run_header("WIND", 7);
    second.text[2] = fixed_field("RITA", 12);
    second.reals[4] = 1.5f;
    write_analysis(dir, "b.w", second);
    dir.write("infiles", "a.w\nb.w\n");
    dir.write("outfiles", "a.nc\nb.nc\n");
    dir.write("fort.81", "stale\n");
    const Outcome r = volcast(dir);
    EXPECT_EQ(r.status, 0) << r.err;

    std::vector<std::string> listing = kListing;
    listing[2] = "RITA        ";
    listing[7] = "         6         5         2         7         1         2         3";
    listing[10] = "     1.500     2.000     0.500     6.000     5.000     0.500";
    const auto second_pass = std::find(r.lines.begin(), r.lines.end(), "INPUT FILE NAME IS b.w" + std::string(77, ' '));
    ASSERT_NE(second_pass, r.lines.end());
    ASSERT_GE(r.lines.end() - second_pass, 18);
    EXPECT_EQ(std::vector<std::string>(second_pass + 4, second_pass + 18), listing);
    std::vector<std::string> echo = listing;
    std::string expected;
    echo[10] = "      1.50      2.00      0.50      6.00      5.00      0.50";
    for (const auto& line : echo) expected += line + "\n";
    EXPECT_EQ(dir.read("fort.81"), expected);
    EXPECT_EQ(dir.listing(), entries({"a.nc", "a.w", "b.nc", "b.w", "fort.81", "infiles", "outfiles"}));
}

// An analysis that cannot be read stops the run: one line on standard error
// naming the file, status 1, the products of the pair before it written, the
// pairs after it not converted, existing files untouched and no temporaries.
TEST(VolcastRun, BadInputStopsTheRun) {
    struct Case {
        const char* what;
        std::string bad_name;   // the second line of infiles
        std::string bad_bytes;  // written under bad_name (unless empty)
        std::string named;      // the file the error line names
        bool listed;            // whether the bad analysis reached its listing
    };
    std::string storm;
    {
        TempDir scratch;
        write_analysis(scratch, "s.w", run_header());
        storm = scratch.read("s.w");
    }
    std::string zero_sizes;
    {
        TempDir scratch;
        Header h = run_header();
        h.ints[0] = 0;
        write_analysis(scratch, "z.w", h);
        zero_sizes = scratch.read("z.w") + storm.substr(264);  // planes to spare
    }
    std::string too_big;
    {
        Header h = run_header();
        h.ints[2] = 1000;
        append_record(too_big, encode_header(h));
        too_big += storm.substr(264);
    }
    const Case cases[] = {
        {"missing analysis", "b.w", "", "b.w", false},
        {"truncated header", "b.w", storm.substr(0, 100), "b.w", false},
        {"truncated plane", "b.w", storm.substr(0, storm.size() - 30), "b.w", true},
        {"sizes of 0", "b.w", zero_sizes, "b.w", true},
        {"file too short for the sizes", "b.w", too_big, "b.w", true},
        {"empty input name", "", "", "infiles", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_analysis(dir, "a.w", run_header());
        write_analysis(dir, "c.w", run_header());
        std::set<std::string> names = {"a.w", "c.w", "a.nc", "b.nc", "c.nc", "fort.81", "infiles", "outfiles"};
        if (!c.bad_bytes.empty()) {
            dir.write(c.bad_name, c.bad_bytes);
            names.insert(c.bad_name);
        }
        dir.write("b.nc", "old b\n");
        dir.write("c.nc", "old c\n");
        dir.write("infiles", "a.w\n" + c.bad_name + "\nc.w\n");
        dir.write("outfiles", "a.nc\nb.nc\nc.nc\n");
        const Outcome r = volcast(dir);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err.rfind("volcast: " + c.named + ": ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": " << r.err;
        EXPECT_EQ(count_lines_starting(r, "INPUT FILE NAME IS "), 2) << c.what;
        EXPECT_EQ(r.out.find("c.w"), std::string::npos) << c.what;
        EXPECT_NE(dir.read("a.nc").substr(0, 3), "old") << c.what;
        EXPECT_EQ(dir.read("b.nc"), "old b\n") << c.what;
        EXPECT_EQ(dir.read("c.nc"), "old c\n") << c.what;
        if (!c.listed) {
            EXPECT_EQ(dir.read("fort.81"), echo_of(kListing)) << c.what;
        }
        EXPECT_EQ(dir.listing(), entries(names)) << c.what;
    }
}

// A summary the check cannot read stops the run before the product.
TEST(VolcastRun, BadSummaryStopsBeforeTheProduct) {
    TempDir dir;
    write_analysis(dir, "a.w", run_header());
    dir.write("summary", "only\nthree\nlines\n");
    dir.write("infiles", "a.w\n");
    dir.write("outfiles", "a.nc\n");
    const Outcome r = volcast(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("volcast: summary: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(count_lines_starting(r, "INCLUDEINCOMPOSITE = "), 0);
    EXPECT_EQ(dir.listing(), entries({"a.w", "fort.81", "infiles", "outfiles", "summary"}));
}

// Lists, settings and summary written on Windows (CRLF) give the same run as
// written on Unix: no name ends in a carriage return (a 17-character name
// then gets no display products), the first-pass line is recognised and no
// text attribute holds a CR.
TEST(VolcastRun, WindowsLineEndsReadAsUnixOnes) {
    const auto crlf = [](const std::string& text) {
        std::string out;
        for (const auto& line : lines_of(text)) out += line + "\r\n";
        return out;
    };
    const std::string settings = read_file(std::filesystem::path(RADARCAST_SOURCE_DIR) / "examples/parameters.txt");
    const std::string summary = "FLIGHT:      050828I1\n\n\n\n\nSTART TIME:    123000\n\n\n\nEND TIME:    130000\n"
                                "\n\n\n\n\nACCEPTABLE:              01\n";
    std::vector<Outcome> runs;
    std::vector<std::string> products;
    for (bool windows : {false, true}) {
        TempDir dir;
        Header h = run_header();
        h.reals[0] = 45000.0f;
        h.reals[1] = 46800.0f;
        write_analysis(dir, "050828I1_xy_rel.w", h);  // 17 characters
        const auto text = [&](const std::string& t) { return windows ? crlf(t) : t; };
        dir.write("infiles", text("050828I1_xy_rel.w\n"));
        dir.write("outfiles", text("050828xyz1230.nc\n"));
        dir.write("parameters.txt", text(settings));
        dir.write("summary", text(summary));
        runs.push_back(volcast(dir));
        EXPECT_EQ(dir.listing(), listing_of({"050828I1_xy_rel.w", "050828xyz1230.nc", "fort.81", "infiles", "outfiles",
                                             "parameters.txt", "summary"}));
        products.push_back(ncdump("", dir / "050828xyz1230.nc"));
    }
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    EXPECT_EQ(runs[1].out, runs[0].out);
    EXPECT_EQ(products[1], products[0]);
    EXPECT_NE(runs[1].out.find("FIRSTYESNO,IGAP = YES "), std::string::npos);
    EXPECT_NE(runs[1].out.find("INCLUDEINCOMPOSITE = 1"), std::string::npos);
    EXPECT_EQ(products[1].find('\r'), std::string::npos);
}

}  // namespace
}  // namespace radar

/*
 * Feeds small literal tables and temporary directories to the readers behind a season page and
 * compares the rows, faults and pictures that come back. The table parsers return good rows and
 * the faults of bad lines side by side, so a test checks both halves of one result, while
 * read_table_file throws InputError instead. The order goes from CSV and time parsing, through the
 * summary and vortex tables, to picture lookup and finally assemble, which joins outcomes, vortex
 * rows and picture directories into one Season. Each test builds its own input, so they do not
 * depend on each other's order.
 */
#include "season/season_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/expect_throw.h"
#include "support/workdir.h"

namespace radar::season {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<std::string> fault_lines(const std::vector<InputError>& faults) {
    std::vector<std::string> out;
    for (const InputError& e : faults) out.push_back(e.file() + ": " + e.what());
    return out;
}

TEST(Csv, QuotedFieldsHoldCommasQuotesAndLineEnds) {
    // CRLF and LF are mixed, and the last record has no line end, so the end of the input has to
    // close it.
    const auto r = parse_csv(
        "product,storm\r\n"
        "a.nc,\"KATRINA, the big one\"\n"
        "\"b \"\"q\"\".nc\",\"two\nlines\"\n"
        "\n"
        "c.nc,,\n"
        "\"\",last",
        "v.csv");
    // The message after << is evaluated only when the assertion fails, so front() is not reached
    // on an empty list.
    ASSERT_TRUE(r.faults.empty()) << fault_lines(r.faults).front();
    // An ASSERT, since the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(r.rows.size(), 5u);
    EXPECT_EQ(r.rows[0].fields, (std::vector<std::string>{"product", "storm"}));
    EXPECT_EQ(r.rows[1].fields, (std::vector<std::string>{"a.nc", "KATRINA, the big one"}));
    EXPECT_EQ(r.rows[2].fields, (std::vector<std::string>{"b \"q\".nc", "two\nlines"}));
    // Two commas make three fields: an empty field at the end of a record still counts.
    EXPECT_EQ(r.rows[3].fields, (std::vector<std::string>{"c.nc", "", ""}));
    EXPECT_EQ(r.rows[3].line, 6);  // the quoted line end counted, the empty line skipped
    // A quoted empty field makes a record, unlike the line with nothing on it, which gives no row.
    EXPECT_EQ(r.rows[4].fields, (std::vector<std::string>{"", "last"}));
}

TEST(Csv, BrokenRecordsAreFaultsOfTheirOwnLines) {
    std::string many;
    // The loop runs 257 times, so the record has 257 commas and, with the empty field after the
    // last one, 258 fields, over the limit of 256.
    for (int i = 0; i <= 256; ++i) many += "x,";
    const auto r = parse_csv("ok,1\nbad\"quote,2\n\"closed\"extra,3\n" + many + "\nok,4\n\"never closed,5\nok,6\n",
                             "v.csv");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].fields[1], "1");
    EXPECT_EQ(r.rows[1].fields[1], "4");
    EXPECT_EQ(fault_lines(r.faults), (std::vector<std::string>{
                                         "v.csv: line 2: a quote inside a field that is not quoted",
                                         "v.csv: line 3: text after a closing quote",
                                         "v.csv: line 4: more than 256 fields",
                                         "v.csv: line 6: a quote that is never closed",
                                     }));
}

TEST(Utc, Iso8601TimesInUtcOnly) {
    const struct {
        const char* text;
        // Optional, so that the valid time 0 of 1970-01-01 stays distinct from a refused text.
        std::optional<std::int64_t> t;
    } cases[] = {
        {"2005-08-28T12:30:00Z", 1125232200},
        {"2005-08-28T12:30:00", 1125232200},
        {"2005-08-28 12:30", 1125232200},
        {"2005-08-28T12:30:15.250Z", 1125232215},
        {"2005-08-28T12:30:00+00:00", 1125232200},
        {"1970-01-01T00:00:00Z", 0},
        {"2004-02-29T00:00:00Z", 1078012800},
        {"2005-02-29T00:00:00Z", std::nullopt},
        {"2005-13-01T00:00:00Z", std::nullopt},
        {"2005-08-28T24:00:00Z", std::nullopt},
        {"2005-08-28T12:30:00-05:00", std::nullopt},
        {"2005-08-28T12:30:00.Z", std::nullopt},
        {"2005-08-28", std::nullopt},
        {"28/08/2005 12:30", std::nullopt},
        {"2005-08-28T12:3a:00Z", std::nullopt},
        {"", std::nullopt},
    };
    // Seconds are whole: 12:30:15.250 gives 1125232215, the fraction cut off. An offset of +00:00
    // is accepted, but -05:00 is refused rather than converted, and 29 February passes in 2004 but
    // not in 2005.
    for (const auto& c : cases) EXPECT_EQ(parse_utc(c.text), c.t) << c.text;
}

TEST(Summary, OutcomesByNameTheLastLineOfAnArchiveWinning) {
    const auto r = parse_summary(
        "a\tfailed\t0\t1.00\tlogs/a.log\n"
        "b\tok\t3\t2.50\tlogs/b.log\r\n"
        "not a summary line\n"
        "c\tbroken\t1\t1\tx\n"
        "\n"
        "a\tok\t3\t1.20\tlogs/a.log\n"
        "\tok\t1\t1\tx\n",
        "summary.tsv");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].name, "a");
    EXPECT_EQ(r.rows[0].status, Status::ok);
    EXPECT_EQ(r.rows[1].name, "b");
    // The log is the last field of a CRLF line, so a carriage return left in place would show up
    // here.
    EXPECT_EQ(r.rows[1].log, "logs/b.log");
    // One text serves for a wrong shape, an unknown status and an empty name alike; only the line
    // number differs.
    const std::string what = ": not a summary line (NAME, STATUS, PRODUCTS, SECONDS, LOG)";
    EXPECT_EQ(fault_lines(r.faults), (std::vector<std::string>{"summary.tsv: line 3" + what,
                                                               "summary.tsv: line 4" + what,
                                                               "summary.tsv: line 7" + what}));
}

TEST(VortexTable, ColumnsByTheirNamesOrByPositionEmptyFieldsMissing) {
    // The columns stand in an unusual order with units in their names, and rmw_slope shares its
    // beginning with the radius column, so values land correctly only if the header is consulted.
    const auto named = parse_vortex_table(
        "time,vmax_2km_ms,product,rmw_2km_km,flight,storm,rmw_slope,centre_lat,centre_lon\n"
        "2005-08-28T12:30:00Z,52.5,a.nc,28,050828H1,KATRINA ,0.5,25.5,-89.5\n"
        ",,b.nc,,,,,,\n",
        "v.csv");
    ASSERT_TRUE(named.faults.empty());
    ASSERT_EQ(named.rows.size(), 2u);
    const VortexRow& a = named.rows[0];
    EXPECT_EQ(a.product, "a.nc");
    // The blank after the name in the table is trimmed.
    EXPECT_EQ(a.storm, "KATRINA");
    EXPECT_EQ(a.flight, "050828H1");
    EXPECT_EQ(a.time, 1125232200);
    EXPECT_EQ(a.vmax, 52.5);
    EXPECT_EQ(a.rmw, 28.0);  // the first rmw column, not the slope
    // Guards the dereferences below, which are undefined on an empty optional.
    ASSERT_TRUE(a.centre);
    EXPECT_EQ(a.centre->lat, 25.5);
    EXPECT_EQ(a.centre->lon, -89.5);
    const VortexRow& b = named.rows[1];
    // An empty field is a missing value and not a fault; a product name alone is enough to keep
    // the row.
    EXPECT_FALSE(b.time || b.vmax || b.rmw || b.centre);

    // None of these header names is recognised, so the columns are taken in the order product,
    // storm, flight, time, vmax, rmw. The header line is still consumed and gives no row.
    const auto positional = parse_vortex_table("P,S,F,T,V,R\nc.nc,RITA,050922H1,2005-09-22T18:00Z,70,18.5\n", "v.csv");
    ASSERT_EQ(positional.rows.size(), 1u);
    EXPECT_EQ(positional.rows[0].storm, "RITA");
    EXPECT_EQ(positional.rows[0].rmw, 18.5);
    // The six positions include no centre, so without recognised names it stays unset.
    EXPECT_FALSE(positional.rows[0].centre);
}

TEST(VortexTable, ALineWithABadValueIsLeftOutAndNamed) {
    // A number has to fill its whole field, so "20km" fails, while the blanks around " 50 " are
    // allowed. "nan" is refused too, although the standard conversion functions would read it as a
    // floating-point value.
    const auto r = parse_vortex_table(
        "product,storm,flight,time,vmax,rmw\n"
        "a.nc,K,F,2005-08-28T12:30:00Z,fifty,20\n"
        "b.nc,K,F,yesterday,50,20\n"
        "c.nc,K,F,2005-08-28T12:30:00Z,50,20km\n"
        "d.nc,K,F,2005-08-28T12:30:00Z,nan,20\n"
        ",K,F,2005-08-28T12:30:00Z,50,20\n"
        "e.nc,K,F,2005-08-28T12:30:00Z, 50 ,20\n",
        "v.csv");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].product, "e.nc");
    EXPECT_EQ(fault_lines(r.faults), (std::vector<std::string>{
                                         "v.csv: line 2: a value that is not a number",
                                         "v.csv: line 3: the time is not ISO 8601 UTC",
                                         "v.csv: line 4: a value that is not a number",
                                         "v.csv: line 5: a value that is not a number",
                                         "v.csv: line 6: no product named",
                                     }));
}

TEST(TableFile, OnlyARegularFileOfBoundedSizeIsRead) {
    TempDir dir;
    dir.write("v.csv", "product\n");
    EXPECT_EQ(read_table_file(dir / "v.csv"), "product\n");
    // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so a
    // reader that did not refuse it promptly would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FILE_ERROR(read_table_file(dir / "fifo"), InputError, (dir / "fifo").string(), "not a regular file");
    EXPECT_FILE_ERROR(read_table_file(dir.path()), InputError, dir.path().string(), "not a regular file");
    // One byte over the limit passed below: 1048577 against 1048576. The message states that limit
    // in MiB.
    dir.write("big.csv", std::string((1 << 20) + 1, 'x'));
    EXPECT_FILE_ERROR(read_table_file(dir / "big.csv", 1 << 20), InputError, (dir / "big.csv").string(),
                      "larger than 1 MiB: not a table of this kind");
    // Only the type is checked here, not the wording of the message.
    EXPECT_THROW(read_table_file(dir / "absent.csv"), InputError);
}

TEST(Pictures, CaptionsSayWhatEachShows) {
    // The flight and time in front of the kind are dropped, and so is "vortex_". Names beginning
    // with ZEPRA gain "display". Only the last dot starts the extension, or "2.0km" would be cut.
    // "sectional_view" keeps its whole stem because "section" is just the start of a longer word
    // there.
    const struct {
        const char* file;
        const char* caption;
    } cases[] = {
        {"050828H1_1230_xy_maxdbz.png", "maxdbz"},
        {"050828H1_1230_xy_wind_2.0km.png", "wind 2.0km"},
        {"ZEPRAWindComponents_050828H1_1230z_wind_2.0km.svg", "display wind 2.0km"},
        {"ZEPRAMaxdb_050828H1_1230z_maxdbz.png", "display maxdbz"},
        {"050828H1_1230_pr_section.png", "section"},
        {"050828H1_1230_xy_vortex_azimean.png", "azimean"},
        {"sectional_view.png", "sectional_view"},
        {"plain.png", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture_caption(c.file), c.caption) << c.file;
}

TEST(Pictures, OnlyFinishedPicturesOfThisDirectoryInNameOrder) {
    TempDir page;
    // The blank and the '#' have to come back as they are: the paths below are plain relative
    // paths, not escaped for a URL.
    const fs::path dir = page / "pictures" / "a #1";
    // A directory whose name ends like a picture's must not be listed.
    fs::create_directories(dir / "sub.png");
    testing::write_file(dir / "z_maxdbz.png", "png");
    testing::write_file(dir / "a_section.svg", "svg");
    testing::write_file(dir / "atlas.pdf", "pdf");
    testing::write_file(dir / ".a_maxdbz.png.tmp.XYZ123", "half");
    testing::write_file(dir / "notes.txt", "text");
    testing::write_file(page / "elsewhere.png", "png");
    // The link's target is a regular picture, but it lies outside this directory, so the link is
    // left out.
    fs::create_symlink(page / "elsewhere.png", dir / "link_maxdbz.png");
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    const auto pictures = pictures_in(dir, page.path());
    // Three of the eight entries remain; the directory, the temporary, the text file, the link and
    // the FIFO are dropped.
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].path, "pictures/a #1/a_section.svg");
    EXPECT_EQ(pictures[0].caption, "section");
    EXPECT_EQ(pictures[1].path, "pictures/a #1/atlas.pdf");
    EXPECT_EQ(pictures[2].path, "pictures/a #1/z_maxdbz.png");
    // A missing directory means no pictures and is not an error, as for an archive that drew none.
    EXPECT_TRUE(pictures_in(page / "pictures" / "absent", page.path()).empty());
}

// One archive's two volume products and two legs: pictures of one kind
// say which product they are of; a kind drawn once keeps its plain caption.
TEST(Pictures, CaptionsOfOneKindSayWhichProduct) {
    TempDir page;
    const fs::path dir = page / "pictures" / "job";
    fs::create_directories(dir);
    for (const char* n : {"050828H1_xy_maxdbz.png", "050828H1_xy_rel_maxdbz.png", "050828I1_in_section.png",
                          "050828I1_out_section.png", "050828H1_xy_wind_2.0km.png", "ZEPRAMaxdb_050828H1_1230z_maxdbz.png",
                          "050828H1_xy_vortex_azimean.png", "050828H1_xy_rel_vortex_azimean.png"}) {
        testing::write_file(dir / n, "png");
    }
    std::vector<std::string> captions;
    for (const Picture& p : pictures_in(dir, page.path())) captions.push_back(p.caption);
    // The captions follow file name order, so "xy_rel_vortex" comes before "xy_vortex". The word
    // in brackets is the last one before the kind. "display maxdbz" counts as a kind of its own
    // and needs no bracket, although two plain maxdbz pictures exist.
    EXPECT_EQ(captions, (std::vector<std::string>{"maxdbz (xy)", "maxdbz (rel)", "azimean (rel)", "azimean (xy)",
                                                  "wind 2.0km", "section (in)", "section (out)", "display maxdbz"}));
}

// An archive's two volume products are two rows of one analysis: one point
// of the chart, the row its line shows; its analysis of another time, and
// another archive's of the same time, stay.
TEST(Assemble, AnAnalysisIsOneRowWhateverItsProducts) {
    TempDir page;
    std::vector<Outcome> outcomes(2);
    // The fields are name, status, log, reason and product files. The table's rows carry an extra
    // ".gz", which must not prevent the match.
    outcomes[0] = {"k1", Status::ok, "", "", {"k1_xy.nc", "k1_xy_rel.nc", "k1b_xy.nc"}};
    outcomes[1] = {"k2", Status::ok, "", "", {"k2_xy.nc"}};
    const std::vector<VortexRow> vortex = {
        {"k1_xy.nc.gz", "KATRINA", "050828H1", 1000, 40.0, 20.0, std::nullopt},
        {"k1_xy_rel.nc.gz", "KATRINA", "050828H1", 1000, 30.0, 25.0, std::nullopt},
        {"k1b_xy.nc.gz", "KATRINA", "050828H1", 2000, 45.0, 19.0, std::nullopt},
        {"k2_xy.nc.gz", "KATRINA", "050828H1", 1000, 41.0, 21.0, std::nullopt},
        {"other.nc", "RITA", "050922H1", 1000, 60.0, 15.0, std::nullopt},
    };
    const Season s = assemble(outcomes, vortex, page / "pictures", page.path());
    std::vector<std::string> kept;
    for (const VortexRow& r : s.vortex) kept.push_back(r.product);
    // Rows come out by time, and those of equal time keep their table order. k1_xy_rel shares
    // archive, flight and time 1000 with k1_xy and is dropped; other.nc belongs to no archive and
    // still stays.
    EXPECT_EQ(kept, (std::vector<std::string>{"k1_xy.nc.gz", "k2_xy.nc.gz", "other.nc", "k1b_xy.nc.gz"}));
    // 40 comes from the first row at time 1000, not 30 from its sibling product or 45 from the
    // later analysis.
    EXPECT_EQ(s.archives[0].vmax, 40.0);
}

TEST(Assemble, AnArchiveTakesTheFactsOfItsEarliestAnalysisInTheTable) {
    TempDir page;
    fs::create_directories(page / "pictures" / "by-pictures");
    testing::write_file(page / "pictures" / "by-pictures" / "050828H1_1230_xy_maxdbz.png", "png");
    fs::create_directories(page / "logs");
    testing::write_file(page / "logs" / "by-products.log", "log");
    TempDir elsewhere;
    testing::write_file(elsewhere / "by-pictures.log", "log");

    std::vector<Outcome> outcomes(4);
    // With no products listed, this archive can find its rows only through the names of its
    // pictures.
    outcomes[0] = {"by-pictures", Status::ok, elsewhere / "by-pictures.log", "", {}};
    outcomes[1] = {"by-products", Status::failed, page / "logs" / "by-products.log", "volcast failed", {"b_xy.nc"}};
    // Joined to the pictures directory, this name would lead out of the page, so no pictures may
    // be taken from there.
    outcomes[2] = {"../..", Status::missing, "", "", {}};
    // The explicit length keeps the embedded zero: 11 characters, the zero and 'x' make 13. Read
    // as a C string, it would end at "by-pictures".
    outcomes[3] = {std::string("by-pictures\0x", 13), Status::ok, "", "", {}};  // not the directory of by-pictures
    // Directory, ".gz" and "_cf" are ignored when matching, so the first two rows both fit the
    // picture's 050828H1_1230_xy. The last row has time 0 and would win as the earliest if a match
    // could end in the middle of a word.
    const std::vector<VortexRow> vortex = {
        {"/data/050828H1_1230_xy.nc.gz", "KATRINA", "050828H1", 2000, 55.0, 25.0, std::nullopt},
        {"050828H1_1230_xy_cf.nc", "KATRINA", "050828H1", 1000, 50.0, 30.0, Position{25.0, -89.0}},
        {"b_xy_cf.nc", "RITA", "050922H1", 3000, std::nullopt, 18.0, std::nullopt},
        {"050828H1_1230_x.nc", "WRONG", "", 0, 1.0, 1.0, std::nullopt},  // a prefix of the pictures' name only
    };
    const Season s = assemble(outcomes, vortex, page / "pictures", page.path());
    ASSERT_EQ(s.archives.size(), 4u);
    const Archive& a = s.archives[0];
    EXPECT_EQ(a.storm, "KATRINA");
    EXPECT_EQ(a.time, 1000);  // the earlier of its two rows, the CF copy's
    EXPECT_EQ(a.vmax, 50.0);
    ASSERT_TRUE(a.centre);
    EXPECT_EQ(a.centre->lat, 25.0);
    ASSERT_EQ(a.pictures.size(), 1u);
    EXPECT_EQ(a.pictures[0].path, "pictures/by-pictures/050828H1_1230_xy_maxdbz.png");
    EXPECT_EQ(a.log, "");  // not below the page: no link
    const Archive& b = s.archives[1];
    // Found through the listed product b_xy.nc, which matches the row of b_xy_cf.nc.
    EXPECT_EQ(b.storm, "RITA");
    EXPECT_EQ(b.reason, "volcast failed");
    EXPECT_EQ(b.log, "logs/by-products.log");
    // The row has no wind value, and it stays missing instead of turning into 0.
    EXPECT_FALSE(b.vmax);
    EXPECT_EQ(s.archives[2].status, Status::missing);
    EXPECT_TRUE(s.archives[2].pictures.empty());
    EXPECT_TRUE(s.archives[3].pictures.empty());
    // The row that matched no archive is counted too.
    EXPECT_EQ(s.vortex.size(), 4u);  // the whole table, for the charts
}

}  // namespace
}  // namespace radar::season

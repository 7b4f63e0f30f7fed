// legcast's run loop: the argument and the leg read from the input name,
// the lists walked in step, the flight-track file of each leg, the lines on
// standard output, and the analyses that are refused or stop the run.
#include "profile/legcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/listing.h"
#include "support/nc_read_back.h"
#include "support/profile_fixture.h"
#include "text/fortran_format.h"

namespace radar::testing {
namespace {

TEST(Legcast, ArgumentSetsTheStartUpInout) {
    // Only an argument whose first three letters are OUT or out gives 2. Mixed case (Out), a
    // shorter word (ou) and a match further in (xout) all fall back to 1, as does no argument at
    // all, while whatever follows the third letter is ignored, so out-2 gives 2.
    const std::pair<const char*, int> cases[] = {
        {"", 1},    {"in", 1},  {"IN", 1},       {"Out", 1},     {"ou", 1},    {"xout", 1},
        {"OUT", 2}, {"out", 2}, {"outbound", 2}, {"OUTWARD", 2}, {"out-2", 2},
    };
    for (const auto& [arg, inout] : cases) EXPECT_EQ(inout_from_argument(arg), inout) << "'" << arg << "'";

    TempDir dir;
    // With both lists empty no leg is converted, so the start-up line must be the whole of
    // standard output and can be compared exactly.
    for (const auto& [arg, inout] : {std::pair{"outbound", 2}, std::pair{"Out", 1}}) {
        const LegcastRun run = run_legcast_in(dir, {}, {}, arg);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "INOUT = " + std::to_string(inout) + "\n") << arg;
    }
}

TEST(Legcast, LegFromCharacters20To26OfTheInputName) {
    struct Case {
        std::string name;
        int inout;
        std::string line;
    };
    // Only an exact lower-case inbound in columns 20 to 26 gives 1; everything else, blanks
    // included, counts as outbound. In the last name leg1 ends in column 18, so inbound fills 19
    // to 25 and the field read is nbound. with the full stop, which gives 2.
    const Case cases[] = {
        {leg_name("inbound"), 1, "inbound  1"}, {leg_name("INBOUND"), 2, "INBOUND  2"},
        {leg_name("outboun"), 2, "outboun  2"}, {leg_name("inboun", ""), 2, "inboun   2"},           // 25 characters
        {"short.ruv", 2, "         2"},         {"050828I1_1230_leg1inbound.ruv", 2, "nbound.  2"},  // one column early
    };
    for (const auto& c : cases) {
        // Padding to 80 characters makes columns 20 to 26 exist for the shortest name. For
        // short.ruv they are seven blanks, which the leg line prints as they are before its own
        // two blanks and the 2.
        const std::string field = fixed_field(c.name, 80);
        EXPECT_EQ(inout_from_name(field), c.inout) << c.name;
        EXPECT_EQ(leg_line(field, c.inout), c.line) << c.name;
    }
    EXPECT_STREQ(flight_track_file(1), "aziradin");
    EXPECT_STREQ(flight_track_file(2), "aziradout");
}

// The whole of standard output for one pass, line by line.
TEST(Legcast, OnePassPrintsItsLinesInOrder) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    const std::string input = leg_name("inbound");
    const LegcastRun run = convert(dir, a, input, "leg.nc");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // Both file names are printed as full 80-character fields, so their trailing blanks are part
    // of the comparison.
    std::vector<std::string> expected = {
        "INOUT = 1",
        "inbound  1",
        "INPUT FILE NAME IS " + fixed_field(input, 80),
        "OUTPUT FILE NAME IS " + fixed_field("leg.nc", 80),
        "IUV = 1",
    };
    // The flag chooses between the two forms of the listing: false for standard output here, true
    // for the echo file below.
    for (const auto& line : header_listing(a.header, false)) expected.push_back(line);
    const auto lines = lines_of(run.out);
    // Seven lines, from IMAX,JMAX,KMAX to NF90_FORMAT_CLASSIS, stand between the header listing
    // and the CREATE line, hence the index + 7. A line added among them moves the CREATE line and
    // must change this number too. The assertion comes first because indexing a shorter vector
    // would be undefined.
    ASSERT_GT(lines.size(), expected.size() + 7) << run.out;
    // The file id is the library's; it must be the same in both lines.
    const std::string create_label = "CREATE,ISTAT,NCID = 0 ";
    const std::string& create = lines[expected.size() + 7];
    // Asserted, not just expected: the substr below takes what follows the label as the id, which
    // means something only if the line starts with that label.
    ASSERT_EQ(create.rfind(create_label, 0), 0u) << create;
    const std::string ncid = create.substr(create_label.size());
    // Labels and numbers are matched character for character, NF90_FORMAT_CLASSIC and
    // NF90_FORMAT_CLASSIS both. The dimension ids 0 to 3 and the variable ids 14 to 18 are
    // literals, so a change in the numbers printed for them fails here; only the file id is taken
    // from the run.
    const std::vector<std::string> product = {
        "IMAX,JMAX,KMAX = 3 2 2",
        "NF90_FLOAT = 5",
        "NF90_NOCLOBBER = 4",
        "NF90_NETCDF4 = 4096",
        "NF90_CLASSIC_MODEL = 256",
        "NF90_FORMAT_CLASSIC = 1",
        "NF90_FORMAT_CLASSIS = 1",
        create_label + ncid,
        "IDIM1,ISTAT = 0",
        "IDIM2,ISTAT = 0",
        "IDIM3,ISTAT = 0",
        "IDIM4,ISTAT = 0",
        "NCID,IDIMIDS = " + ncid + " 0 1 2 3",
        "seconds since 2005-08-28 00:00:00 00:00",
        "IXDIMID,IZDIMID,ITDIMID = 3 1 0",
        "ISTAT,IDIMIDS,IUVARID = 0 0 1 2 3 14",
        "ISTAT,IDIMIDS,IVVARID = 0 0 1 2 3 15",
        "ISTAT,IDIMIDS,IWVARID = 0 0 1 2 3 16",
        "ISTAT,IDIMIDS,IWSVARID = 0 0 1 2 3 17",
        "ISTAT,IDIMIDS,IDBZVARID = 0 0 1 2 3 18",
    };
    expected.insert(expected.end(), product.begin(), product.end());
    EXPECT_EQ(lines, expected);

    // The echo file holds the listing, two decimals in line 11.
    std::string echo;
    for (const auto& line : header_listing(a.header, true)) echo += line + "\n";
    EXPECT_EQ(dir.read("fort.81"), echo);
}

// Three inputs and two outputs: two products; the third name gets only its
// leg line, before the output list is found at its end.
TEST(Legcast, ListsOfUnequalLength) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    a.write(dir / leg_name("inbound"));
    a.write(dir / leg_name("outward"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    dir.write("aziradout", track_text(distinct_track(0.5f)));
    const LegcastRun run =
        run_legcast_in(dir, {leg_name("inbound"), leg_name("outward"), leg_name("inbound")}, {"first.nc", "second.nc"});
    // Running out of output names is a normal end of the run, not an error, even though an input
    // name has already been taken.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(dir.exists("first.nc"));
    EXPECT_TRUE(dir.exists("second.nc"));
    const auto lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "inbound  1");
    // The line before the last still belongs to the second product, so the third input printed
    // nothing but its leg line.
    EXPECT_EQ(lines[lines.size() - 2], "ISTAT,IDIMIDS,IDBZVARID = 0 0 1 2 3 18");

    // And the other way round: the output list alone is never read ahead.
    const LegcastRun fewer_inputs = run_legcast_in(dir, {leg_name("inbound")}, {"a.nc", "b.nc"});
    // The input list is read first in each pass, so its end finishes the run before b.nc is used.
    EXPECT_EQ(fewer_inputs.status, 0) << fewer_inputs.err;
    EXPECT_TRUE(dir.exists("a.nc"));
    EXPECT_FALSE(dir.exists("b.nc"));
}

TEST(Legcast, MissingListsAreCreatedEmpty) {
    TempDir dir;
    std::ostringstream out, err;
    // Calls run_legcast directly on a fresh directory, so neither list is there when the run
    // starts.
    EXPECT_EQ(run_legcast(dir.path(), "", out, err), 0);
    EXPECT_EQ(out.str(), "INOUT = 1\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(dir.read("infiles_profile"), "");
    EXPECT_EQ(dir.read("outfiles_profile"), "");
}

// Each leg reads its own flight-track file, afresh for every analysis, and
// cuts its own row.  The buffers serve analyses of different sizes.
TEST(Legcast, EachLegReadsItsOwnFlightTrackAndRow) {
    TempDir dir;
    // The larger analysis goes first and the smaller ones follow, so values or extents left over
    // from 6 x 3 x 4 would show in the 3 x 2 x 2 products.
    ProfileAnalysis big(6, 3, 4), small(3, 2, 2);
    big.write(dir / leg_name("inbound"));
    small.write(dir / leg_name("outboun"));
    small.write(dir / leg_name("inbound", "_2.ruv"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    dir.write("aziradout", track_text(distinct_track(0.5f)));
    const LegcastRun run = run_legcast_in(
        dir, {leg_name("inbound"), leg_name("outboun"), leg_name("inbound", "_2.ruv")}, {"in.nc", "out.nc", "in2.nc"});
    ASSERT_EQ(run.status, 0) << run.err;

    // row is the second index cut from the analysis, 1 for inbound and 2 for outbound. base is the
    // offset the leg's flight-track file was written with, so a product made from the wrong file
    // differs at every altitude.
    struct Expect {
        const char* file;
        const ProfileAnalysis& a;
        int row;
        float base;
    };
    for (const Expect& e :
         {Expect{"in.nc", big, 1, 0.0f}, Expect{"out.nc", small, 2, 0.5f}, Expect{"in2.nc", small, 1, 0.0f}}) {
        SCOPED_TRACE(e.file);
        NcReader nc(dir / e.file);
        const int imax = e.a.imax(), kmax = e.a.kmax();
        const auto altitude = nc.floats("altitude");
        const auto radial = nc.floats("Radial_wind");
        ASSERT_EQ(altitude.size(), static_cast<std::size_t>(imax));
        ASSERT_EQ(radial.size(), static_cast<std::size_t>(imax * kmax));
        for (int i = 1; i <= imax; ++i) {
            // Groups count from 0 and points from 1 in the track function, so (1, i) is point i of
            // the second group, the altitudes. Only the first IMAX of the 400 points reach the
            // product.
            EXPECT_EQ(altitude[static_cast<std::size_t>(i - 1)], distinct_track(e.base)(1, i));
            for (int k = 1; k <= kmax; ++k) {
                // The height index varies fastest in the product. With kmax = 4, the value for i =
                // 2, k = 3 is at (2 - 1) * 4 + (3 - 1) = 6.
                EXPECT_EQ(radial[static_cast<std::size_t>((i - 1) * kmax + (k - 1))], e.a.u(i, e.row, k));
            }
        }
    }
    // Rewriting aziradin between runs is seen by the next analysis.
    dir.write("aziradin", track_text(distinct_track(3.0f)));
    // The offset is now 3.0 where the file held 0.0 before, so arrays kept from an earlier run
    // would give a different first altitude.
    ASSERT_EQ(run_legcast_in(dir, {leg_name("inbound", "_2.ruv")}, {"again.nc"}).status, 0);
    EXPECT_EQ(NcReader(dir / "again.nc").floats("altitude")[0], distinct_track(3.0f)(1, 1));
}

// Values from -100 to 100 at the limits stay as they are, but both -250 and 250 become +100: the
// sign of a value below the range is not kept.
TEST(Legcast, KountIsClampedInTheListingAndTheProduct) {
    for (const auto& [kount, stored] :
         {std::pair{-250, 100}, std::pair{-100, -100}, std::pair{250, 100}, std::pair{100, 100}}) {
        SCOPED_TRACE(kount);
        TempDir dir;
        ProfileAnalysis a(3, 2, 2);
        a.header.ints[3] = kount;
        const LegcastRun run = convert(dir, a, leg_name("inbound"), "leg.nc");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(NcReader(dir / "leg.nc").attribute(NC_GLOBAL, "KOUNT"), int_att("KOUNT", stored));
        // Seven integers, each in a field ten wide, with KOUNT fourth. The searches below put a
        // newline before this text and it ends with one, so it must match a whole line and not the
        // tail of a longer one.
        const std::string line8 = format_i(3, 10) + format_i(2, 10) + format_i(2, 10) + format_i(stored, 10) +
                                  format_i(1, 10) + format_i(2, 10) + format_i(3, 10) + "\n";
        EXPECT_NE(run.out.find("\n" + line8), std::string::npos) << run.out;
        EXPECT_NE(dir.read("fort.81").find("\n" + line8), std::string::npos);
    }
}

// ------------------------------------------------------------ failures

// An unknown keyword: the stop line, a clear error, and nothing after it.
TEST(Legcast, UnknownKeywordStopsTheRun) {
    TempDir dir;
    ProfileAnalysis good(3, 2, 2), bad(3, 2, 2);
    // The keyword is four characters with its blank, and the stop line prints all four before the
    // dots.
    bad.header.text[0] = "Ruv ";
    good.write(dir / leg_name("inbound"));
    bad.write(dir / leg_name("inbound", "_bad.ruv"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    const LegcastRun run = run_legcast_in(
        dir, {leg_name("inbound"), leg_name("inbound", "_bad.ruv"), leg_name("inbound")}, {"1.nc", "2.nc", "3.nc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.out).back(), "KEYWORD IS Ruv ....STOPPING");
    // rfind with position 0 tests for a prefix: the program and the input file must be named
    // first, while the wording of the reason is left open.
    EXPECT_EQ(run.err.rfind("legcast: " + leg_name("inbound", "_bad.ruv") + ": ", 0), 0u) << run.err;
    EXPECT_TRUE(dir.exists("1.nc"));
    EXPECT_FALSE(dir.exists("2.nc"));
    EXPECT_FALSE(dir.exists("3.nc"));
    std::string echo;
    // Exactly one listing, that of the good analysis, is expected: the keyword is checked before
    // the echo file is touched for the next one.
    for (const auto& line : header_listing(good.header, true)) echo += line + "\n";
    EXPECT_EQ(dir.read("fort.81"), echo) << "the echo file keeps the previous listing";
}

// A missing flight-track file stops the run before the analysis is opened,
// naming the file, and is not created.
TEST(Legcast, MissingFlightTrackFileStopsTheRun) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    a.write(dir / leg_name("inbound"));
    a.write(dir / leg_name("outboun"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    const LegcastRun run =
        run_legcast_in(dir, {leg_name("inbound"), leg_name("outboun"), leg_name("inbound")}, {"1.nc", "2.nc", "3.nc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "legcast: aziradout: flight-track file not found\n");
    // The leg line is printed before the flight-track file is read, so it is the last output of a
    // run that stops there. The third pair is not tried, although its own file aziradin exists.
    EXPECT_EQ(lines_of(run.out).back(), "outboun  2");
    EXPECT_TRUE(dir.exists("1.nc"));
    EXPECT_FALSE(dir.exists("2.nc"));
    EXPECT_FALSE(dir.exists("3.nc"));
    EXPECT_FALSE(dir.exists("aziradout"));
}

// Analyses the product cannot hold are refused one by one; the run goes on
// and ends with status 1.
TEST(Legcast, AnalysesBeyondTheProductAreRefusedAndTheRunGoesOn) {
    TempDir dir;
    // Each analysis sits at a limit. 401 points are one more than the 400 of a flight track. A
    // single row is too few for an outbound leg, which cuts row 2, but enough for an inbound leg,
    // which cuts row 1, so 400 x 1 x 2 is accepted.
    ProfileAnalysis wide(401, 2, 1), single_row(3, 1, 2), widest_allowed(400, 1, 2), good(3, 2, 2);
    wide.write(dir / leg_name("inbound", "_wide.ruv"));
    single_row.write(dir / leg_name("outboun", "_row.ruv"));
    widest_allowed.write(dir / leg_name("inbound", "_400.ruv"));
    good.write(dir / leg_name("outboun"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    dir.write("aziradout", track_text(distinct_track(0.5f)));
    const LegcastRun run = run_legcast_in(dir,
                                          {leg_name("inbound", "_wide.ruv"), leg_name("outboun", "_row.ruv"),
                                           leg_name("inbound", "_400.ruv"), leg_name("outboun")},
                                          {"wide.nc", "row.nc", "400.nc", "good.nc"});
    // The status remembers the refusals even though the last two pairs succeed.
    EXPECT_EQ(run.status, 1);
    const auto errors = lines_of(run.err);
    ASSERT_EQ(errors.size(), 2u) << run.err;
    EXPECT_EQ(errors[0].rfind("legcast: " + leg_name("inbound", "_wide.ruv") + ": IMAX = 401", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("legcast: " + leg_name("outboun", "_row.ruv") + ": JMAX = 1", 0), 0u) << errors[1];
    EXPECT_FALSE(dir.exists("wide.nc"));
    EXPECT_FALSE(dir.exists("row.nc"));
    EXPECT_TRUE(dir.exists("400.nc"));
    EXPECT_TRUE(dir.exists("good.nc"));
    EXPECT_EQ(NcReader(dir / "400.nc").floats("ws air").size(), 400u);
}

TEST(Legcast, TruncatedAnalysisStopsTheRunAndKeepsEarlierProducts) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    a.write(dir / leg_name("inbound"));
    a.write(dir / leg_name("inbound", "_cut.ruv"));
    const std::string whole = dir.read(leg_name("inbound", "_cut.ruv"));
    // Only the last ten bytes go, so the file still begins like a whole one and the shortage shows
    // up only towards its end.
    dir.write(leg_name("inbound", "_cut.ruv"), whole.substr(0, whole.size() - 10));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    // An older file under the product's name shows that a failed conversion neither replaces nor
    // removes it.
    dir.write("2.nc", "an older file");
    const LegcastRun run = run_legcast_in(
        dir, {leg_name("inbound"), leg_name("inbound", "_cut.ruv"), leg_name("inbound")}, {"1.nc", "2.nc", "3.nc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("legcast: " + leg_name("inbound", "_cut.ruv") + ": ", 0), 0u) << run.err;
    EXPECT_TRUE(dir.exists("1.nc"));
    EXPECT_EQ(dir.read("2.nc"), "an older file");
    // Unlike an analysis refused for its size, a truncated one ends the run, so the third pair is
    // left alone although its input is whole.
    EXPECT_FALSE(dir.exists("3.nc"));
}

// A product that cannot be written is abandoned with a clear line; the next
// pair is still converted.
TEST(Legcast, UnwritableOutputIsAbandonedAndTheRunGoesOn) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    a.write(dir / leg_name("inbound"));
    dir.write("aziradin", track_text(distinct_track(0.0f)));
    const LegcastRun run =
        run_legcast_in(dir, {leg_name("inbound"), leg_name("inbound")}, {"no_such_dir/leg.nc", "leg.nc"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("legcast: ", 0), 0u) << run.err;
    // The failure is reported under the output name, since the input was readable. What stands
    // between the program's name and this one is not fixed by the test.
    EXPECT_NE(run.err.find("no_such_dir/leg.nc: "), std::string::npos) << run.err;
    EXPECT_TRUE(dir.exists("leg.nc"));
    EXPECT_FALSE(dir.exists("no_such_dir"));
}

// A FLTNAME that holds no date stops the run; the product begun for it is
// removed and an existing file of its name stays.
TEST(Legcast, UnreadableFlightDateLeavesNoPartialProduct) {
    TempDir dir;
    ProfileAnalysis a(3, 2, 2);
    // The A stands where the month begins: with 05A828 in place of 050828 no date can be read for
    // the time units, which in the one-pass test come out as 2005-08-28.
    a.header.text[1] = "05A828I1";
    dir.write("leg.nc", "an older file");
    const LegcastRun run = convert(dir, a, leg_name("inbound"), "leg.nc");
    EXPECT_EQ(run.status, 1);
    // The message names the input, because the flight name comes from its header, and not the
    // product being written.
    EXPECT_NE(run.err.find("legcast: " + leg_name("inbound") + ": FLTNAME"), std::string::npos) << run.err;
    EXPECT_EQ(dir.read("leg.nc"), "an older file");
    // The product is written under a temporary name first, so the directory listing is searched as
    // well: an untouched leg.nc alone would not show that the temporary is gone.
    EXPECT_EQ(dir.listing().find(".tmp"), std::string::npos) << dir.listing();
}

}  // namespace
}  // namespace radar::testing

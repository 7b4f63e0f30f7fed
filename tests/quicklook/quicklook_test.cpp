// The program: its options, which picture each product gets, the names of
// the pictures, many inputs in one call, the errors that name the file,
// pictures that appear only when complete, and the built program's command
// line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "files/errors.h"
#include "quicklook/quicklook.h"
#include "support/storm_fixture.h"

namespace radar::quicklook {
namespace {

using testing::TempDir;

// Tests the quicklook code at three depths: pure helpers (argument parsing, picture choice,
// naming, level choice), whole runs through run_quicklook with captured streams, and the built
// program through the shell. The run tests convert a constructed storm into a temporary directory,
// fill an Options by hand, and compare the exit status, the picture names on out, the messages on
// err and often the directory listing before and after. Status 0 means everything was drawn, 1
// that something failed, 2 a usage error. Several tests reuse one Options from run to run, so a
// field set in an earlier step still holds in the later ones.
struct ParseCase {
    std::vector<std::string> args;
    Parsed result;
};

TEST(Arguments, ParseIntoOptionsOrAUsageError) {
    const std::vector<ParseCase> cases = {
        {{"a.nc"}, Parsed::run},
        {{"-h"}, Parsed::help},
        {{"a.nc", "--help"}, Parsed::help},
        {{"-V"}, Parsed::version},
        {{"--version"}, Parsed::version},
        {{}, Parsed::usage_error},
        {{"--bogus", "a.nc"}, Parsed::usage_error},
        {{"-x", "a.nc"}, Parsed::usage_error},
        {{"--height"}, Parsed::usage_error},
        {{"--height", "two", "a.nc"}, Parsed::usage_error},
        {{"--height", "-1", "a.nc"}, Parsed::usage_error},
        {{"-p", "contour", "a.nc"}, Parsed::usage_error},
        {{"-f", "gif", "a.nc"}, Parsed::usage_error},
        {{"--centre", "95,10", "a.nc"}, Parsed::usage_error},
        {{"--centre", "26.5", "a.nc"}, Parsed::usage_error},
        {{"--centre", "0,1e300", "a.nc"}, Parsed::usage_error},  // its rings would never end
        {{"--centre", "26.5,271.75", "a.nc"}, Parsed::run},
        {{"--", "--odd-name.nc"}, Parsed::run},
        // Options the picture asked for cannot use.
        {{"-p", "maxdbz", "--height", "3", "a.nc"}, Parsed::usage_error},
        {{"-p", "section", "--height", "3", "a.nc"}, Parsed::usage_error},
        {{"-p", "maxdbz", "--units", "kt", "a.nc"}, Parsed::usage_error},
        {{"-p", "wind", "--units", "knots", "a.nc"}, Parsed::run},
        {{"--units", "mph", "a.nc"}, Parsed::usage_error},
        {{"-p", "field", "a.nc"}, Parsed::usage_error},
        {{"-p", "wind", "--var", "W", "a.nc"}, Parsed::usage_error},
        {{"--var", "W", "--height", "8", "a.nc"}, Parsed::run},
        {{"--var=", "a.nc"}, Parsed::usage_error},
        {{"--storm-relative", "a.nc"}, Parsed::usage_error},
        {{"-p", "tangential", "--storm-relative", "a.nc"}, Parsed::usage_error},
        {{"-p", "wind", "--storm-relative", "a.nc"}, Parsed::run},
        {{"--atlas", "flight.pdf", "a.nc", "b.nc"}, Parsed::run},
        {{"--atlas", "flight.png", "a.nc"}, Parsed::usage_error},
        {{"--atlas", "flight.pdf", "-o", "pics", "a.nc"}, Parsed::usage_error},
        {{"--atlas", "flight.pdf", "-f", "pdf", "a.nc"}, Parsed::usage_error},
    };
    for (const ParseCase& c : cases) {
        // A fresh Options for each row keeps a setting parsed in one case from leaking into the
        // next.
        Options o;
        std::string error;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(parse_arguments(c.args, o, error), c.result) << joined;
        // A usage error must come with a message, since the result alone does not say which
        // argument was refused; the other results make no demand on error.
        if (c.result == Parsed::usage_error) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    Options o;
    std::string error;
    // One long command line mixes the two ways of giving a value, "--height=1.5" and "-o out". The
    // centre's value begins with a minus sign, so the parser must take "-15.5,145.25" as the value
    // of --centre and not as another option.
    ASSERT_EQ(parse_arguments({"--height=1.5", "-p", "tangential", "--vectors", "--centre", "-15.5,145.25", "-f",
                               "svg", "-o", "out", "a.nc", "b.nc"},
                              o, error),
              Parsed::run);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.nc", "b.nc"}));
    // Exact comparison is sound here: 1.5, like the -15.5 and 145.25 below, has an exact binary
    // form.
    EXPECT_EQ(o.height_km, 1.5);
    EXPECT_EQ(o.picture, Picture::tangential);
    EXPECT_TRUE(o.vectors);
    ASSERT_TRUE(o.centre.has_value());
    EXPECT_EQ(o.centre->lat, -15.5);
    EXPECT_EQ(o.centre->lon, 145.25);
    EXPECT_EQ(o.format, Format::svg);
    EXPECT_EQ(o.output, "out");
    // --var alone asks for the field picture.
    Options f;
    ASSERT_EQ(parse_arguments({"--var", "W", "--units", "kt", "a.nc"}, f, error), Parsed::run);
    EXPECT_EQ(f.picture, Picture::field);
    EXPECT_EQ(f.var, "W");
    // The short spelling "kt" ends in the same unit as "knots", which the table above accepts too.
    EXPECT_EQ(f.units, SpeedUnit::knots);
}

TEST(Pictures, EachProductGetsItsPictureAndANameByRule) {
    // The last argument tells whether a height was asked for. It turns a volume from maximum
    // reflectivity to wind, as a single level then has a meaning, while a display product keeps
    // its one kind of picture either way.
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::volume, false), Picture::maxdbz);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::volume, true), Picture::wind);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::wind_display, false), Picture::wind);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::profile, false), Picture::section);
    // A picture asked for by name passes through unchanged; the product's kind counts only for
    // automatic.
    EXPECT_EQ(resolve_picture(Picture::radial, ProductKind::volume, false), Picture::radial);

    // The name is the input's path without ".nc", then the picture, then the height if there is
    // one, then the format's extension. Without a height the "km" part drops out altogether.
    EXPECT_EQ(picture_path("dir/storm.nc", Picture::maxdbz, std::nullopt, Format::png, std::nullopt),
              "dir/storm_maxdbz.png");
    EXPECT_EQ(picture_path("storm.nc", Picture::wind, 2.0, Format::svg, std::nullopt), "storm_wind_2.0km.svg");
    // An output directory takes the place of the input's own directory: "a/" gives way to "pics/",
    // and the rest of the rule stays the same.
    EXPECT_EQ(picture_path("a/storm.nc", Picture::tangential, 0.5, Format::pdf, std::filesystem::path("pics")),
              "pics/storm_tangential_0.5km.pdf");
    // The ending ".cdf" is not one that is stripped, so it stays inside the name; ".nc" and
    // ".nc.gz" are removed.
    EXPECT_EQ(picture_path("leg.cdf", Picture::section, std::nullopt, Format::png, std::nullopt),
              "leg.cdf_section.png");
    EXPECT_EQ(picture_path("in/vol.nc.gz", "field_W", 8.0, Format::png, std::nullopt), "in/vol_field_W_8.0km.png");
    EXPECT_EQ(picture_path("vol_cf.nc", "wind_storm_relative", 2.0, Format::png, std::nullopt),
              "vol_cf_wind_storm_relative_2.0km.png");
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::maxdbz_display, true), Picture::maxdbz);
}

struct QuicklookRun {
    int status;
    std::string out, err;
};

// Options comes by value, so a run cannot alter the caller's copy, which tests change field by
// field and pass again. The streams are new for each call, so out and err hold the text of that
// run alone.
QuicklookRun run(Options o) {
    std::ostringstream out, err;
    QuicklookRun r;
    r.status = run_quicklook(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(Runs, DrawsEveryInputBesideItAndNamesTheOnesThatFail) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    dir.write("broken.nc", "not a product\n");
    Options o;
    const std::string vol = (dir / testing::kStormVolume).string(), maxdbz = (dir / testing::kStormMaxdbz).string(),
                      wind = (dir / testing::kStormWind).string(), broken = (dir / "broken.nc").string(),
                      absent = (dir / "absent.nc").string();
    // Good and bad inputs alternate, so the run has to carry on after a failure. The lines on out
    // and on err must each follow this order.
    o.inputs = {vol, broken, maxdbz, absent, wind};
    // The storm's levels lie 0.5 km apart, so 1.2 km is 0.2 from 1.0 and 0.3 from 1.5. The wind
    // pictures are therefore named 1.0km, after the level drawn and not the height asked for; the
    // maximum-reflectivity product has no level and ignores the height.
    o.height_km = 1.2;
    const QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (dir / "050828xyz1230_xy_wind_1.0km.png").string() + "\n" +
                         (dir / "ZEPRAMaxdb_050828xyz1230z_maxdbz.png").string() + "\n" +
                         (dir / "ZEPRAWindComponents_050828xyz1230z_wind_1.0km.png").string() + "\n");
    const auto lines = testing::lines_of(r.err);
    // An assertion that stops the test, because the lines below index both entries.
    ASSERT_EQ(lines.size(), 2u) << r.err;
    // rfind with position 0 can match only at the start, so this is a "begins with" test. The
    // wording after "open: " is left open for the broken file.
    EXPECT_EQ(lines[0].rfind("quicklook: " + broken + ": open: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("quicklook: " + absent + ": open: No such file", 0), 0u) << lines[1];
    for (const std::string& name : testing::lines_of(r.out)) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(Runs, WritesIntoAnOutputDirectoryOrOneNamedFile) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    // The directory exists before the run, so the output path is taken as a place for pictures
    // named by rule and not as the name of one picture.
    std::filesystem::create_directory(dir / "pics");
    Options o;
    o.inputs = {(dir / testing::kStormVolume).string(), (dir / testing::kStormMaxdbz).string()};
    o.output = (dir / "pics").string();
    o.format = Format::pdf;
    QuicklookRun r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "pics/050828xyz1230_xy_maxdbz.pdf").string() + "\n" +
                         (dir / "pics/ZEPRAMaxdb_050828xyz1230z_maxdbz.pdf").string() + "\n");
    // One file for two inputs, or a file of an unknown format: usage errors.
    o.output = (dir / "one.png").string();
    r = run(o);
    // Options still holds both inputs here. Status 2 marks a request that cannot be met as
    // written, as opposed to 1 for a picture that failed.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(testing::lines_of(r.err).size(), 1u);
    // Down to one input, so the number of inputs can no longer be the cause of the refusal.
    o.inputs.resize(1);
    o.output = (dir / "one.gif").string();
    r = run(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("one.gif"));
}

TEST(Runs, AFailedPictureLeavesAnExistingOneAndNoTemporaries) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    // Plain text stands in for the old picture, so a partial or early write would show at once in
    // its contents.
    dir.write("old.png", "the previous picture");
    Options o;
    o.inputs = {(dir / testing::kStormMaxdbz).string()};
    o.output = (dir / "old.png").string();
    o.picture = Picture::tangential;  // a display product cannot give it
    // Taken once old.png is there. An equal listing afterwards shows that a run left no temporary
    // file behind, whether it failed or succeeded.
    const std::string before = dir.listing();
    const QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("old.png"), "the previous picture");
    EXPECT_EQ(dir.listing(), before);
    // A directory that cannot hold the picture.
    o.picture = Picture::automatic;
    o.output = (dir / "no/such/dir/p.png").string();
    const QuicklookRun r2 = run(o);
    EXPECT_EQ(r2.status, 1);
    // The message begins with the output path and not the input's, since it is the output that
    // could not be made.
    EXPECT_EQ(r2.err.rfind("quicklook: " + *o.output + ": cannot create", 0), 0u) << r2.err;
    // Drawn again, it replaces the old one whole.
    o.output = (dir / "old.png").string();
    ASSERT_EQ(run(o).status, 0);
    // A PNG file starts with one non-text byte followed by the letters PNG, so the check skips the
    // first byte.
    EXPECT_EQ(dir.read("old.png").substr(1, 3), "PNG");
    EXPECT_EQ(dir.listing(), before);
}

TEST(Levels, AHeightGivenMayLieHalfASpacingBeyondTheOutermostLevels) {
    // Half the outermost spacing is the margin. For even that is 0.25, so heights from 0.25 to
    // 2.25 are accepted; for uneven the top spacing is 2, so the limit above is 4 + 1 = 5.
    const std::vector<double> even = {0.5, 1.0, 1.5, 2.0}, uneven = {1.0, 2.0, 4.0};
    struct Case {
        const std::vector<double>* levels;
        double want;
        // False stands for a default height that nobody asked for: it is never refused in these
        // cases but falls to the nearest level, as 25.0 goes to index 3 of even.
        bool given;
        long level;  // -1: refused
    };
    // Both limits are inclusive: 0.25 and 2.25 pass, 0.249 and 2.26 do not. Between levels the
    // nearer one wins: in uneven, 2.9 is 0.9 from 2 and 1.1 from 4, giving index 1, while 3.1
    // gives index 2.
    const Case cases[] = {
        {&even, 1.2, true, 1},   {&even, 0.25, true, 0},  {&even, 0.249, true, -1}, {&even, 2.25, true, 3},
        {&even, 2.26, true, -1}, {&even, 25.0, false, 3}, {&uneven, 5.0, true, 2},  {&uneven, 5.01, true, -1},
        {&uneven, 2.9, true, 1}, {&uneven, 3.1, true, 2},
    };
    for (const Case& c : cases) {
        if (c.level < 0) {
            EXPECT_THROW(level_near(*c.levels, c.want, c.given, "v.nc"), InputError) << c.want;
        } else {
            EXPECT_EQ(level_near(*c.levels, c.want, c.given, "v.nc"), static_cast<std::size_t>(c.level)) << c.want;
        }
    }
    try {
        level_near(uneven, 7.0, true, "v.nc");
    } catch (const InputError& e) {
        // Uneven levels are listed one by one, as no single spacing describes them; evenly spaced
        // ones are given as a range with a step, as in the run test below.
        EXPECT_EQ(std::string(e.what()), "no level near 7 km: the file holds the levels at 1, 2, 4 km");
    }
}

TEST(Runs, RefuseAHeightFarFromTheLevelsAndNameTheLevelsThereAre) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});  // levels 0.5 to 3.0 km
    Options o;
    o.inputs = {(dir / testing::kStormVolume).string(), (dir / testing::kStormWind).string()};
    // The top level is 3.0 and half a spacing is 0.25, so the limit is 3.25 km: 3.4 is refused and
    // the 3.2 used further down is drawn at 3.0.
    o.height_km = 3.4;
    const std::string before = dir.listing();
    QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Each input is judged against its own levels: the volume's begin at 0.5 km, the wind display
    // product's at 1.0 km.
    EXPECT_EQ(r.err, "quicklook: " + o.inputs[0] + ": no level near 3.4 km: the file holds the levels from 0.5 to "
                     "3.0 km every 0.5 km\nquicklook: " + o.inputs[1] + ": no level near 3.4 km: the file holds the "
                     "levels from 1.0 to 3.0 km every 0.5 km\n");
    EXPECT_EQ(dir.listing(), before);
    o.height_km = 3.2;  // within half a spacing of the top level
    r = run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::lines_of(r.out).size(), 2u);
    EXPECT_NE(r.out.find("_wind_3.0km.png"), std::string::npos);
}

TEST(Runs, FieldPicturesNameTheFieldsThereAreAndRefuseUnitsOfNoWind) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    Options o;
    // Set by hand, because Options is filled here without parse_arguments, which is what turns
    // --var alone into the field picture.
    o.picture = Picture::field;
    o.inputs = {(dir / testing::kStormVolume).string()};
    o.var = "DIVERGENCE";
    QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    // The message lists the fields that could have been asked for, so an exact comparison also
    // fixes which fields the product offers and their order.
    EXPECT_EQ(r.err, "quicklook: " + o.inputs[0] + ": no three-dimensional field DIVERGENCE (there are U, V, W, "
                     "REFLECTIVITY, WIND_SPEED, RADIAL_WIND, TANGENTIAL_WIND)\n");
    o.var = "LATITUDE";  // on the grid, but not on its levels
    EXPECT_NE(run(o).err.find("no three-dimensional field LATITUDE (there are U,"), std::string::npos);
    o.var = "W";
    // W exists, so the run gets past the field lookup and fails on the units: W is vertical, and
    // knots are offered for the horizontal winds only.
    o.units = SpeedUnit::knots;
    r = run(o);
    EXPECT_EQ(r.err, "quicklook: " + o.inputs[0] + ": --units applies to the horizontal winds, and W is none of them\n");
    // Must be cleared, or the next run would be refused for the units again.
    o.units.reset();
    o.height_km = 1.5;
    r = run(o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "050828xyz1230_xy_field_W_1.5km.png").string() + "\n");
    o.inputs = {(dir / testing::kStormWind).string()};
    r = run(o);
    // The variable W and the height are still set. The same request that the volume has just met
    // fails here, because this kind of product has no three-dimensional fields.
    EXPECT_EQ(r.err, "quicklook: " + o.inputs[0] + ": no three-dimensional field W: a wind display product holds none "
                     "(a volume product or its copy does)\n");
}

TEST(Runs, StormRelativeWindNeedsTheMotionTheSettingsRecord) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});  // no parameters.txt: no motion recorded
    Options o;
    o.picture = Picture::wind;
    o.storm_relative = true;
    // Two kinds of product in one run, to show that each message names its own kind and that the
    // first refusal does not end the run.
    o.inputs = {(dir / testing::kStormVolume).string(), (dir / testing::kStormWind).string()};
    const QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    const auto lines = testing::lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "quicklook: " + o.inputs[0] + ": the volume product records no storm motion (the settings "
                        "attributes EASTWARD STORM MOTION (METERS PER SECOND) and NORTHWARD STORM MOTION (METERS PER "
                        "SECOND)), so --storm-relative cannot take it out");
    EXPECT_EQ(lines[1].rfind("quicklook: " + o.inputs[1] + ": the wind display product records no storm motion", 0),
              0u);
    // The settings must be in the directory before the storm is converted again, since the motion
    // reaches the products through the conversion. The second conversion writes them under the
    // same names.
    dir.write("parameters.txt", testing::example_parameters());
    testing::convert_storm(dir, testing::StormPlace{});
    o.inputs.resize(1);
    const QuicklookRun sr = run(o);
    EXPECT_EQ(sr.status, 0) << sr.err;
    // No height was given, so the default level shows in the name as 2.0km; the storm-relative
    // wind has its own name, so it does not overwrite the plain wind picture.
    EXPECT_EQ(sr.out, (dir / "050828xyz1230_xy_wind_storm_relative_2.0km.png").string() + "\n");
}

// `ln -s v.nc pic.png; quicklook -o pic.png v.nc` and the like: a picture
// never replaces an input, whatever name leads to it.
TEST(Runs, APictureThatWouldReplaceAnInputIsRefused) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    const std::string product = (dir / testing::kStormVolume).string();
    const std::string bytes = dir.read(testing::kStormVolume);
    // The link's target is a bare name, resolved from the link's own directory, so it leads to the
    // product beside it.
    std::filesystem::create_symlink(testing::kStormVolume, dir / "link.png");
    // A hard link has no target to follow: its path resolves to itself. Comparing resolved paths
    // would miss it, so the check has to recognise the same file under two names.
    std::filesystem::create_hard_link(dir / testing::kStormVolume, dir / "hard.png");
    std::filesystem::create_symlink(testing::kStormVolume, dir / "link.pdf");
    // A product under a picture's name, drawn by rule onto itself.
    std::filesystem::copy_file(dir / testing::kStormVolume, dir / "odd_maxdbz.png");
    // A row sets output, atlas or neither, so that each way of choosing the destination is tried.
    struct Case {
        std::vector<std::string> inputs;
        std::optional<std::string> output, atlas;
        std::string refused;  // the output named in the message
    };
    const Case cases[] = {
        {{product}, (dir / "link.png").string(), std::nullopt, (dir / "link.png").string()},
        {{product}, (dir / "hard.png").string(), std::nullopt, (dir / "hard.png").string()},
        {{product, (dir / testing::kStormMaxdbz).string()}, std::nullopt, (dir / "link.pdf").string(),
         (dir / "link.pdf").string()},
        {{(dir / "odd_maxdbz.png").string()}, std::nullopt, std::nullopt, (dir / "odd_maxdbz_maxdbz.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Options o;
        o.inputs = c.inputs;
        o.output = c.output;
        o.atlas = c.atlas;
        const QuicklookRun r = run(o);
        // The last row is the counterexample, picked out by its text: nothing is refused, so it
        // must not reach the checks on the message below.
        if (c.refused.find("odd_maxdbz_maxdbz") != std::string::npos) {
            // Its picture has a name of its own: drawn.
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        // The message gives the destination under the name the user typed and the input it leads
        // to, so a link can be understood from the message alone.
        EXPECT_NE(r.err.find("quicklook: " + c.refused + ": is the file being read (" + product + "); refused"),
                  std::string::npos)
            << r.err;
        // The product must be the same byte for byte, which holds only if the refusal comes before
        // anything is written.
        EXPECT_EQ(dir.read(testing::kStormVolume), bytes);
    }
    Options o;
    o.inputs = {(dir / "odd_maxdbz.png").string()};
    // Input and output are now the very same path, with no link between them. The file is a copy
    // of the volume, so its contents can be compared with the same bytes.
    o.output = (dir / "odd_maxdbz.png").string();
    const QuicklookRun same = run(o);
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find("is the file being read"), std::string::npos) << same.err;
    EXPECT_EQ(dir.read("odd_maxdbz.png"), bytes);
}

// The number of pages of a PDF cairo wrote, and their sizes, from its page
// objects: "/Type /Page" and "/MediaBox [ 0 0 W H ]".
std::vector<std::pair<int, int>> pdf_pages(const std::string& pdf) {
    std::vector<std::pair<int, int>> pages;
    // The step of 11 is the length of "/Type /Page", so each search starts just past the last
    // match.
    for (std::size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; at += 11) {
        // The page tree's "/Type /Pages" begins with the same 11 characters; the twelfth tells
        // them apart, and without this test the tree would count as a page.
        if (pdf.compare(at, 12, "/Type /Pages") == 0) continue;
        const std::size_t object_end = pdf.find("endobj", at);
        const std::size_t box = pdf.find("/MediaBox [", at);
        // A box found after the object's end belongs to a later page. The page is then recorded as
        // -1 by -1, which keeps the count right and makes any comparison of sizes fail.
        if (box == std::string::npos || box > object_end) {
            pages.emplace_back(-1, -1);
            continue;
        }
        double x0 = 0, y0 = 0, w = 0, h = 0;
        // The 11 skips "/MediaBox [". For "/MediaBox [ 0 0 640 480 ]" the first two zeros are read
        // only to reach 640 and 480, and the page becomes the pair (640, 480).
        std::sscanf(pdf.c_str() + box + 11, "%lf %lf %lf %lf", &x0, &y0, &w, &h);
        pages.emplace_back(static_cast<int>(w), static_cast<int>(h));
    }
    return pages;
}

TEST(Runs, AnAtlasHoldsEveryPictureAsAPageAndAppearsWhole) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    // Group 1 of the track is the aircraft's altitude, here 2.0 km at every point; every other
    // group is 1.
    testing::convert_leg(dir, testing::plan_storm(testing::StormPlace{}), testing::flight_track_text([](int group, int) {
                             return group == 1 ? 2.0f : 1.0f;
                         }),
                         "leg.nc");
    dir.write("broken.nc", "not a product\n");
    Options o;
    // The broken file sits between good ones, so the atlas must go on to the later pages after a
    // failure.
    o.inputs = {(dir / testing::kStormVolume).string(), (dir / "broken.nc").string(),
                (dir / testing::kStormWind).string(), (dir / "leg.nc").string()};
    o.atlas = (dir / "flight.pdf").string();
    const std::string before = dir.listing();
    const QuicklookRun r = run(o);
    // The broken input makes the status 1 although the atlas is written; out names the atlas once
    // and none of its pages.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, *o.atlas + "\n");
    ASSERT_EQ(testing::lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("quicklook: " + o.inputs[1] + ": ", 0), 0u);
    // The atlas alone is new: no picture of its own, no temporary.
    std::vector<std::string> names = testing::lines_of(before);
    names.push_back("flight.pdf");
    EXPECT_EQ(dir.listing(), testing::listing_of(names));
    const std::vector<std::pair<int, int>> pages = pdf_pages(dir.read("flight.pdf"));
    ASSERT_EQ(pages.size(), 3u);
    // Each page the size of its picture drawn alone.
    for (std::size_t n = 0; n < 3; ++n) {
        Options one;
        // Pages skip the broken input at index 1, so pages 0, 1 and 2 belong to inputs 0, 2 and 3.
        one.inputs = {o.inputs[n == 0 ? 0 : n + 1]};
        one.output = (dir / "one.png").string();
        ASSERT_EQ(run(one).status, 0);
        const testing::Png png(dir / "one.png");
        // One point of the page stands for one pixel of the picture, so the two sizes compare
        // directly.
        EXPECT_EQ(pages[n], std::make_pair(png.width(), png.height())) << n;
    }
    // Nothing drawn: no atlas, and the one there stays as it was.
    dir.write("old.pdf", "the previous atlas");
    o.inputs = {(dir / "broken.nc").string()};
    o.atlas = (dir / "old.pdf").string();
    const std::string kept = dir.listing();
    const QuicklookRun none = run(o);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    // The complaint names the atlas, in addition to whatever is said about the input that failed.
    EXPECT_NE(none.err.find("quicklook: " + *o.atlas + ": no picture could be drawn"), std::string::npos) << none.err;
    EXPECT_EQ(dir.read("old.pdf"), "the previous atlas");
    EXPECT_EQ(dir.listing(), kept);
}

// Products as the batch flow stores them, gzipped: drawn as the products
// themselves, from memory (nothing but the picture appears beside them),
// named without ".nc.gz", the maximum-reflectivity one ringed about the
// centre found in its gzipped wind sibling.
TEST(Runs, GzippedProductsAreDrawnAsTheProductsThemselves) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    for (const std::string& name : {testing::kStormVolume, testing::kStormMaxdbz, testing::kStormWind}) {
        // With -c gzip writes to standard output and leaves the plain product in place, which the
        // comparison further down needs. The quotes keep each path one word for the shell.
        const std::string command = "gzip -c '" + (dir / name).string() + "' > '" + (dir / (name + ".gz")).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::filesystem::remove(dir / testing::kStormWind);  // its gzipped copy alone beside the maximum
    Options o;
    o.inputs = {(dir / (testing::kStormVolume + ".gz")).string(), (dir / (testing::kStormMaxdbz + ".gz")).string()};
    // Taken after the wind product is removed, so an unpacked copy left behind by the run would
    // show up as an extra name.
    const std::string before = dir.listing();
    const QuicklookRun r = run(o);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string volume_picture = (dir / "050828xyz1230_xy_maxdbz.png").string();
    const std::string maxdbz_picture = (dir / "ZEPRAMaxdb_050828xyz1230z_maxdbz.png").string();
    EXPECT_EQ(r.out, volume_picture + "\n" + maxdbz_picture + "\n");
    std::vector<std::string> names = testing::lines_of(before);
    names.push_back("050828xyz1230_xy_maxdbz.png");
    names.push_back("ZEPRAMaxdb_050828xyz1230z_maxdbz.png");
    EXPECT_EQ(dir.listing(), testing::listing_of(names));
    // The same field as from the product itself.
    for (const std::string& name : {testing::kStormVolume, testing::kStormMaxdbz}) {
        // The plain and the gzipped file are read in the same way, so a difference in the grid or
        // the shading can come only from the unpacking.
        const NcFile plain = NcFile::open_for_reading(dir / name, name);
        const NcFile gzipped = NcFile::open_for_reading(dir / (name + ".gz"), name + ".gz");
        const PlanData a = read_plan(plain, read_info(plain, name), Picture::maxdbz, 2.0);
        const PlanData b = read_plan(gzipped, read_info(gzipped, name + ".gz"), Picture::maxdbz, 2.0);
        EXPECT_EQ(a.grid.lon, b.grid.lon) << name;
        ASSERT_EQ(a.shade.size(), b.shade.size());
        for (std::size_t n = 0; n < a.shade.size(); ++n) {
            // NaN is not equal even to itself, so cells missing in both files need a test of their
            // own.
            ASSERT_TRUE(a.shade[n] == b.shade[n] || (std::isnan(a.shade[n]) && std::isnan(b.shade[n]))) << n;
        }
    }
    // The cross on the storm centre, found in the gzipped wind display product.
    const NcFile maxdbz = NcFile::open_for_reading(dir / testing::kStormMaxdbz, testing::kStormMaxdbz);
    const ProductInfo info = read_info(maxdbz, o.inputs[1]);
    // The layout is worked out again from the data, as the picture file itself does not tell which
    // pixel a longitude and latitude fall on.
    const PlanLayout l = plan_layout(read_plan(maxdbz, info, Picture::maxdbz, 2.0), info);
    const testing::Png png(maxdbz_picture);
    const LatLon c{26.5, -88.25};
    // Sampled 5 pixels to the right of the centre, along the arm of the cross; a value under 90
    // means dark ink and not the shading beneath.
    EXPECT_LT(png.darkest_around(l.x_of(c.lon) + 5, l.y_of(c.lat), 0), 90);  // the cross on the centre
}

struct ProgramRun {
    int status;
    std::string out, err;
};

// The arguments are pasted in unquoted, so the shell splits them into words and an empty string
// runs the program with none. The output goes to a directory of its own, so it cannot disturb a
// test's listing, and standard input is empty, so the program cannot wait for typing.
ProgramRun program(const std::string& args) {
    TempDir capture;
    const std::string command = std::string("'") + QUICKLOOK_BIN + "' " + args + " >'" + (capture / "out").string() +
                                "' 2>'" + (capture / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, and the exit code can be taken from it only after a
    // normal end. Otherwise -1 is given, which no test expects. Both files are read before the
    // directory is removed at return.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, capture.read("out"), capture.read("err")};
}

TEST(Program, AnswersHelpAndVersionAndGivesOneUsageLineForAnUnknownOption) {
    const ProgramRun help = program("--help");
    EXPECT_EQ(help.status, 0);
    // Help that was asked for goes to standard output with status 0; the usage line for a mistake
    // goes to standard error with status 2 and leaves standard output empty.
    EXPECT_EQ(help.out.rfind("usage: quicklook ", 0), 0u);
    EXPECT_EQ(program("-h").out, help.out);
    const ProgramRun version = program("-V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quicklook ", 0), 0u);
    // Rows like those of the parser's table, tried again through the real command line to show
    // that a parse result becomes an exit status and a message. The empty row is a call with no
    // input at all.
    for (const char* args : {"--bogus a.nc", "", "--height", "-p maxdbz --height 3 a.nc", "-p field a.nc"}) {
        const ProgramRun bad = program(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_EQ(bad.out, "") << args;
        const auto lines = testing::lines_of(bad.err);
        ASSERT_EQ(lines.size(), 1u) << bad.err;
        // Searched for anywhere in the line, because the reason for the refusal may share the
        // single line with the usage.
        EXPECT_NE(lines[0].find("usage: quicklook "), std::string::npos) << lines[0];
    }
    // The command line itself is valid, so a file that cannot be opened gives status 1 and a
    // message naming it, not the usage line.
    const ProgramRun missing = program("/nonexistent/x.nc");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("quicklook: /nonexistent/x.nc: open: ", 0), 0u) << missing.err;
}

}  // namespace
}  // namespace radar::quicklook

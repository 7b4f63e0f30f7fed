// The program: its options, which picture each product gets, the names of
// the pictures, many inputs in one call, the errors that name the file,
// pictures that appear only when complete, and the built program's command
// line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "quicklook/quicklook.h"
#include "storm_fixture.h"

namespace radar::quicklook {
namespace {

using testing::TempDir;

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
        {{"--", "--odd-name.nc"}, Parsed::run},
    };
    for (const ParseCase& c : cases) {
        Options o;
        std::string error;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(parse_arguments(c.args, o, error), c.result) << joined;
        if (c.result == Parsed::usage_error) {
            EXPECT_FALSE(error.empty()) << joined;
        }
    }
    Options o;
    std::string error;
    ASSERT_EQ(parse_arguments({"--height=1.5", "-p", "tangential", "--vectors", "--centre", "-15.5,145.25", "-f",
                               "svg", "-o", "out", "a.nc", "b.nc"},
                              o, error),
              Parsed::run);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.nc", "b.nc"}));
    EXPECT_EQ(o.height_km, 1.5);
    EXPECT_EQ(o.picture, Picture::tangential);
    EXPECT_TRUE(o.vectors);
    ASSERT_TRUE(o.centre.has_value());
    EXPECT_EQ(o.centre->lat, -15.5);
    EXPECT_EQ(o.centre->lon, 145.25);
    EXPECT_EQ(o.format, Format::svg);
    EXPECT_EQ(o.output, "out");
}

TEST(Pictures, EachProductGetsItsPictureAndANameByRule) {
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::volume, false), Picture::maxdbz);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::volume, true), Picture::wind);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::maxdbz_display, true), Picture::maxdbz);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::wind_display, false), Picture::wind);
    EXPECT_EQ(resolve_picture(Picture::automatic, ProductKind::profile, false), Picture::section);
    EXPECT_EQ(resolve_picture(Picture::radial, ProductKind::volume, false), Picture::radial);

    EXPECT_EQ(picture_path("dir/storm.nc", Picture::maxdbz, std::nullopt, Format::png, std::nullopt),
              "dir/storm_maxdbz.png");
    EXPECT_EQ(picture_path("storm.nc", Picture::wind, 2.0, Format::svg, std::nullopt), "storm_wind_2.0km.svg");
    EXPECT_EQ(picture_path("a/storm.nc", Picture::tangential, 0.5, Format::pdf, std::filesystem::path("pics")),
              "pics/storm_tangential_0.5km.pdf");
    EXPECT_EQ(picture_path("leg.cdf", Picture::section, std::nullopt, Format::png, std::nullopt),
              "leg.cdf_section.png");
}

struct QuicklookRun {
    int status;
    std::string out, err;
};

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
    o.inputs = {vol, broken, maxdbz, absent, wind};
    o.height_km = 1.2;
    const QuicklookRun r = run(o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (dir / "050828xyz1230_xy_wind_1.0km.png").string() + "\n" +
                         (dir / "ZEPRAMaxdb_050828xyz1230z_maxdbz.png").string() + "\n" +
                         (dir / "ZEPRAWindComponents_050828xyz1230z_wind_1.0km.png").string() + "\n");
    const auto lines = testing::lines_of(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0].rfind("quicklook: " + broken + ": open: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("quicklook: " + absent + ": open: No such file", 0), 0u) << lines[1];
    for (const std::string& name : testing::lines_of(r.out)) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST(Runs, WritesIntoAnOutputDirectoryOrOneNamedFile) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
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
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(testing::lines_of(r.err).size(), 1u);
    o.inputs.resize(1);
    o.output = (dir / "one.gif").string();
    r = run(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(dir.exists("one.gif"));
}

TEST(Runs, AFailedPictureLeavesAnExistingOneAndNoTemporaries) {
    TempDir dir;
    testing::convert_storm(dir, testing::StormPlace{});
    dir.write("old.png", "the previous picture");
    Options o;
    o.inputs = {(dir / testing::kStormMaxdbz).string()};
    o.output = (dir / "old.png").string();
    o.picture = Picture::tangential;  // a display product cannot give it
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
    EXPECT_EQ(r2.err.rfind("quicklook: " + *o.output + ": cannot create", 0), 0u) << r2.err;
    // Drawn again, it replaces the old one whole.
    o.output = (dir / "old.png").string();
    ASSERT_EQ(run(o).status, 0);
    EXPECT_EQ(dir.read("old.png").substr(1, 3), "PNG");
    EXPECT_EQ(dir.listing(), before);
}

struct ProgramRun {
    int status;
    std::string out, err;
};

ProgramRun program(const std::string& args) {
    TempDir capture;
    const std::string command = std::string("'") + QUICKLOOK_BIN + "' " + args + " >'" + (capture / "out").string() +
                                "' 2>'" + (capture / "err").string() + "' </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, capture.read("out"), capture.read("err")};
}

TEST(Program, AnswersHelpAndVersionAndGivesOneUsageLineForAnUnknownOption) {
    const ProgramRun help = program("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: quicklook ", 0), 0u);
    EXPECT_EQ(program("-h").out, help.out);
    const ProgramRun version = program("-V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quicklook ", 0), 0u);
    for (const char* args : {"--bogus a.nc", "", "--height"}) {
        const ProgramRun bad = program(args);
        EXPECT_EQ(bad.status, 2) << args;
        EXPECT_EQ(bad.out, "") << args;
        const auto lines = testing::lines_of(bad.err);
        ASSERT_EQ(lines.size(), 1u) << bad.err;
        EXPECT_NE(lines[0].find("usage: quicklook "), std::string::npos) << lines[0];
    }
    const ProgramRun missing = program("/nonexistent/x.nc");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("quicklook: /nonexistent/x.nc: open: ", 0), 0u) << missing.err;
}

}  // namespace
}  // namespace radar::quicklook

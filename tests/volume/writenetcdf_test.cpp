// How writenetcdf sequences the products of an analysis, seen through whole
// volcast passes: which products an analysis gets, the display lines after
// the volume product's, the flight date the display products take from the
// settings file, storage reused from one analysis to the next, and the
// failures that stop the run or abandon one product while the run goes on.
// The display products' own contents are tested with the display module.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/analysis_fixture.h"
#include "support/display_model.h"
#include "support/nc_read_back.h"

namespace radar::testing {
namespace {

// An 18-character input name makes volcast write the display products; the
// identifier is the first 13 characters of the output name.
const std::string kInput = "180910abc1230_xy.w";
const std::string kOutput = "180910abc1230_xy.nc";
const std::string kMaxdbz = "ZEPRAMaxdb_180910abc1230z.nc";
const std::string kWinds = "ZEPRAWindComponents_180910abc1230z.nc";

class WriteNetcdf : public ::testing::Test {
protected:
    VolcastRun run(const TestAnalysis& a, const std::string& output = kOutput) {
        return convert(dir, a, kInput, output);
    }
    TempDir dir;
};

// ICALLTEST 1: only the volume product.  Without display products the valid
// time is not computed either: an output name without an hour is no error
// then.
TEST_F(WriteNetcdf, ShortInputNameWritesNeitherDisplayFile) {
    TestAnalysis a = display_analysis(3, 2, 2);
    a.write(dir / "180910abc1230_x.w");  // 17 characters
    const VolcastRun r = run_volcast_in(dir, {"180910abc1230_x.w"}, {"180910abcxxxx_xy.nc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.listing(), listing_of({"180910abc1230_x.w", "180910abcxxxx_xy.nc", "fort.81", "infiles", "outfiles"}));
    EXPECT_TRUE(printed(r.out, "YYYY = ").empty());
}

// The display files follow the closed volume product: their lines come
// right after its last one and end the pass.
TEST_F(WriteNetcdf, DisplayLinesFollowTheVolumeProduct) {
    const VolcastRun r = run(display_analysis(3, 2, 2));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = display_lines_3x2x2();
    lines.insert(lines.begin(), "PUT_VAR includeincomposite, ISTAT = 0");
    expect_printed_lines(r.out, lines);
    EXPECT_TRUE(r.out.ends_with("PUTDBZ,ISTAT = 0\n"));
}

// Storage reused from one analysis to the next carries nothing over: a
// smaller analysis after a larger one, and a larger one after it.  The
// display axis of each is its volume product's LONGITUDE of the northernmost
// row.
TEST_F(WriteNetcdf, EachAnalysisOfARunStandsAlone) {
    TestAnalysis big = display_analysis(6, 5, 4);
    big.header.reals[5] = 30.0f;
    TestAnalysis small = display_analysis(3, 2, 3);
    small.header.reals[2] = -12.0f;
    small.header.reals[5] = 40.0f;
    for (int i = 1; i <= 3; ++i) small.at(i, 1, 2).u = -3.0f * static_cast<float>(i);
    TestAnalysis last = display_analysis(4, 6, 2);
    last.header.reals[7] = 9.0f;
    const std::vector<const TestAnalysis*> analyses{&big, &small, &last};
    const std::vector<std::string> inputs{"180910big1230_xy.w", "180910sml1230_xy.w", "180910lst1230_xy.w"};
    const std::vector<std::string> outputs{"180910big1230.nc", "180910sml1230.nc", "180910lst1230.nc"};
    for (std::size_t n = 0; n < 3; ++n) analyses[n]->write(dir / inputs[n]);
    ASSERT_EQ(run_volcast_in(dir, inputs, outputs).status, 0);
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(outputs[n]);
        const TestAnalysis& a = *analyses[n];
        const DisplayModel m(a);
        NcReader volume(dir / outputs[n]);
        const auto U = volume.floats("U");
        ASSERT_EQ(U.size(), static_cast<std::size_t>(a.imax() * a.jmax() * a.kmax()));
        for (int i = 1; i <= a.imax(); ++i) {
            for (int j = 1; j <= a.jmax(); ++j) {
                for (int k = 1; k <= a.kmax(); ++k) {
                    EXPECT_EQ(U[static_cast<std::size_t>((k - 1) + a.kmax() * ((j - 1) + a.jmax() * (i - 1)))], a.u(i, j, k));
                }
            }
        }
        const std::string id = outputs[n].substr(0, 13);
        NcReader maxdbz(dir / ("ZEPRAMaxdb_" + id + "z.nc"));
        const auto maxima = maxdbz.doubles("MAXREFLECTIVITY");
        NcReader winds(dir / ("ZEPRAWindComponents_" + id + "z.nc"));
        ASSERT_EQ(maxima.size(), static_cast<std::size_t>(a.imax() * a.jmax()));
        for (int k = 2; k <= a.kmax(); ++k) {
            const int metres = static_cast<int>(std::lround(1000.0f * expected_z(a.header, k)));
            const auto u = winds.doubles(u_name(metres));
            for (int j = 1; j <= a.jmax(); ++j) {
                for (int i = 1; i <= a.imax(); ++i) {
                    const auto p = static_cast<std::size_t>((i - 1) + a.imax() * (j - 1));
                    EXPECT_SAME_DOUBLE(u[p], m.wind(i, j, k).first);
                    if (k == 2) {
                        EXPECT_SAME_DOUBLE(maxima[p], m.max_reflectivity(i, j));
                    }
                }
            }
        }
        const auto longitude = volume.floats("LONGITUDE");
        for (NcReader* nc : {&maxdbz, &winds}) {
            const auto lons = nc->doubles("lons");
            ASSERT_EQ(lons.size(), static_cast<std::size_t>(a.imax()));
            for (int i = 1; i <= a.imax(); ++i) {
                const float northernmost = longitude[static_cast<std::size_t>((a.jmax() - 1) + a.jmax() * (i - 1))];
                EXPECT_SAME_DOUBLE(lons[static_cast<std::size_t>(i - 1)], static_cast<double>(northernmost)) << i;
            }
        }
    }
}

// ---------------------------------------------------------------- the flight date

struct SettingsDateCase {
    const char* name;
    std::string output;      // the output name; its first 13 characters are the identifier
    std::string fltname;
    std::string parameters;  // empty: no settings file
    std::string text;
    double dsecs;
};
void PrintTo(const SettingsDateCase& c, std::ostream* os) { *os << c.name; }

class WriteNetcdfValidTime : public ::testing::TestWithParam<SettingsDateCase> {};

// The date of the display products' valid time is entry 1 of parameters.txt
// when the volume product read it, FLTNAME's otherwise; the text always
// comes from the identifier.  How each settings date reads (the century rule,
// a four-digit year) is the display module's table of cases; here volcast
// hands the date it read on.
TEST_P(WriteNetcdfValidTime, DateFromTheSettingsFileEntryOne) {
    const SettingsDateCase& c = GetParam();
    TempDir dir;
    TestAnalysis a = display_analysis(2, 2, 2);
    a.header.text[1] = c.fltname;
    if (!c.parameters.empty()) dir.write("parameters.txt", c.parameters);
    const VolcastRun r = convert(dir, a, kInput, c.output);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = c.output.substr(0, 13);
    NcReader nc(dir / ("ZEPRAWindComponents_" + id + "z.nc"));
    EXPECT_SAME_DOUBLE(nc.doubles("time")[0], c.dsecs);
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "time_origin"), text_att("time_origin", c.text));
    NcReader maxdbz(dir / ("ZEPRAMaxdb_" + id + "z.nc"));
    EXPECT_SAME_DOUBLE(maxdbz.doubles("time")[0], c.dsecs);
}

constexpr double kDay = 86400.0;
constexpr double k20180910 = 1536537600.0;

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteNetcdfValidTime,
    ::testing::Values(
        SettingsDateCase{"NoSettingsFile", "180910abc1230_xy.nc", "180910I1", "", "2018-09-10 12:30:00",
                         k20180910 + 45000.0},
        // A two-digit year read from the settings file gets the century rule.
        SettingsDateCase{"TwoDigitSettingsYear", "180910abc1230_xy.nc", "050828I1", "18 9 12\n", "2018-09-10 12:30:00",
                         k20180910 + 2 * kDay + 45000.0}),
    [](const auto& p) { return std::string(p.param.name); });

// The settings date reaches the display products only: the volume product's
// FLIGHT YEAR keeps the value as read, its units the FLTNAME date.
TEST_F(WriteNetcdf, FlightYearAttributeKeepsTheValueAsRead) {
    dir.write("parameters.txt", "18 9 12\n");
    ASSERT_EQ(run(display_analysis(2, 2, 2)).status, 0);
    NcReader nc(dir / kOutput);
    EXPECT_EQ(nc.attribute(NC_GLOBAL, "FLIGHT YEAR"), int_att("FLIGHT YEAR", 18));
    EXPECT_EQ(nc.attribute(nc.varid("time"), "UNITS").text, "seconds since 2018-09-10 00:00:00 00:00");
}

// ---------------------------------------------------------------- failures

TEST_F(WriteNetcdf, BadHourStopsTheRunWithoutAPartialDisplayFile) {
    for (const std::string output : {"180910abc1x30_xy.nc", "180910abc12.5_xy.nc"}) {
        SCOPED_TRACE(output);
        TempDir d;
        TestAnalysis a = display_analysis(2, 2, 2);
        a.write(d / kInput);
        a.write(d / "second_analysis.w");
        const VolcastRun r = run_volcast_in(d, {kInput, "second_analysis.w"}, {output, "second.nc"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(output), std::string::npos) << r.err;
        // The volume product is complete; no display file, no temporary, and
        // the next pair is not converted.
        EXPECT_EQ(NcReader(d / output).floats("U").size(), 8u);
        EXPECT_EQ(d.listing(), listing_of({kInput, output, "fort.81", "infiles", "outfiles", "second_analysis.w"}));
    }
}

struct HeightCase {
    const char* name;
    float z0, dz;
};
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

class WriteNetcdfLevelHeight : public ::testing::TestWithParam<HeightCase> {};

// A level whose height in metres cannot be written in five digits refuses
// the wind file; the maximum-reflectivity file is still written and the run
// goes on with the next pair.
TEST_P(WriteNetcdfLevelHeight, OutsideTheNameRangeRefusesTheWindFile) {
    TempDir dir;
    TestAnalysis a = display_analysis(2, 2, 3);
    a.header.reals[9] = GetParam().z0;
    a.header.reals[6] = GetParam().dz;
    a.write(dir / kInput);
    a.write(dir / "second_analysis.w");
    const VolcastRun r = run_volcast_in(dir, {kInput, "second_analysis.w"}, {kOutput, "second.nc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(kWinds), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(NcReader(dir / kMaxdbz).doubles("MAXREFLECTIVITY").size(), 4u);
    EXPECT_TRUE(dir.exists("second.nc"));
    EXPECT_EQ(dir.listing(),
              listing_of({kInput, kOutput, kMaxdbz, "fort.81", "infiles", "outfiles", "second.nc", "second_analysis.w"}));
}

INSTANTIATE_TEST_SUITE_P(Heights, WriteNetcdfLevelHeight,
                         ::testing::Values(HeightCase{"Above99999", 0.0f, 50.0f},       // level 3 at 100 km
                                           HeightCase{"Negative", -1.5f, 0.5f},          // level 2 at -1.0 km
                                           HeightCase{"RoundsTo100000", 0.0f, 99.9996f},   // 99999.6 m
                                           // Every level at 1 km: the names would clash.
                                           HeightCase{"EqualHeights", 1.0f, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Equal heights are refused with what is wrong in the analysis, not with the
// library's message about a name in use.
TEST_F(WriteNetcdf, EqualLevelHeightsAreNamedAsTheFault) {
    TestAnalysis a = display_analysis(2, 2, 3);
    a.header.reals[6] = 0.0f;  // dz
    a.header.reals[9] = 1.0f;  // every level at 1 km
    const VolcastRun r = run(a);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "volcast: " + kWinds + ": levels 2 and 3 of the analysis both lie at 1000 m: their variables "
                     "would have the same name u_01000\n");
}

// Each product is its own: when the volume product cannot be written (its
// directory is missing, its name is blank, it names the analysis being
// read), the display products of the analysis are still written, and the
// run goes on to end with status 1.
TEST_F(WriteNetcdf, DisplayProductsDoNotDependOnTheVolumeProduct) {
    struct Case {
        const char* what;
        std::string output;
        std::string message;
        std::string maxdbz, winds;  // the display products' names from the output's first 13 characters
    };
    const Case cases[] = {
        {"missing directory", "180910abc1230/vol.nc", "volcast: 180910abc1230/vol.nc: cannot create: ", kMaxdbz, kWinds},
        {"blank output name", "", "volcast: outfiles: line 1: no output file name\n",
         "ZEPRAMaxdb_             z.nc", "ZEPRAWindComponents_             z.nc"},
        {"the analysis itself", kInput, "volcast: " + kInput + ": is the file being read (" + kInput + "); refused\n",
         "ZEPRAMaxdb_180910abc1230z.nc", "ZEPRAWindComponents_180910abc1230z.nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        TestAnalysis a = display_analysis(3, 2, 2);
        a.write(d / kInput);
        const std::string before = read_file(d / kInput);
        const VolcastRun r = run_volcast_in(d, {kInput}, {c.output});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
        EXPECT_EQ(read_file(d / kInput), before);
        EXPECT_EQ(NcReader(d / c.maxdbz).doubles("MAXREFLECTIVITY").size(), 6u);
        EXPECT_EQ(NcReader(d / c.winds).var_names().size(), 5u);
        EXPECT_NE(r.out.find("YYYY = "), std::string::npos);
    }
}

// A settings file that exists but cannot be read gives one warning and a
// product without settings attributes; the run's status is not changed.
TEST_F(WriteNetcdf, UnreadableSettingsFileIsAWarning) {
    std::filesystem::create_directory(dir / "parameters.txt");
    const VolcastRun r = run(display_analysis(3, 2, 2));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "volcast: parameters.txt: cannot read the settings file: a directory, not a regular file; the product has no settings attributes\n");
    EXPECT_EQ(NcReader(dir / kOutput).natts(NC_GLOBAL), 38);
    EXPECT_TRUE(dir.exists(kMaxdbz));
}

}  // namespace
}  // namespace radar::testing

// The CF copies volcast --cf and legcast --cf write beside their products
// from the grids in memory: the same copy as cfcast makes from the product
// file (every value, attribute and storage setting; only the source and the
// history tell the writers apart), every other output byte for byte what a
// run without --cf makes, and a copy that cannot be written failing alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cf/cfcast.h"
#include "support/cf_fixture.h"
#include "profile/legcast.h"
#include "stormgen/storm.h"
#include "version.h"
#include "volume/volcast.h"

namespace radar::testing {
namespace {

namespace fs = std::filesystem;

// An 18-character input name: the display products are written too.
const std::string kVolumeInput = "050828xyz1230_xy.w";
const std::string kVolume = "050828xyz1230_xy.nc";
const std::string kVolumeCopy = "050828xyz1230_xy_cf.nc";
const std::string kMaxdbz = "ZEPRAMaxdb_050828xyz1230z.nc";
const std::string kWind = "ZEPRAWindComponents_050828xyz1230z.nc";
const std::vector<std::string> kCopies{kVolumeCopy, "ZEPRAMaxdb_050828xyz1230z_cf.nc",
                                       "ZEPRAWindComponents_050828xyz1230z_cf.nc"};

struct ConverterRun {
    int status = 0;
    std::string out, err;
};

RunSettings plain() { return {}; }

RunSettings with_cf(const std::string& program) {
    RunSettings s;
    s.summary = true;
    s.cf.wanted = true;
    s.cf.command = {program, "--cf"};
    return s;
}

ConverterRun volcast(const TempDir& dir, const RunSettings& settings) {
    std::ostringstream out, err;
    ConverterRun r;
    r.status = run_volcast(dir.path(), out, err, settings);
    r.out = out.str();
    r.err = err.str();
    return r;
}

ConverterRun legcast(const TempDir& dir, const RunSettings& settings) {
    std::ostringstream out, err;
    ConverterRun r;
    r.status = run_legcast(dir.path(), "", out, err, settings);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The last line of a run's error stream: the summary.
std::string summary_of(const ConverterRun& r) {
    const auto lines = lines_of(r.err);
    return lines.empty() ? "" : lines.back().substr(0, lines.back().rfind(','));
}

// A generated storm with gaps, holes and shadows, in the encoding `iuv`.
StormSettings small_storm(int iuv, int imax, int jmax, int kmax) {
    StormSettings s;
    s.imax = imax;
    s.jmax = jmax;
    s.kmax = kmax;
    s.iuv = iuv;
    s.gap_fraction = 0.05f;
    return s;
}

// Writes the volume analysis (and the settings file when given) into both
// directories, the one run without --cf and the one run with it.
void prepare_volume(const TempDir& dir, const StormSettings& s, const Header& h, const std::string& parameters) {
    write_storm(dir / kVolumeInput, h, s);
    dir.write("infiles", kVolumeInput + "\n");
    dir.write("outfiles", kVolume + "\n");
    if (!parameters.empty()) dir.write("parameters.txt", parameters);
}

// The dump of a copy (every value exactly, and the storage) without what
// tells its writers apart: the file's name, the source and the history.
std::string dump_without_writer(const fs::path& copy) {
    std::string out;
    for (const auto& line : lines_of(ncdump("-s -p 9,17", copy))) {
        if (line.rfind("netcdf ", 0) == 0 || line.find(":source = ") != std::string::npos ||
            line.find(":history = ") != std::string::npos) {
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// cfcast's copy of `product`, read back from the product file.
fs::path cfcast_copy(const TempDir& dir, const std::string& product) {
    const fs::path copy = dir / ("cfcast-" + product);
    const std::vector<std::string> args{"-o", copy.string(), (dir / product).string()};
    std::ostringstream out, err;
    EXPECT_EQ(run_cfcast(args, out, err), 0) << err.str();
    return copy;
}

// Every file of the run without --cf is in the other directory, the same
// bytes, and the other directory holds the copies besides.
void expect_same_files(const TempDir& without, const TempDir& with, const std::vector<std::string>& copies) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(without.path())) names.push_back(entry.path().filename().string());
    for (const auto& name : names) EXPECT_EQ(with.read(name), without.read(name)) << name;
    names.insert(names.end(), copies.begin(), copies.end());
    EXPECT_EQ(with.listing(), listing_of(names));
}

// The run's diagnostics with the line of each copy taken out.
std::string without_copy_lines(const std::string& out) {
    std::string kept;
    for (const auto& line : lines_of(out)) {
        if (line.find(" -> ") == std::string::npos) kept += line + "\n";
    }
    return kept;
}

// ------------------------------------------------------------ volcast --cf

TEST(ConverterCopy, VolcastCopyIsCfcastsCopyAndTheProductsStayAsTheyWere) {
    struct Case {
        const char* what;
        int iuv;
        bool settings;
    };
    const Case cases[] = {
        {"wind encoding, with settings", 0, true},
        {"wind encoding, without settings", 0, false},
        {"RUV encoding, with settings", 1, true},
        {"RUV encoding, without settings", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StormSettings s = small_storm(c.iuv, 23, 17, 5);
        const std::string parameters = c.settings ? example_parameters() : "";
        TempDir without, with;
        prepare_volume(without, s, storm_header(s), parameters);
        prepare_volume(with, s, storm_header(s), parameters);

        const ConverterRun a = volcast(without, plain());
        const ConverterRun b = volcast(with, with_cf("volcast"));
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.err, "");
        EXPECT_EQ(summary_of(b), "volcast: 1 analysis read, 6 products written, 0 products failed");
        expect_same_files(without, with, kCopies);

        // One line more after each product's last line.
        std::string expected = a.out;
        for (const auto& [product, last] : {std::pair{kVolume, "PUT_VAR includeincomposite, ISTAT = 0\n"},
                                            std::pair{kMaxdbz, "PUTDBZ,ISTAT = 0\n"},
                                            std::pair{kWind, "PUTDBZ,ISTAT = 0\n"}}) {
            const std::string line = product + " -> " + cf_copy_path(product).string() + "\n";
            const auto from = product == kWind ? expected.find("ZEPRA WINDS") : 0;
            const auto at = expected.find(last, from);
            ASSERT_NE(at, std::string::npos) << product;
            expected.insert(at + std::string(last).size(), line);
        }
        EXPECT_EQ(b.out, expected);

        for (const std::string& product : {kVolume, kMaxdbz, kWind}) {
            EXPECT_EQ(dump_without_writer(with / cf_copy_path(product).string()),
                      dump_without_writer(cfcast_copy(with, product)))
                << product;
        }
        const NcReader copy(with / kVolumeCopy);
        EXPECT_EQ(copy.has_att(NC_GLOBAL, "storm_name"), c.settings);
        EXPECT_EQ(copy.attribute(NC_GLOBAL, "source").text, std::string("volcast ") + RADARCAST_VERSION);
        const std::string history = copy.attribute(NC_GLOBAL, "history").text;
        EXPECT_EQ(history.substr(history.find(": ")), ": volcast --cf");
        // The derived winds are written too, with gaps where u is missing.
        const auto speed = copy.floats("WIND_SPEED");
        EXPECT_GT(std::count(speed.begin(), speed.end(), kMissing), 0);
        EXPECT_GT(std::count_if(speed.begin(), speed.end(), [](float v) { return v > 0.0f; }), 0);
    }
}

// The level given with --deflate, and level 0 (no deflate) still the same
// values as cfcast's copy at level 0.
TEST(ConverterCopy, VolcastCopyTakesTheDeflateLevel) {
    const StormSettings s = small_storm(0, 12, 9, 3);
    TempDir dir;
    prepare_volume(dir, s, storm_header(s), example_parameters());
    for (int level : {0, 6}) {
        SCOPED_TRACE(level);
        RunSettings settings = with_cf("volcast");
        settings.cf.deflate = level;
        ASSERT_EQ(volcast(dir, settings).status, 0);
        const std::string dump = ncdump("-s -h", dir / kVolumeCopy);
        EXPECT_EQ(dump.find("U:_DeflateLevel = 6 ;") != std::string::npos, level == 6) << dump;
        EXPECT_EQ(dump.find("_DeflateLevel") != std::string::npos, level != 0) << dump;
    }
}

// ------------------------------------------------------------ legcast --cf

// Both legs in one run: an inbound leg of known values (RUV) and an
// outbound leg of a generated storm (wind encoding).
TEST(ConverterCopy, LegcastCopiesAreCfcastsCopiesAndTheProductsStayAsTheyWere) {
    const std::string inbound = leg_name("inbound");
    const std::string outbound = leg_name("outward", ".w");
    TempDir without, with;
    for (const TempDir* dir : {&without, &with}) {
        ProfileAnalysis a(6, 2, 4);
        a.set_missing(2, 1, 3);
        a.set_missing(5, 2, 1);
        a.write(*dir / inbound);
        const StormSettings s = small_storm(0, 30, 2, 5);
        write_storm(*dir / outbound, storm_header(s), s);
        dir->write("aziradin", track_text(distinct_track(0.0f)));
        dir->write("aziradout", track_text(distinct_track(0.5f)));
        dir->write("infiles_profile", inbound + "\n" + outbound + "\n");
        dir->write("outfiles_profile", "leg_in.nc\nleg_out.nc\n");
    }
    const ConverterRun a = legcast(without, plain());
    const ConverterRun b = legcast(with, with_cf("legcast"));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(summary_of(b), "legcast: 2 analyses read, 4 products written, 0 products failed");
    expect_same_files(without, with, {"leg_in_cf.nc", "leg_out_cf.nc"});
    EXPECT_EQ(without_copy_lines(b.out), a.out);
    EXPECT_NE(b.out.find("leg_in.nc -> leg_in_cf.nc\n"), std::string::npos);
    EXPECT_NE(b.out.find("leg_out.nc -> leg_out_cf.nc\n"), std::string::npos);

    for (const char* product : {"leg_in", "leg_out"}) {
        SCOPED_TRACE(product);
        const std::string name = std::string(product) + ".nc";
        EXPECT_EQ(dump_without_writer(with / (std::string(product) + "_cf.nc")),
                  dump_without_writer(cfcast_copy(with, name)));
        const NcReader copy(with / (std::string(product) + "_cf.nc"));
        EXPECT_EQ(copy.attribute(NC_GLOBAL, "source").text, std::string("legcast ") + RADARCAST_VERSION);
    }
    // Each copy holds its own leg: its row and its flight track.
    EXPECT_NE(NcReader(with / "leg_in_cf.nc").floats("azimuth"), NcReader(with / "leg_out_cf.nc").floats("azimuth"));
}

// ------------------------------------------------------------ failures

// A copy that cannot be written is a product failure of its own: one line,
// exit status 1, nothing under its name; the product, the display products
// and the diagnostics are those of a run without --cf.
TEST(ConverterCopy, VolcastCopyThatFailsLeavesEverythingElseAsWithoutCf) {
    struct Case {
        const char* what;
        const char* fltname;
        std::size_t in_the_way;  // the copy whose name a directory takes, or none (3)
        std::size_t failed;      // the copy that fails
        const char* message;
    };
    const Case cases[] = {
        {"a directory under the copy's name", "050828I1", 0, 0, "volcast: 050828xyz1230_xy_cf.nc: "},
        {"a FLTNAME that is no calendar date", "050230I1", 3, 0,
         "volcast: 050828xyz1230_xy_cf.nc: FLTNAME '050230I1': 2005-02-30 is not a calendar date"},
        {"a directory under the wind copy's name", "050828I1", 2, 2,
         "volcast: ZEPRAWindComponents_050828xyz1230z_cf.nc: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StormSettings s = small_storm(1, 12, 9, 3);
        Header h = storm_header(s);
        h.text[1] = c.fltname;
        TempDir without, with;
        prepare_volume(without, s, h, example_parameters());
        prepare_volume(with, s, h, example_parameters());
        if (c.in_the_way < kCopies.size()) {
            fs::create_directory(without / kCopies[c.in_the_way]);
            fs::create_directory(with / kCopies[c.in_the_way]);
        }
        const ConverterRun a = volcast(without, plain());
        const ConverterRun b = volcast(with, with_cf("volcast"));
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 1);
        const auto lines = lines_of(b.err);
        ASSERT_EQ(lines.size(), 2u) << b.err;
        EXPECT_EQ(lines[0].rfind(c.message, 0), 0u) << lines[0];
        EXPECT_EQ(summary_of(b), "volcast: 1 analysis read, 5 products written, 1 product failed");
        std::vector<std::string> written;
        for (std::size_t n = 0; n < kCopies.size(); ++n) {
            if (n != c.failed) written.push_back(kCopies[n]);
        }
        expect_same_files(without, with, written);
        EXPECT_EQ(without_copy_lines(b.out), a.out);
        if (c.in_the_way < kCopies.size()) {
            EXPECT_TRUE(fs::is_empty(with / kCopies[c.in_the_way]));
        }
    }
}

// A volume product that cannot be written gets no copy: the run says what
// it says without --cf.
TEST(ConverterCopy, NoCopyOfAVolumeProductThatFailed) {
    const StormSettings s = small_storm(0, 12, 9, 3);
    TempDir without, with;
    for (const TempDir* dir : {&without, &with}) {
        prepare_volume(*dir, s, storm_header(s), "");
        dir->write("outfiles", "no-such-dir/" + kVolume + "\n");
    }
    RunSettings summed = plain();
    summed.summary = true;
    const ConverterRun a = volcast(without, summed);
    const ConverterRun b = volcast(with, with_cf("volcast"));
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(summary_of(b), summary_of(a));
    EXPECT_EQ(lines_of(b.err).front(), lines_of(a.err).front());
    EXPECT_EQ(b.out, a.out);
    expect_same_files(without, with, {});
}

// The first leg's copy is in the way of a directory; the run goes on with
// the second leg and its copy.
TEST(ConverterCopy, LegcastCopyThatFailsEndsNothingElse) {
    TempDir without, with;
    for (const TempDir* dir : {&without, &with}) {
        for (const char* leg : {"inbound", "outward"}) {
            ProfileAnalysis a(5, 2, 3);
            a.write(*dir / leg_name(leg));
        }
        dir->write("aziradin", track_text(distinct_track(0.0f)));
        dir->write("aziradout", track_text(distinct_track(0.5f)));
        dir->write("infiles_profile", leg_name("inbound") + "\n" + leg_name("outward") + "\n");
        dir->write("outfiles_profile", "leg_in.nc\nleg_out.nc\n");
        fs::create_directory(*dir / "leg_in_cf.nc");
    }
    const ConverterRun a = legcast(without, plain());
    const ConverterRun b = legcast(with, with_cf("legcast"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 1);
    const auto lines = lines_of(b.err);
    ASSERT_EQ(lines.size(), 2u) << b.err;
    EXPECT_EQ(lines[0].rfind("legcast: leg_in_cf.nc: ", 0), 0u) << lines[0];
    EXPECT_EQ(summary_of(b), "legcast: 2 analyses read, 3 products written, 1 product failed");
    expect_same_files(without, with, {"leg_out_cf.nc"});
    EXPECT_EQ(without_copy_lines(b.out), a.out);
    EXPECT_TRUE(fs::is_empty(with / "leg_in_cf.nc"));
    EXPECT_EQ(dump_without_writer(with / "leg_out_cf.nc"), dump_without_writer(cfcast_copy(with, "leg_out.nc")));
}

}  // namespace
}  // namespace radar::testing

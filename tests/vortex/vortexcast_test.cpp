// vortexcast on products volcast made of generated storms: the structure
// file and the CSV line hold the storm's known answers, a CF copy gives the
// same numbers, a leaning vortex its tilt, a southern storm the same
// numbers in the cyclonic sense; bad inputs fail alone with one line, bad
// command lines with a usage line and nothing written; xarray reads the file.
#include "vortex/vortexcast.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cf/cfcast.h"
#include "naming/product_names.h"
#include "stormgen/storm.h"
#include "support/storm_volume.h"
#include "support/analysis_fixture.h"
#include "support/nc_read_back.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::vortex {
namespace {

using testing::NcReader;
using testing::TempDir;

// What one in-process run gave back. The tests below expect status 0 when each product worked or
// help was asked for, 1 when a product failed, and 2 when the command line itself was refused.
struct Outcome {
    int status;
    std::string out, err;
};

// Calls run_vortexcast directly with string streams, so no process is started and a test can
// compare the whole text of either stream, down to the last newline.
Outcome vortexcast(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = run_vortexcast(args, out, err);
    return {status, out.str(), err.str()};
}

// A clear storm (nothing missing) of 100 x 100 columns of 2 km, levels of
// 0.5 km from 0.5 to 8.5 km, winds as floats.
StormSettings clear_storm() {
    // The qualification matters: inside this namespace a bare clear_storm finds the function being
    // defined here, which takes no arguments and hides the helper of the same name.
    StormSettings s = testing::clear_storm(100, 2.0f);
    // Level k lies at 0.5 + 0.5 k km, so 17 levels end at 8.5 km. The heights of 2 and 8 km, which
    // the slope and tilt checks rest on, are then levels themselves (k = 3 and k = 15).
    s.kmax = 17;
    s.iuv = 1;
    return s;
}

// The storm written and converted by volcast into dir/STEM.nc.
std::filesystem::path product(const TempDir& dir, const StormSettings& s, const std::string& stem,
                              float latitude = 26.5f, bool settings = false) {
    // The latitude goes into the header alone, and has to be there before write_storm is called
    // with it. The settings s stay the same for a northern and a southern storm.
    Header h = storm_header(s);
    h.reals[2] = latitude;
    write_storm(dir / (stem + ".w"), h, s);
    // The settings file must lie in the directory before volcast runs there; written later it
    // could not reach the product.
    if (settings) dir.write("parameters.txt", testing::example_parameters());
    const testing::VolcastRun r = testing::run_volcast_in(dir, {stem + ".w"}, {stem + ".nc"});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a path. A failed conversion is recorded and the path is still handed back,
    // perhaps to a file that does not exist.
    EXPECT_EQ(r.status, 0) << r.err;
    return dir / (stem + ".nc");
}

// The CSV's lines as maps from the header's names to the fields.
std::vector<std::map<std::string, std::string>> table(const std::string& csv) {
    // Empty output gives an empty table rather than a failure, so callers check the number of rows
    // or use at(0), which throws when there is none.
    const auto lines = testing::lines_of(csv);
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    // Splits at each comma and knows no quoting, so a path with a comma in it would shift the
    // fields after it; the count check against the header would then report the line.
    auto split = [](const std::string& line) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream in(line);
        while (std::getline(in, field, ',')) f.push_back(field);
        // getline yields nothing after a final comma: "a,b," would give two fields instead of
        // three. Empty values are real here, the tilt without a search being one, so the last one
        // is put back.
        if (!line.empty() && line.back() == ',') f.emplace_back();
        return f;
    };
    const auto names = split(lines[0]);
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const auto fields = split(lines[n]);
        EXPECT_EQ(fields.size(), names.size()) << lines[n];
        std::map<std::string, std::string> row;
        // Bounded by both lengths, so a short line is reported above and not read past its end. A
        // name left without a field is absent from the map, and at() throws for it in the tests.
        for (std::size_t m = 0; m < names.size() && m < fields.size(); ++m) row[names[m]] = fields[m];
        rows.push_back(row);
    }
    return rows;
}

// The storm's weakening with height, a Gaussian of scale 12 km: 1 at the ground and exp(-1/36) =
// 0.973 at 2 km.
double decay(double z) { return std::exp(-(z / 12.0) * (z / 12.0)); }

// The smaller angle between two bearings in degrees, 0 to 180, so that a pair on either side of
// north compares as close: 350 and 10 differ by 340, which gives min(340, 20) = 20.
double angle_between(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Runs one northern and one southern storm with the default options and checks the CSV line first,
// then the structure file against both the formulas and that line.
TEST(Vortexcast, StructureFileAndLineHoldTheStormsKnownAnswers) {
    struct Case {
        float latitude, max_azimuth;
    };
    for (const Case c : {Case{26.5f, 45.0f}, Case{-15.0f, 200.0f}}) {
        SCOPED_TRACE(c.latitude);
        TempDir dir;
        StormSettings s = clear_storm();
        s.max_azimuth_deg = c.max_azimuth;
        const auto path = product(dir, s, "storm", c.latitude);
        const Outcome r = vortexcast({path.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto rows = table(r.out);
        ASSERT_EQ(rows.size(), 1u) << r.out;
        const auto& row = rows[0];
        EXPECT_EQ(row.at("product"), path.string());
        EXPECT_EQ(row.at("storm"), "KATRINA");
        EXPECT_EQ(row.at("flight"), "050828I1");
        EXPECT_EQ(row.at("time"), "2005-08-28T12:45:00Z");
        // At 2 km: R = 30 + 0.8 * 2 = 31.6 km, the mean profile's peak on the
        // rings of 2 km vmax decay (30 / 31.6)... at 32 km: (32/31.6)^-0.6.
        const double peak = 55.0 * decay(2.0) / 1.25 * std::pow(32.0 / 31.6, -0.6);
        // In numbers: 55 x 0.973 / 1.25 = 42.8 m/s at R itself, times 0.992 on the 32 km ring, is
        // about 42.5, with 0.85 allowed. The 30 km ring has 30 / 31.6 of the 42.8, about 40.6, so
        // 32 km is the peak. The value is positive in both hemispheres.
        EXPECT_NEAR(std::stod(row.at("vmax_m_s")), peak, 0.02 * peak);
        // The RMW is one of the rings, which lie at even kilometres, so 31.6 cannot be met
        // exactly; one ring spacing is allowed.
        EXPECT_LE(std::fabs(std::stod(row.at("rmw_km")) - 31.6), 2.0);
        EXPECT_LE(angle_between(std::stod(row.at("vt_wn1_phase_deg")), static_cast<double>(c.max_azimuth)), 10.0);
        // The asymmetry 0.25 over 1 + 0.25 leaves a fifth of 55 x 0.973, about 10.7 m/s.
        EXPECT_NEAR(std::stod(row.at("vt_wn1_amplitude_m_s")), 55.0 * decay(2.0) * 0.25 / 1.25, 0.6);
        EXPECT_EQ(row.at("coverage_at_rmw"), "1.0000");
        EXPECT_EQ(row.at("tilt_km"), "");  // no --find-centre
        EXPECT_EQ(row.at("tilt_bearing_deg"), "");
        // The formula's radii are 31.6 km at 2 km and 36.4 km at 8 km, so 4.8 / 6 = 0.8. Each
        // measured radius may be a ring of 2 km off, which allows an error of 4 / 6. Rings 32 and
        // 36, for example, give 0.67.
        EXPECT_NEAR(std::stod(row.at("rmw_slope_km_per_km")), 0.8, 2.0 * 2.0 / 6.0);
        EXPECT_LE(std::fabs(std::stod(row.at("max_mean_reflectivity_radius_km")) - 31.6), 4.0);
        // Exact equality holds because 26.5 and -15 have exact binary values and survive the
        // printing to 4 decimals unchanged.
        EXPECT_EQ(std::stod(row.at("centre_latitude")), c.latitude);  // the origin, to 4 decimals
        EXPECT_EQ(row.at("centre_longitude"), "-88.2500");

        const NcReader f(dir / "storm_vortex.nc");
        EXPECT_EQ(f.format(), NC_FORMAT_NETCDF4_CLASSIC);
        EXPECT_EQ(f.dim_length("time"), 1u);
        EXPECT_EQ(f.dim_length("height"), 17u);
        EXPECT_EQ(f.dim_length("radius"), 50u);  // 99 km to the grid's outer cell centres: r = 0 .. 98
        EXPECT_EQ(f.var_dims("tangential_wind"), (std::vector<std::string>{"time", "height", "radius"}));
        EXPECT_EQ(f.var_dims("vmax"), (std::vector<std::string>{"time", "height"}));
        EXPECT_EQ(f.var_dims("tilt"), (std::vector<std::string>{"time"}));
        const auto vmax = f.floats("vmax"), height = f.floats("height"), vt = f.floats("tangential_wind");
        // Fixes index 3 as the 2 km level, which the comparisons with the CSV line below depend
        // on.
        EXPECT_EQ(height[3], 2.0f);
        // The line holds rounded text and the file a float, so they may differ by half a unit in
        // the third decimal.
        EXPECT_NEAR(vmax[3], std::stod(row.at("vmax_m_s")), 5e-4);
        // The means keep the counter-clockwise sense: negative in the south.
        const std::size_t ring_32 = 3 * 50 + 16;
        // Radius varies fastest: level 3 of 50 rings plus ring 16 (32 km) is element 166.
        // Comparing the two signs as booleans demands a negative wind in the south and also
        // forbids one in the north.
        EXPECT_EQ(vt[ring_32] < 0.0f, c.latitude < 0.0f) << vt[ring_32];
        // Source 0 at each of the 17 levels marks a centre taken from the origin without a search;
        // the --find-centre test expects 1.
        EXPECT_EQ(f.ints("centre_source"), std::vector<int>(17, 0));
        EXPECT_NEAR(f.floats("centre_latitude")[0], c.latitude, 1e-5);
        EXPECT_EQ(dir.exists("storm_vortex.nc"), true);
    }
}

// Converts one product with cfcast and reduces both files. The two structures get different names,
// storm_vortex.nc and storm_cf_vortex.nc, and so can share the directory.
TEST(Vortexcast, CfCopyGivesTheSameStructure) {
    TempDir dir;
    const auto path = product(dir, clear_storm(), "storm");
    std::ostringstream o, e;
    ASSERT_EQ(run_cfcast(std::vector<std::string>{path.string()}, o, e), 0) << e.str();
    const Outcome a = vortexcast({path.string()});
    const Outcome b = vortexcast({(dir / "storm_cf.nc").string()});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    auto ra = table(a.out), rb = table(b.out);
    ASSERT_EQ(ra.size(), 1u);
    ASSERT_EQ(rb.size(), 1u);
    // The product column holds the input's path, the one field that has to differ between the
    // runs.
    ra[0].erase("product");
    rb[0].erase("product");
    EXPECT_EQ(ra[0], rb[0]);
    const NcReader fa(dir / "storm_vortex.nc"), fb(dir / "storm_cf_vortex.nc");
    for (const auto& name : fa.var_names()) {
        // Exact comparison works even where values are missing, since they are stored as the
        // number -999.9; a NaN would not equal itself. Variables of other types are passed over.
        if (fa.var_type(name) == NC_FLOAT) {
            EXPECT_EQ(fa.floats(name), fb.floats(name)) << name;
        }
    }
}

TEST(Vortexcast, GzippedProductGivesTheSameStructure) {
    // Two directories are needed because storm.nc and storm.nc.gz both lead to the name
    // storm_vortex.nc.
    TempDir dir, zipped;
    const auto path = product(dir, clear_storm(), "storm");
    ASSERT_EQ(std::system(("gzip -c " + testing::quoted(path) + " > " + testing::quoted(zipped / "storm.nc.gz")).c_str()),
              0);
    const Outcome a = vortexcast({path.string()});
    const Outcome b = vortexcast({(zipped / "storm.nc.gz").string()});
    ASSERT_EQ(b.status, 0) << b.err;
    auto ra = table(a.out), rb = table(b.out);
    ra.at(0).erase("product");
    rb.at(0).erase("product");
    EXPECT_EQ(ra[0], rb[0]);
    // The full listing also shows that no unzipped copy is left beside the compressed product.
    EXPECT_EQ(zipped.listing(), "storm.nc.gz\nstorm_vortex.nc\n");
    const NcReader fa(dir / "storm_vortex.nc"), fb(zipped / "storm_vortex.nc");
    EXPECT_EQ(fa.floats("tangential_wind"), fb.floats("tangential_wind"));
}

TEST(Vortexcast, LeaningVortexHasItsTiltWithFindCentre) {
    TempDir dir;
    StormSettings s = clear_storm();
    // The lean carries the centre 8.5 km east and 4.25 km south at the top level. With 160 columns
    // of 2 km the outer cell centres lie at 159 km, still 150.5 km from that centre.
    s.imax = s.jmax = 160;
    s.tilt_x = 1.0f;  // km per km of height: 6 km east and 3 km south from 2 to 8 km
    s.tilt_y = -0.5f;
    s.melting_level_km = 12.0f;  // echo everywhere up to 8.5 km: the finder needs the wind all about
    const auto path = product(dir, s, "lean");
    const Outcome r = vortexcast({"--find-centre", path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto row = table(r.out).at(0);
    // The expected distance is the square root of 36 + 9, about 6.7 km, between the centres at 2
    // and 8 km.
    EXPECT_NEAR(std::stod(row.at("tilt_km")), std::hypot(6.0, 3.0), 1.5);
    // A compass bearing takes east as atan2's first argument and north as its second: atan2(6, -3)
    // is 116.6 degrees, east-south-east.
    EXPECT_LE(angle_between(std::stod(row.at("tilt_bearing_deg")), std::atan2(6.0, -3.0) * 180.0 / M_PI), 10.0);
    const NcReader f(dir / "lean_vortex.nc");
    const auto x = f.floats("centre_x"), y = f.floats("centre_y"), z = f.floats("height");
    const auto source = f.ints("centre_source");
    for (std::size_t k = 0; k < z.size(); ++k) {
        // Each level must have found its own centre; a fallback to the origin would carry another
        // source number.
        EXPECT_EQ(source[k], 1) << z[k];
        EXPECT_NEAR(x[k], z[k], 1.0) << z[k];
        EXPECT_NEAR(y[k], -0.5f * z[k], 1.0) << z[k];
    }
    // About the leaning centre the RMW is the storm's at every height.
    const auto rmw = f.floats("rmw");
    for (std::size_t k = 0; k < z.size(); ++k) {
        EXPECT_LE(std::fabs(static_cast<double>(rmw[k]) - (30.0 + 0.8 * static_cast<double>(z[k]))), 2.0) << z[k];
    }
}

TEST(Vortexcast, StormRelativeTakesOutTheRecordedMotionAndNeedsIt) {
    TempDir dir;
    StormSettings s = clear_storm();
    s.motion_u = 2.5f;  // as the example settings file records it
    s.motion_v = -1.0f;
    const auto recorded = product(dir, s, "moving", 26.5f, true);
    const Outcome r = vortexcast({"--storm-relative", recorded.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto row = table(r.out).at(0);
    // Without the motion, wavenumber one is the storm's own asymmetry.
    EXPECT_NEAR(std::stod(row.at("vt_wn1_amplitude_m_s")), 55.0 * decay(2.0) * 0.25 / 1.25, 0.6);
    // The tolerances are tight enough to notice the motion. Left in, its 2.7 m/s would add a
    // wavenumber one that peaks near bearing 202, almost opposite the storm's 45, pulling the
    // amplitude from 10.7 to about 8.3 m/s and turning the phase by about 7 degrees.
    EXPECT_LE(angle_between(std::stod(row.at("vt_wn1_phase_deg")), 45.0), 5.0);
    const NcReader f(dir / "moving_vortex.nc");
    EXPECT_EQ(f.attribute(NC_GLOBAL, "storm_relative").text, "yes");

    // The same moving storm converted without a settings file: the motion is in its winds but not
    // on record, and the run must refuse rather than take it as zero.
    TempDir bare;
    const auto unrecorded = product(bare, s, "moving");
    const Outcome refused = vortexcast({"--storm-relative", unrecorded.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vortexcast: " + unrecorded.string() +
                               ": --storm-relative: the product records no storm motion (its settings' EASTWARD and "
                               "NORTHWARD STORM MOTION (METERS PER SECOND))\n");
    EXPECT_FALSE(bare.exists("moving_vortex.nc"));
}

TEST(Vortexcast, BadInputsFailAloneWithOneLineEach) {
    TempDir dir;
    const auto good = product(dir, clear_storm(), "good");
    dir.write("text.nc", "not a netCDF file\n");
    // Opening a FIFO for reading blocks until a writer comes, so the program has to look at the
    // file's type before opening it, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.nc").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.nc");
    std::filesystem::create_directory(dir / "taken_vortex.nc");  // the structure's name is a directory
    std::filesystem::copy_file(good, dir / "taken.nc");
    // The product cut short, as a file and as gzip data.
    const std::string bytes = testing::read_file(good);
    dir.write("short.nc", bytes.substr(0, bytes.size() * 9 / 10));
    // A shell pipeline returns the status of its last command, so this checks head; gzip may be
    // stopped by the closed pipe without failing the step.
    ASSERT_EQ(std::system(("gzip -c " + testing::quoted(good) + " | head -c 20000 > " +
                           testing::quoted(dir / "short.nc.gz")).c_str()),
              0);
    struct Case {
        std::string input, named, message;  // the line names the input, or the output that failed
    };
    const std::vector<Case> cases = {
        {(dir / "missing.nc").string(), "", "No such file or directory"},
        {(dir / "text.nc").string(), "", "open"},
        {(dir / "short.nc").string(), "", "file is truncated"},
        {(dir / "short.nc.gz").string(), "", "gunzip: the gzip data ends early"},
        {(dir / "fifo.nc").string(), "", "not a regular file"},
        {(dir / "folder.nc").string(), "", "not a regular file"},
        {(dir / "taken.nc").string(), (dir / "taken_vortex.nc").string(), "Is a directory"},
    };
    // The good product comes first and the bad ones follow in the order of the cases, which lets
    // the error lines be matched to them by index.
    std::vector<std::string> args = {good.string()};
    for (const Case& c : cases) args.push_back(c.input);
    const Outcome r = vortexcast(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(table(r.out).size(), 1u) << r.out;  // the good product's line
    const auto errors = testing::lines_of(r.err);
    // ASSERT, since the loop below indexes errors by case and would run past the end if a line
    // were missing.
    ASSERT_EQ(errors.size(), cases.size()) << r.err;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const std::string named = cases[n].named.empty() ? cases[n].input : cases[n].named;
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(errors[n].rfind("vortexcast: " + named + ": ", 0), 0u) << errors[n];
        EXPECT_NE(errors[n].find(cases[n].message), std::string::npos) << errors[n];
    }
    EXPECT_TRUE(dir.exists("good_vortex.nc"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken_vortex.nc"));
    // Nothing else was left: no temporary, no structure of a failed input.
    EXPECT_EQ(dir.listing(), testing::listing_of({"fifo.nc", "folder.nc", "fort.81", "good.nc", "good.w",
                                                  "good_vortex.nc", "infiles", "outfiles", "short.nc", "short.nc.gz",
                                                  "taken.nc", "taken_vortex.nc", "text.nc"}));
}

TEST(Vortexcast, OutputsNeverReplaceAnInputOrEachOther) {
    // Two products called a.nc need two directories; with -o both structures would land in the
    // third as a_vortex.nc.
    TempDir dir, other, out;
    const auto a = product(dir, clear_storm(), "a");
    const auto b = product(other, clear_storm(), "a");
    std::filesystem::copy_file(a, dir / "c_vortex.nc");
    std::filesystem::copy_file(a, dir / "c.nc");
    // Two products with one structure's name, in one directory.
    const Outcome twice = vortexcast({"-o", out.path().string(), a.string(), b.string()});
    EXPECT_EQ(twice.status, 1);
    // The first product named keeps the structure's name and the later one is refused, with both
    // paths in the message.
    EXPECT_EQ(twice.err, "vortexcast: " + b.string() + ": its structure " + (out / "a_vortex.nc").string() +
                             " is that of " + a.string() + " already\n");
    // A structure that would replace another product of the run.
    const std::string c_vortex = (dir / "c_vortex.nc").string();
    const Outcome replace = vortexcast({(dir / "c.nc").string(), c_vortex});
    EXPECT_EQ(replace.status, 1);
    EXPECT_NE(replace.err.find("vortexcast: " + (dir / "c.nc").string() + ": its structure " + c_vortex +
                               " would replace a product of this run"),
              std::string::npos)
        << replace.err;
    // c_vortex.nc began as a copy of a.nc, so equal bytes show that the refused run left it
    // untouched.
    EXPECT_EQ(testing::read_file(dir / "c_vortex.nc"), testing::read_file(a));
}

TEST(Vortexcast, CsvFileInsteadOfStandardOutput) {
    TempDir dir;
    const auto a = product(dir, clear_storm(), "a");
    // The second product does not exist: the status becomes 1, yet the first one's row must still
    // reach the CSV file.
    const Outcome r = vortexcast({"--csv", (dir / "season.csv").string(), a.string(), (dir / "none.nc").string()});
    EXPECT_EQ(r.status, 1);
    // With the table going to a file, standard output carries one "product -> structure" line for
    // each product that worked.
    EXPECT_EQ(r.out, a.string() + " -> " + (dir / "a_vortex.nc").string() + "\n");
    const auto rows = table(dir.read("season.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("product"), a.string());
}

TEST(Vortexcast, StructuresAreNamedAfterTheirProducts) {
    // A final .nc or .nc.gz is dropped before _vortex.nc is added. A .gz without .nc before it
    // stays, and so does a name that is nothing but .nc, which would otherwise leave no stem.
    const std::pair<const char*, const char*> cases[] = {
        {"a/050828xyz1230_xy.nc", "a/050828xyz1230_xy_vortex.nc"},
        {"050828xyz1230_xy_cf.nc", "050828xyz1230_xy_cf_vortex.nc"},
        {"b/050828xyz1230_xy.nc.gz", "b/050828xyz1230_xy_vortex.nc"},
        {"volume", "volume_vortex.nc"},
        {"x.gz", "x.gz_vortex.nc"},
        {".nc", ".nc_vortex.nc"},
    };
    for (const auto& [product, structure] : cases) {
        EXPECT_EQ(vortex_structure_path(product), std::filesystem::path(structure)) << product;
    }
}

TEST(Vortexcast, BadCommandLinesAreRefusedWithNothingWritten) {
    TempDir dir;
    // One byte that is no netCDF file: if a bad command line got as far as opening the product,
    // the status would be 1 and not the expected 2.
    dir.write("a.nc", "x");
    const std::string a = (dir / "a.nc").string();
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no product named"},
        {{"--bogus", a}, "unknown option '--bogus'"},
        {{"--coverage", "0", a}, "--coverage: bad value '0'"},
        {{"--coverage", "1.5", a}, "--coverage: bad value '1.5'"},
        {{"--coverage", "abc", a}, "--coverage: bad value 'abc'"},
        {{"--dr", "0", a}, "--dr: bad value '0'"},
        {{"--dr", "nan", a}, "--dr: bad value 'nan'"},
        {{"--height", "2km", a}, "--height: bad value '2km'"},
        {{"--tilt-heights", "8,2", a}, "--tilt-heights: bad value '8,2'"},
        {{"--tilt-heights", "2", a}, "--tilt-heights: bad value '2'"},
        {{"--centre-within", "-5", a}, "--centre-within: bad value '-5'"},
        {{"--dr"}, "--dr: missing value"},
        {{"-o", (dir / "nowhere").string(), a}, "not a directory"},
        {{"--csv", a, a}, "is one of the products"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome r = vortexcast(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        EXPECT_EQ(r.err.rfind("vortexcast: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; usage: vortexcast "), std::string::npos) << r.err;
        EXPECT_EQ(testing::lines_of(r.err).size(), 1u) << r.err;
        // Run after each case, so a stray output is blamed on the command line that made it.
        EXPECT_EQ(dir.listing(), "a.nc\n") << message;
    }
    // Help is a success and goes to standard output, beginning with the same usage text that
    // refusals carry on the error stream.
    const Outcome help = vortexcast({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string(kVortexUsage) + "\n", 0), 0u);
}

TEST(Vortexcast, XarrayReadsTheStructure) {
    TempDir dir;
    const auto path = product(dir, clear_storm(), "storm");
    ASSERT_EQ(vortexcast({path.string()}).status, 0);
    // The script reads the file by its metadata alone. xarray turns fill values into NaN and skips
    // them in max and argmax, and sel needs a height of exactly 2.0. For this northern storm the
    // largest mean wind is also the cyclonic maximum, so it can be held against rmw and vmax.
    dir.write("check.py", R"(import sys
import numpy as np
import xarray as xr
ds = xr.open_dataset(sys.argv[1])
print("time =", np.datetime_as_string(ds.time.values[0], unit="s"))
print("dims =", " ".join(ds.tangential_wind.dims))
vt = ds.tangential_wind.sel(height=2.0).isel(time=0)
print("rmw =", float(vt.radius[int(vt.argmax())]))
print("vmax = %.4f" % float(vt.max()))
print("filled =", int(np.isnan(ds.tangential_wind_wn1_phase.values).sum()))
)");
    const testing::ProgramRun py =
        testing::run_program(RADARCAST_PYTHON3, testing::quoted(dir / "check.py") + " " + testing::quoted(dir / "storm_vortex.nc"), dir);
    ASSERT_EQ(py.status, 0) << py.err;
    std::map<std::string, std::string> got;
    for (const auto& line : testing::lines_of(py.out)) {
        // The script prints "name = value"; the separator is three characters long, hence eq + 3.
        // Lines without it are ignored.
        const auto eq = line.find(" = ");
        if (eq != std::string::npos) got[line.substr(0, eq)] = line.substr(eq + 3);
    }
    EXPECT_EQ(got["time"], "2005-08-28T12:45:00");
    EXPECT_EQ(got["dims"], "time height radius");
    const NcReader f(dir / "storm_vortex.nc");
    EXPECT_EQ(std::stod(got["rmw"]), f.floats("rmw")[3]);
    EXPECT_NEAR(std::stod(got["vmax"]), f.floats("vmax")[3], 1e-4);
    const auto phase = f.floats("tangential_wind_wn1_phase");
    // The raw file holds -999.9 wherever a phase is missing, so that count must equal the NaNs
    // xarray saw; it would not if the fill attribute were absent or wrong.
    EXPECT_EQ(std::stoi(got["filled"]), std::count(phase.begin(), phase.end(), -999.9f));
}

}  // namespace
}  // namespace radar::vortex

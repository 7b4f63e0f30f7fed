// stormgen's command line: the values each option takes, the ones it
// refuses (one line naming the option, exit status 2, no file), and the
// failures to write (exit status 1, nothing under the output name).
#include "stormgen/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/workdir.h"

namespace radar {
namespace {

using radar::testing::TempDir;

// Splits at white space with no quoting, so an argument cannot contain a blank, and an empty line
// gives no arguments at all.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(StormgenOptions, ValuesReachTheSettings) {
    // Several values sit on the edge of what is allowed: the seed is the largest unsigned 64-bit
    // number, the padding is the largest accepted, and dz, holes and shadow are 0. Values such as
    // -0.25 and 2.5,-4 show that a minus sign does not make a word an option.
    const StormgenOptions o = parse_stormgen_options(
        words("-o a.w --imax 7 --jmax 8 --kmax 9 --dx 1.5 --dy 0.5 --dz 0 --z0 -0.25 --encoding ruv --seed "
              "18446744073709551615 --vmax 70 --rmw 22 --slope 0.5 --asymmetry 0.1,0.9 --motion 2.5,-4 --bands 2 "
              "--band-pitch 30 --band-phase 90 --band-outer 180 --melting-level 5 --legs 3 --leg-heading 0 "
              "--leg-length 120 --swath 45 --coverage 140 --holes 0 --shadow 0 --gaps 1 --padding 1048576 "
              "--tilt 0.5,-2 --set STMNAME=RITA --set KOUNT=3"));
    const StormSettings& s = o.settings;
    EXPECT_EQ(o.output, "a.w");
    EXPECT_EQ(s.imax, 7);
    EXPECT_EQ(s.jmax, 8);
    EXPECT_EQ(s.kmax, 9);
    EXPECT_EQ(s.dx, 1.5f);
    EXPECT_EQ(s.dy, 0.5f);
    EXPECT_EQ(s.dz, 0.0f);
    EXPECT_EQ(s.z0, -0.25f);
    EXPECT_EQ(s.iuv, 1);
    EXPECT_EQ(s.seed, 18446744073709551615ULL);
    EXPECT_EQ(s.vmax, 70.0f);
    EXPECT_EQ(s.rmw_km, 22.0f);
    EXPECT_EQ(s.eyewall_slope, 0.5f);
    // 0.1 has no exact binary form, so this holds only if the text is rounded to the same float as
    // the literal.
    EXPECT_EQ(s.wind_asymmetry, 0.1f);
    EXPECT_EQ(s.dbz_asymmetry, 0.9f);
    EXPECT_EQ(s.motion_u, 2.5f);
    EXPECT_EQ(s.motion_v, -4.0f);
    EXPECT_EQ(s.tilt_x, 0.5f);
    EXPECT_EQ(s.tilt_y, -2.0f);
    EXPECT_EQ(s.bands, 2);
    EXPECT_EQ(s.band_pitch_deg, 30.0f);
    EXPECT_EQ(s.band_phase_deg, 90.0f);
    EXPECT_EQ(s.band_outer_km, 180.0f);
    EXPECT_EQ(s.melting_level_km, 5.0f);
    EXPECT_EQ(s.legs, 3);
    EXPECT_EQ(s.leg_heading_deg, 0.0f);
    EXPECT_EQ(s.leg_length_km, 120.0f);
    EXPECT_EQ(s.swath_km, 45.0f);
    EXPECT_EQ(s.coverage_km, 140.0f);
    EXPECT_EQ(s.holes, 0);
    EXPECT_EQ(s.shadow_km, 0.0f);
    EXPECT_EQ(s.gap_fraction, 1.0f);
    EXPECT_EQ(s.padding, 1048576);
    // The --set words take effect in the header built here: the storm name is padded with blanks
    // to 12 characters, and KOUNT lands in integer 4.
    const Header h = stormgen_header(o);
    EXPECT_EQ(h.text_n(3), "RITA        ");
    EXPECT_EQ(h.int_n(4), 3);
    EXPECT_EQ(h.imax(), 7);
    EXPECT_EQ(h.keyword(), "RUV ");
}

TEST(StormgenOptions, StrongestQuadrantByNameOrAzimuth) {
    // Quadrant names are accepted in either case, and numbers are brought into 0 up to but not
    // including 360: -90 becomes 270, 720.5 becomes 0.5 and 360 becomes 0.
    const std::pair<const char*, float> cases[] = {{"NE", 45.0f},  {"se", 135.0f}, {"Sw", 225.0f}, {"NW", 315.0f},
                                                   {"30", 30.0f},  {"-90", 270.0f}, {"720.5", 0.5f}, {"360", 0.0f}};
    for (const auto& [value, azimuth] : cases) {
        const StormgenOptions o = parse_stormgen_options({"-o", "a.w", "--max-quadrant", value});
        EXPECT_EQ(o.settings.max_azimuth_deg, azimuth) << value;
    }
}

TEST(StormgenOptions, BadCommandLinesAreRefused) {
    // Many values lie just past a limit, such as --kmax 100001 or --padding 1048577. Sizes of
    // 2000, 2000 and 1000 are refused for their product, 4 x 10^9 points, not for any one of them.
    // 1e39 is a valid number but exceeds the float range, and 99999999999 does not fit a 32-bit
    // integer.
    const std::pair<const char*, const char*> cases[] = {
        {"", "no output file"},
        {"-o", "-o: missing value"},
        {"-o a.w --imax", "--imax: missing value"},
        {"-o a.w --bogus 1", "stormgen: unknown option '--bogus'; usage: stormgen -o FILE [options]"},
        {"-o a.w --imax ten", "--imax: bad value 'ten'"},
        {"-o a.w --imax 0", "--imax: bad value '0'"},
        {"-o a.w --jmax -5", "--jmax: bad value '-5'"},
        {"-o a.w --kmax 100001", "--kmax: bad value '100001'"},
        {"-o a.w --imax 2000 --jmax 2000 --kmax 1000", "too large"},
        {"-o a.w --dx 0", "--dx: bad value '0'"},
        {"-o a.w --dy -2", "--dy: bad value '-2'"},
        {"-o a.w --dz -0.5", "--dz: bad value '-0.5'"},
        {"-o a.w --dx nan", "--dx: bad value 'nan'"},
        {"-o a.w --z0 inf", "--z0: bad value 'inf'"},
        {"-o a.w --dx 1e39", "--dx: bad value '1e39'"},
        {"-o a.w --dx 2km", "--dx: bad value '2km'"},
        {"-o a.w --encoding uvw", "--encoding: bad value 'uvw'"},
        {"-o a.w --seed -1", "--seed: bad value '-1'"},
        {"-o a.w --vmax -1", "--vmax: bad value '-1'"},
        {"-o a.w --rmw 0", "--rmw: bad value '0'"},
        {"-o a.w --max-quadrant N", "--max-quadrant: bad value 'N'"},
        {"-o a.w --motion 3", "--motion: bad value '3'"},
        {"-o a.w --motion 3,x", "--motion: bad value '3,x'"},
        {"-o a.w --motion 1,2,3", "--motion: bad value '1,2,3'"},
        {"-o a.w --motion 101,0", "--motion: bad value '101,0'"},
        {"-o a.w --asymmetry 0.5", "--asymmetry: bad value '0.5'"},
        {"-o a.w --tilt 1", "--tilt: bad value '1'"},
        {"-o a.w --tilt 0,10.5", "--tilt: bad value '0,10.5'"},
        {"-o a.w --tilt nan,0", "--tilt: bad value 'nan,0'"},
        {"-o a.w --asymmetry 0.5,1.5", "--asymmetry: bad value '0.5,1.5'"},
        {"-o a.w --bands 4", "--bands: bad value '4'"},
        {"-o a.w --band-pitch 0", "--band-pitch: bad value '0'"},
        {"-o a.w --legs 9", "--legs: bad value '9'"},
        {"-o a.w --swath 0", "--swath: bad value '0'"},
        {"-o a.w --coverage -1", "--coverage: bad value '-1'"},
        {"-o a.w --holes 101", "--holes: bad value '101'"},
        {"-o a.w --shadow -1", "--shadow: bad value '-1'"},
        {"-o a.w --gaps 1.5", "--gaps: bad value '1.5'"},
        {"-o a.w --padding -1", "--padding: bad value '-1'"},
        {"-o a.w --padding 1048577", "--padding: bad value '1048577'"},
        {"-o a.w --padding 99999999999", "--padding: bad value '99999999999'"},
        {"-o a.w --set NOSUCH=1", "--set NOSUCH=1: unknown field"},
        {"-o a.w --set IMAX=1.5", "--set IMAX=1.5: unknown field or bad value"},
        {"-o a.w --set IMAX", "--set IMAX: unknown field"},
    };
    for (const auto& [line, message] : cases) {
        // A fresh directory for each case, so that a file left by one cannot be blamed on another.
        TempDir dir;
        std::vector<std::string> args = words(line);
        for (auto& a : args) {
            // The placeholder becomes a path inside the temporary directory; otherwise a wrongly
            // written file would land in the working directory, where the listing below could not
            // see it.
            if (a == "a.w") a = (dir / "a.w").string();
        }
        std::ostringstream out, err;
        EXPECT_EQ(run_stormgen(args, out, err), 2) << line;
        EXPECT_EQ(out.str(), "") << line;
        // rfind from position 0 can match only at the very start, which makes this a test of the
        // prefix.
        EXPECT_EQ(err.str().rfind("stormgen: ", 0), 0u) << line << ": " << err.str();
        EXPECT_NE(err.str().find(message), std::string::npos) << line << ": " << err.str();
        // The first line end must also be the last character, so the message is exactly one line.
        // On an empty text both sides would wrap to npos and agree; the prefix check above rules
        // that out.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << line << ": " << err.str();
        EXPECT_EQ(dir.listing(), "") << line;
    }
}

TEST(StormgenOptions, FailuresToWriteLeaveNothing) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // The parent directory does not exist, so the options are valid and the failure comes only
    // when the file is to be created.
    const std::string missing = (dir / "no-such-dir" / "a.w").string();
    const std::string huge = (dir / "huge.w").string();
    // Given through --set, the huge IMAX passes the option checks and fails on writing, hence
    // status 1 and not 2. It still fits a signed 32-bit integer.
    const Case cases[] = {
        {{"-o", missing}, missing},
        // A row of 2 x 10^9 columns in the RUV encoding cannot be framed.
        {{"-o", huge, "--encoding", "ruv", "--set", "IMAX=2000000000"}, huge},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(run_stormgen(c.args, out, err), 1) << c.named;
        // The message names the output path as given, not a temporary name.
        EXPECT_EQ(err.str().rfind("stormgen: " + c.named + ": ", 0), 0u) << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    }
    // Both cases share the directory, so one look at the end shows that neither left an output or
    // a temporary behind.
    EXPECT_EQ(dir.listing(), "");

    std::ostringstream out, err;
    // The counterpart in the same directory: a small valid grid gives status 0 and no message, and
    // the listing then holds just the finished file.
    EXPECT_EQ(run_stormgen({"-o", (dir / "a.w").string(), "--imax", "5", "--jmax", "4", "--kmax", "2"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(dir.listing(), "a.w\n");
}

}  // namespace
}  // namespace radar

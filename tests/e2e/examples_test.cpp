// The examples under examples/ run as a user runs them, on real outputs of
// the programs, and give the answers the synthetic storm's formulas fix.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/nc_read_back.h"
#include "support/printed_lines.h"
#include "support/run_program.h"
#include "support/workdir.h"

namespace radar::testing {
namespace {

// The xarray example on a copy written by volcast --cf: a symmetric storm at
// rest, every point seen, so that the azimuthal-mean tangential wind at 2 km
// peaks at the eyewall radius there, R(2) = 30 + 0.8 * 2 = 31.6 km, within
// one ring (2 km).
TEST(Examples, XarrayExampleFindsTheRadiusOfMaximumWind) {
    TempDir dir;
    ASSERT_EQ(run_program(STORMGEN_BIN,
                          "-o s.w --imax 101 --jmax 101 --kmax 9 --dx 2 --dy 2 --dz 0.5 --z0 0.5 --motion 0,0 "
                          "--asymmetry 0,0 --legs 0 --holes 0 --gaps 0 --shadow 0",
                          dir)
                  .status,
              0);
    dir.write("infiles", "s.w\n");
    dir.write("outfiles", "s.nc\n");
    const ProgramRun volcast = run_program(VOLCAST_BIN, "--cf", dir);
    ASSERT_EQ(volcast.status, 0) << volcast.err;
    int status = 0;
    const std::filesystem::path example = std::filesystem::path(RADARCAST_SOURCE_DIR) / "examples/cf_copy_with_xarray.py";
    const std::string out = run_command(std::string(RADARCAST_PYTHON3) + " " + testing::quoted(example) + " " +
                                            testing::quoted(dir / "s_cf.nc") + " " + testing::quoted(dir / "storm.png") +
                                            " 2>/dev/null",
                                        status);
    ASSERT_EQ(status, 0) << out;
    std::map<std::string, double> got;
    for (const auto& line : lines_of(out)) {
        for (const std::string key : {"rmw_km", "vmax"}) {
            if (line.rfind(key + " = ", 0) == 0) got[key] = std::stod(line.substr(key.size() + 3));
        }
    }
    ASSERT_EQ(got.count("rmw_km"), 1u) << out;
    EXPECT_NEAR(got["rmw_km"], 31.6, 2.0);
    // The peak storm-relative wind, 55 m/s at the surface, decays with height
    // as exp(-(z/12)^2): 54.2 m/s at 2 km, a little less in a ring mean.
    EXPECT_NEAR(got["vmax"], 54.2, 2.0);
    EXPECT_GT(std::filesystem::file_size(dir / "storm.png"), 10000u);
}

}  // namespace
}  // namespace radar::testing

#pragma once
// Products to copy, made by whole volcast and legcast runs over analyses with
// known values and a few gaps, and the values they hold, read back with the
// netCDF-C API.  The copies are checked against these by index formulas of
// their own, not by the writer's reordering.
#include <bit>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cf/cfcast.h"
#include "support/profile_fixture.h"
#include "support/analysis_fixture.h"
#include "support/nc_read_back.h"

namespace radar::testing {

// Missing points of the test volume: one whole column, and single points on
// the top and bottom levels, so that levels hold different numbers of gaps.
inline void punch_gaps(KnownAnalysis& a) {
    for (int k = 1; k <= a.kmax(); ++k) a.set_missing(2, 1, k);
    a.set_missing(a.imax(), a.jmax(), 1);
    a.set_missing(1, a.jmax(), a.kmax());
}

// A volume product from an analysis of imax x jmax x kmax points with gaps,
// with the shipped settings file (or `parameters` when given).
inline std::filesystem::path volume_product(const TempDir& dir, const std::string& name = "vol.nc", int imax = 5,
                                            int jmax = 4, int kmax = 3, const std::string& parameters = "",
                                            float etime1 = 45900.0f) {
    TestAnalysis a(imax, jmax, kmax);
    punch_gaps(a);
    a.header.reals[20] = etime1;
    dir.write("parameters.txt", parameters.empty() ? example_parameters() : parameters);
    const VolcastRun run = convert(dir, a, name + ".ruv", name);
    EXPECT_EQ(run.status, 0) << run.err;
    return dir / name;
}

// A profile product of an inbound leg of imax x kmax points, one point missing.
inline std::filesystem::path profile_product(const TempDir& dir, const std::string& name = "prof.nc", int imax = 6,
                                             int kmax = 4) {
    ProfileAnalysis a(imax, 2, kmax);
    a.set_missing(2, 1, 3);
    const LegcastRun run = convert(dir, a, leg_name("inbound"), name);
    EXPECT_EQ(run.status, 0) << run.err;
    return dir / name;
}

// The settings file with `line` (counted from 1) replaced, or removed when
// `text` is empty.
inline std::string parameters_with(std::size_t line, const std::string& text) {
    std::string out;
    std::size_t n = 0;
    for (const auto& l : lines_of(example_parameters())) {
        ++n;
        if (n != line) {
            out += l + "\n";
        } else if (!text.empty()) {
            out += text + "\n";
        }
    }
    return out;
}

inline bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Mean of the values above -900, in double.
inline double present_mean(const std::vector<float>& values) {
    double sum = 0.0;
    int n = 0;
    for (float v : values) {
        if (v > -900.0f) {
            sum += static_cast<double>(v);
            ++n;
        }
    }
    return n > 0 ? sum / n : 0.0;
}

inline const std::vector<std::string> kVolumeFields{"U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "RADIAL_WIND",
                                                    "TANGENTIAL_WIND"};
inline const std::vector<std::string> kProfileFields{"Radial_wind", "Tangential_Wind", "Vertical_wind", "Wind_Speed",
                                                     "REFLECTIVITY"};
// Flight-level variables: the product's name and the copy's.
inline const std::vector<std::pair<std::string, std::string>> kTrackNames{
    {"azimuth", "azimuth"}, {"altitude", "altitude"}, {"latitude", "latitude"}, {"longitude", "longitude"},
    {"seconds", "seconds"}, {"u air", "u_air"},       {"v air", "v_air"},       {"w air", "w_air"},
    {"vgw air", "vgw_air"}, {"ws air", "ws_air"}};

// Level k of a volume field as the product stores it (x, y, level, time),
// laid out as the copy should hold it: y rows of x values.
inline std::vector<float> product_level(const NcReader& product, const std::string& field, std::size_t k) {
    const std::size_t ni = product.dim_length("x"), nj = product.dim_length("y"), nk = product.dim_length("level");
    const auto all = product.floats(field);
    std::vector<float> level;
    for (std::size_t j = 0; j < nj; ++j) {
        for (std::size_t i = 0; i < ni; ++i) level.push_back(all[(i * nj + j) * nk + k]);
    }
    return level;
}

// cfcast's run with `args`: its exit status and what it wrote.
struct CfcastRun {
    int status = 0;
    std::string out, err;
};

inline CfcastRun cfcast(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CfcastRun r;
    r.status = run_cfcast(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Runs a command line and returns its standard output and error together.
inline std::string run_checked(const std::string& command, int expected_status = 0) {
    int status = 0;
    std::string out = run_command(command + " 2>&1", status);
    EXPECT_EQ(status, expected_status) << command << "\n" << out;
    return out;
}

}  // namespace radar::testing

#pragma once
// A synthetic tropical cyclone written as an analysis file: a cyclonic vortex
// about the grid origin with its wind maximum at `rmw_km`, an eyewall ring of
// high reflectivity and updrafts, weak low-level inflow, and missing data
// beyond a coverage radius, above the echo tops and in random gaps.  The
// same settings and seed always give the same file.
#include <cstdint>
#include <filesystem>

#include "analysis/header.h"

namespace radar {

struct StormSettings {
    int imax = 64;
    int jmax = 64;
    int kmax = 20;
    float dx = 2.0f;  // km
    float dy = 2.0f;
    float dz = 0.5f;
    float z0 = 0.5f;
    int iuv = 0;  // 0: WIND encoding, 1: RUV
    std::uint64_t seed = 1;
    float vmax = 55.0f;          // m/s
    float rmw_km = 30.0f;        // radius of maximum wind
    float coverage_km = 1.0e9f;  // data beyond this radius are missing
    float gap_fraction = 0.02f;  // share of points missing at random
    int padding = 0;             // extra bytes in every plane record
};

// A header that describes the storm's grid (sizes, spacings, origin at the
// grid centre, times around 12:30 UTC on 28 August 2005).
Header storm_header(const StormSettings& s);

// Writes the analysis: the header as given (its sizes, spacings and origin
// place the grid), the planes in the encoding of `s.iuv`.
void write_storm(const std::filesystem::path& path, const Header& header, const StormSettings& s);

}  // namespace radar

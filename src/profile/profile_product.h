#pragma once
// The profile product: a classic-format netCDF file with one radius-height
// section of a profile analysis (grid row INOUT), the flight-level
// measurements along the leg, and the header fields as attributes.
#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cf/cf_writer.h"
#include "files/errors.h"
#include "grid/grid.h"
#include "analysis/header.h"
#include "profile/flight_track.h"

namespace radar {

// nc_create mode of the profile product: the classic format, an existing
// file replaced (neither the netCDF-4 nor the no-clobber flag).
inline constexpr int kProfileCreateMode = 1;

// Storage reused from one analysis to the next (grows only).
struct ProfileWorkspace {
    // The section's fields, row INOUT of u, v, w, the wind speed and dbz,
    // each height fastest.
    std::array<std::vector<float>, 5> section;
    std::vector<float> radius;
    std::vector<float> height;
};

struct ProfileRequest {
    const Header& header;              // KOUNT already clamped
    const std::string& analysis_name;  // for messages about the header
    int inout;                         // the row cut out: 1 inbound, 2 outbound (at most JMAX)
    const FlightTrack& track;          // azimuth already a compass bearing, ws_air filled
    std::filesystem::path output;      // where the product goes
    std::string output_name;           // the trimmed name from the list, for messages
};

// Refuses an analysis the product cannot hold: IMAX above the 400 points of
// the flight-track arrays, or a row INOUT beyond JMAX (an outbound analysis
// with one row).  Throws ProductError naming `analysis`.
void check_profile_limits(const Header& h, int inout, const std::string& analysis);

// Wind speed of a grid point: sqrt(u² + v²) when both are above -998,
// otherwise missing.
float profile_wind_speed(float u, float v);

// radius(i) = (i-1)·Δx + X0 and height(k) = (k-1)·Δz + Z0, resized to IMAX
// and KMAX values.
void profile_axes(const Header& h, std::vector<float>& radius, std::vector<float>& height);

// Writes the product and prints its diagnostic lines, from the grids as read
// (x fastest, sized IMAX x JMAX x KMAX, within check_profile_limits).  Throws
// ProductError when the product cannot be written (nothing is left under its
// name) and InputError when the header's flight date does not read.
void write_profile_product(const ProfileRequest& r, const AnalysisGrids& grids, ProfileWorkspace& work,
                           std::ostream& out);

// The CF copy of the product write_profile_product has just written from
// `r` and `work`, beside it (NAME_cf.nc), from the same values in memory: a
// product of its own, whose failure is reported to `report` and ends
// nothing else (cf/copy_beside.h).
void write_profile_copy(const ProfileRequest& r, const ProfileWorkspace& work, const CfOptions& options,
                        FailureReport& report, std::ostream& out);

}  // namespace radar

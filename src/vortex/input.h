#pragma once
// An analysis read back for its vortex: the volume product's (or its CF
// copy's) winds, vertical wind and reflectivity on their grid, and what the
// file says about itself (storm, flight, time, origin, storm motion).
#include <cstdint>
#include <optional>
#include <string>

#include "nc/nc_file.h"
#include "readback/earth.h"
#include "vortex/structure.h"

namespace radar::vortex {

// Grids beyond this many points are refused before anything is allocated.
inline constexpr std::size_t kMaxPoints = 64u * 1024u * 1024u;

struct Analysis {
    Volume volume;
    std::string storm, flight;               // without trailing blanks
    std::optional<std::int64_t> valid_time;  // seconds since 1970-01-01 00:00 UTC
    readback::LatLon origin;                 // ORIGIN_LATITUDE, ORIGIN_LONGITUDE
    // The storm motion the settings record (m/s east, north), when they do.
    std::optional<double> motion_u, motion_v;
    bool cf_copy = false;
};

// Reads a volume product, (x, y, level, time), or its CF copy,
// (time, level, y, x), recognised by the dimensions of U.  Throws InputError
// naming `name` when the file holds no such fields, a field or coordinate
// does not match the grid, the origin is not recorded, or the grid has more
// than kMaxPoints points.
Analysis read_analysis(const NcFile& nc, const std::string& name);

}  // namespace radar::vortex

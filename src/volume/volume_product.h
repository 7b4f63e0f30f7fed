#pragma once
// The volume product: a classic-format netCDF file with the analysed winds,
// reflectivity and derived winds on the analysis grid, the coordinates, the
// latitude and longitude of every column, the composite flag, the header
// fields and the analysis settings as attributes.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/header.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "grid/coordinates.h"
#include "grid/grid.h"
#include "nc/nc_file.h"
#include "product/flight_time.h"

namespace radar {

// The grids of one analysis, x fastest as read.  The derived winds (wind
// speed, radial and tangential wind) are computed from u and v as they are
// written, never held as grids.
struct VolumeFields {
    const Grid3& u;
    const Grid3& v;
    const Grid3& w;
    const Grid3& dbz;
};

// Storage reused from one analysis to the next.
struct VolumeWorkspace {
    std::array<std::vector<float>, 2> slabs;  // the values of a write, in the file's order, two in turn
    // The position grids (x fastest), made only for a CF copy (the product
    // computes them as it writes them).
    std::vector<float> latitude;
    std::vector<float> longitude;
    std::vector<float> xs, ys;  // positions of the derived winds
    GridCoordinates coordinates;
};

struct VolumeRequest {
    const Header& header;              // KOUNT already clamped
    const std::string& analysis_name;  // for messages about the header
    int includeincomposite;
    const GridCoordinates& coordinates;
    std::filesystem::path output;  // where the product goes
    std::string output_name;       // the trimmed name from the list, for messages
    std::filesystem::path dir;     // working directory (parameters.txt)
    FailureReport& report;         // warnings about the settings file, the product's outcome
    CommitBatch& commits;          // where the complete product goes to be named
    // When set, called with the product complete and still open, just
    // before it is closed (what a CF copy takes from its attributes).
    std::function<void(const NcFile&)> complete = {};
};

// What the volume product found that the display products use too.
struct VolumeResult {
    FlightDate flight_date;                    // from FLTNAME
    std::optional<FlightDate> settings_date;   // entry 1 of parameters.txt, when read
    std::string units;                         // the units text of `time`
};

// Writes the product and prints its diagnostic lines; once complete it goes
// to `r.commits`, which reports its outcome.  Throws ProductError when the
// product cannot be written (nothing is left under its name) and InputError
// when the header's flight date does not read.
VolumeResult write_volume_product(const VolumeRequest& r, const VolumeFields& fields, VolumeWorkspace& work,
                                  std::ostream& out);

}  // namespace radar

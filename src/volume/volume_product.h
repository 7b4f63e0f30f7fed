#pragma once
// The volume product: a classic-format netCDF file with the analysed winds,
// reflectivity and derived winds on the analysis grid, the coordinates, the
// latitude and longitude of every column, the composite flag, the header
// fields and the analysis settings as attributes.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "analysis/header.h"
#include "grid/coordinates.h"
#include "product/header_attributes.h"

namespace radar {

// The grids of one analysis, x-fastest on entry, level-fastest on return
// (the reordering is done in place so that each field is written whole).
struct VolumeFields {
    Grid3& u;
    Grid3& v;
    Grid3& w;
    Grid3& dbz;
    Grid3& ws;
    Grid3& rw;
    Grid3& tw;
};

// Storage reused from one analysis to the next.
struct VolumeWorkspace {
    std::vector<float> u2;  // reordering workspace, one grid
    std::vector<float> latitude;
    std::vector<float> longitude;
    VolumeCoordinates coordinates;
};

struct VolumeRequest {
    const Header& header;              // KOUNT already clamped
    const std::string& analysis_name;  // for messages about the header
    VolumeFields fields;
    int includeincomposite;
    std::filesystem::path output;  // where the product goes
    std::string output_name;       // the trimmed name from the list, for messages
    std::filesystem::path dir;     // working directory (parameters.txt)
};

// What the display products take from the volume product.
struct VolumeResult {
    FlightDate flight_date;  // from FLTNAME, replaced by the settings' entry 1 when read
    bool settings_date = false;
    std::string units;       // the units text of `time`
};

// Writes the product and prints its diagnostic lines.  Throws ProductError
// when the product cannot be written (nothing is left under its name) and
// InputError when the header's flight date does not read.
VolumeResult write_volume_product(const VolumeRequest& r, VolumeWorkspace& work, std::ostream& out);

}  // namespace radar

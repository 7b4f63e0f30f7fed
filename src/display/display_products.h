#pragma once
// The two display products for the forecaster display system, netCDF-4 on
// the display grid (one latitude per row, the display longitude axis): the
// column-maximum reflectivity, and the horizontal wind in knots on levels 2
// to 37.  They are computed from the analysis grids after the volume product
// has reordered them (level fastest), resampling rows as values are needed.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "files/errors.h"

#include "grid/grid.h"
#include "analysis/header.h"
#include "grid/coordinates.h"
#include "volume/volume_product.h"

namespace radar {

struct DisplayRequest {
    const Header& header;
    const Grid3& u;    // level fastest: (k-1) + KMAX*(j-1) + KMAX*JMAX*(i-1)
    const Grid3& v;
    const Grid3& dbz;
    const VolumeCoordinates& coordinates;
    const VolumeResult& volume;
    const std::string& output_field;  // the 80-character output name
    std::filesystem::path dir;
};

// "ZEPRAMaxdb_" / "ZEPRAWindComponents_" + identifier + "z.nc", without
// trailing blanks.
std::string maxdbz_file_name(const std::string& output_field);
std::string wind_file_name(const std::string& output_field);

// The highest wind level written: min(KMAX, 37).
int last_wind_level(int kmax);

// Writes both files, each atomically, with their diagnostic lines.  Each is
// a product of its own: a file that cannot be written is abandoned and its
// failure returned, and the other is still tried.  A bad hour or minute in
// the output name throws InputError before either file is created.
std::vector<ProductError> write_display_products(const DisplayRequest& r, std::ostream& out);

}  // namespace radar

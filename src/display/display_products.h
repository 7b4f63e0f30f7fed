#pragma once
// The two display products for the forecaster display system, netCDF-4 on
// the display grid (one latitude per row, the display longitude axis): the
// column-maximum reflectivity, and the horizontal wind in knots on levels 2
// to 37.  They are computed from the analysis grids as read, resampling rows
// as the values are needed, on every core.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/header.h"
#include "cf/display_copy.h"
#include "display/remap.h"
#include "files/commit_batch.h"
#include "files/errors.h"
#include "grid/coordinates.h"
#include "grid/grid.h"
#include "product/flight_time.h"

namespace radar {

// What the display products are made from.
struct DisplayInput {
    const Header& header;
    const Grid3& u;  // the grids as read, x fastest
    const Grid3& v;
    const Grid3& dbz;
    const GridCoordinates& coordinates;
    FlightDate flight_date;   // the date in force: FLTNAME's, or entry 1 of the settings
    bool date_from_settings;  // (a two-digit year from the settings gets a century)
    std::string units;        // the volume product's units text, shown in a diagnostic line
    const std::string& output_field;  // the 80-character output name
    std::filesystem::path dir;
    // When set, called with each product that went complete to the commit
    // batch: its file (readable there until the batch names it), its name
    // and, for the wind product, its rows made again from the grids for a
    // copy written beside it (cf/display_copy.h; empty for the other).
    std::function<void(const std::filesystem::path& file, const std::string& name, const StoredWindRow& rows)>
        written = {};
};

// The highest wind level written: min(KMAX, 37).
int last_wind_level(int kmax);

// One step of a column's maximum: the larger of the maximum so far and the
// next level's value.  A NaN takes no part while the column holds a number,
// wherever it stands; a column of NaN gives NaN.
float column_maximum(float so_far, float value);

// The pieces of the display values, rows first..last-1 of the display grid
// at a time (longitude index fastest), as the files are filled on every core:
// the truncated column maxima of the resampled reflectivity, and level k
// (0-based) of the resampled wind in knots (values below -250, the missing
// ones, as negative zero).  `rows` holds each row's resampling rules.
void resampled_maxima(const Grid3& dbz, const std::vector<RowRemap>& rows, std::size_t first, std::size_t last,
                      double* maxima);
void resampled_knots(const Grid3& u, const Grid3& v, const std::vector<RowRemap>& rows, std::size_t k,
                     std::size_t first, std::size_t last, double* u_knots, double* v_knots);
// The same as floats (the values the doubles above widen), row `first`
// at the start of `u_rows` and `v_rows`.
void resampled_knot_rows(const Grid3& u, const Grid3& v, const std::vector<RowRemap>& rows, std::size_t k,
                         std::size_t first, std::size_t last, float* u_rows, float* v_rows);

// Writes both files, each atomically, with their diagnostic lines; each
// goes complete to `commits`, which reports its outcome.  Each is a product
// of its own: a file that cannot be written is abandoned and reported, and
// the other is still tried.  A bad hour or minute in the output name throws
// InputError before either file is created.
void write_display_products(const DisplayInput& in, FailureReport& report, CommitBatch& commits, std::ostream& out);

}  // namespace radar

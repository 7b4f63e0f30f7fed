#pragma once
// The display products of one analysis, written by the display module alone:
// the analysis is written into a temporary working directory, read back with
// the reader, and its u, v and dbz as read are handed to
// write_display_products with the flight date volcast would find.  No volume product, lists or header echo file are made.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/reader.h"
#include "display/display_products.h"
#include "files/errors.h"
#include "grid/coordinates.h"
#include "grid/grid.h"
#include "product/flight_time.h"
#include "support/known_analysis.h"
#include "support/workdir.h"
#include "text/fields.h"

namespace radar::testing {

// The analysis file the helper writes into the directory.
inline const std::string kAnalysisFile = "analysis.w";

struct DisplayRun {
    int status = 0;    // 0, or 1 when a file was abandoned or the run stopped
    std::string out;   // the display products' diagnostic lines
    std::string err;   // the "volcast: file: what" lines
};

// Writes `a` into `dir`, reads it back and writes both display products for
// the output name `output` (made into its 80-character field).  The flight
// date is the header's FLTNAME date, or `settings_date` when given (the
// date of entry 1 of the settings file, as written there).  An InputError
// stops the run as it would stop volcast: status 1 and its line on `err`.
inline DisplayRun run_display(const TempDir& dir, const TestAnalysis& a, const std::string& output,
                              std::optional<FlightDate> settings_date = std::nullopt) {
    a.write(dir / kAnalysisFile);
    std::ostringstream out, err;
    FailureReport report("volcast", out, err);
    DisplayRun r;
    try {
        AnalysisFile file = readheader(kAnalysisFile, dir.path());
        const Header& h = file.header();
        AnalysisGrids grids;
        std::ostringstream reader_lines;  // the reader's own diagnostics are not the display's
        // KnownAnalysis writes its planes in the RUV encoding.
        ldpln(file, grids, h.imax(), h.jmax(), h.kmax(), kRuvEncoding, kVolcastReader, reader_lines);
        GridCoordinates coordinates;
        compute_coordinates(h.geometry(), coordinates);
        const FlightDate fltname_date = flight_date(h, kAnalysisFile);
        const std::string field = fixed_field(output, 80);
        const DisplayInput input{h,
                                 grids.u,
                                 grids.v,
                                 grids.dbz,
                                 coordinates,
                                 settings_date.value_or(fltname_date),
                                 settings_date.has_value(),
                                 units_text(fltname_date),  // the volume product's units keep FLTNAME's date
                                 field,
                                 dir.path()};
        CommitBatch commits;
        write_display_products(input, report, commits, out);
        commits.settle();
        r.status = report.status();
    } catch (const InputError& e) {
        r.status = report.stopped(e);
    }
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace radar::testing

#include "volume/writenetcdf.h"

#include <optional>

#include "display/display_products.h"
#include "text/fields.h"
#include "volume/settings.h"

namespace radar {

void writenetcdf(const AnalysisProducts& a, AnalysisGrids& grids, VolumeWorkspace& work, FailureReport& report,
                 std::ostream& out) {
    const Header& h = a.header;
    compute_coordinates(h.geometry(), work.coordinates);
    const VolumeFields fields{grids.u, grids.v, grids.w, grids.dbz};

    std::optional<VolumeResult> volume;
    const std::string output_name(trim_trailing_blanks(a.output_field));
    try {
        if (output_name.empty()) throw ProductError("outfiles", "line " + std::to_string(a.list_line) + ": no output file name");
        const VolumeRequest request{h,
                                    a.analysis_name,
                                    a.includeincomposite,
                                    work.coordinates,
                                    a.dir / output_name,
                                    output_name,
                                    a.dir,
                                    report};
        volume = write_volume_product(request, fields, work, out);
        report.product_written();
    } catch (const ProductError& e) {
        report.product_failed(e);
    }
    if (a.icalltest != 0) return;
    // The display products read u, v and dbz only: w's memory goes back
    // before they are written, which keeps the run's peak at the volume
    // product.
    grids.w.values.release();

    // The date in force: what the volume product found, or, when it failed,
    // the same read again.
    FlightDate date{};
    std::optional<FlightDate> settings_date;
    std::string units;
    if (volume) {
        date = volume->flight_date;
        settings_date = volume->settings_date;
        units = volume->units;
    } else {
        date = flight_date(h, a.analysis_name);
        settings_date = settings_flight_date(a.dir);
        units = units_text(date);
    }
    const DisplayInput display{h,
                               grids.u,
                               grids.v,
                               grids.dbz,
                               work.coordinates,
                               settings_date.value_or(date),
                               settings_date.has_value(),
                               units,
                               a.output_field,
                               a.dir};
    write_display_products(display, report, out);
}

}  // namespace radar

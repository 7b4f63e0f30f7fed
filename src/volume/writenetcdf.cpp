#include "volume/writenetcdf.h"

#include <optional>
#include <span>
#include <vector>

#include "cf/cfcast.h"
#include "cf/copy_beside.h"
#include "cf/product_reader.h"
#include "display/display_products.h"
#include "text/fields.h"
#include "volume/allwind.h"
#include "volume/settings.h"

namespace radar {

namespace {

// A derived wind over a grid held x fastest: `wind(p, i, j)` is its value
// at position p, in column i and row j (from 0).
template <typename Wind>
ValueSource derived_wind(std::size_t ni, std::size_t nj, Wind wind) {
    return [ni, nj, wind](std::size_t first, std::span<float> out) {
        std::size_t i = first % ni;
        std::size_t j = (first / ni) % nj;
        for (std::size_t n = 0; n < out.size(); ++n) {
            out[n] = wind(first + n, i, j);
            if (++i == ni) {
                i = 0;
                if (++j == nj) j = 0;
            }
        }
    };
}

// The CF copy of the volume product just written, from what it was written
// from: the grids as read (x fastest, already the copy's order, so they go
// out straight from memory), the derived winds computed a level at a time as
// the copy takes them (with the product's operations, so the values are the
// same bits), the coordinates and position grids in `work`, and the settings
// attributes the product holds.
void write_volume_copy(const AnalysisProducts& a, const std::string& output_name, const VolumeFields& fields,
                       VolumeWorkspace& work, std::vector<ProductAttribute> settings, CommitBatch& commits,
                       FailureReport& report, std::ostream& out) {
    const Header& h = a.header;
    compute_positions(h.geometry(), work.coordinates, work.latitude, work.longitude);
    const auto ni = static_cast<std::size_t>(h.imax());
    const auto nj = static_cast<std::size_t>(h.jmax());
    const auto nk = static_cast<std::size_t>(h.kmax());
    const float tt = time_value(h);
    std::vector<float> xs, ys;
    storm_relative_positions(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), xs, ys);
    const float* u = fields.u.data();
    const float* v = fields.v.data();
    const float* x = xs.data();
    const float* y = ys.data();

    ProductDescription d;
    d.kind = ProductKind::volume;
    d.header = h;
    d.settings = std::move(settings);
    d.includeincomposite = a.includeincomposite;
    const GridCoordinates& c = work.coordinates;
    d.arrays.push_back({"time", {"time"}, std::span<const float>(&tt, 1), std::nullopt});
    d.arrays.push_back({"level", {"level"}, c.z, std::nullopt});
    d.arrays.push_back({"y", {"y"}, c.y, std::nullopt});
    d.arrays.push_back({"x", {"x"}, c.x, std::nullopt});
    d.arrays.push_back({"LATITUDE", {"y", "x"}, work.latitude, std::nullopt});
    d.arrays.push_back({"LONGITUDE", {"y", "x"}, work.longitude, std::nullopt});
    const std::vector<std::string> grid{"level", "y", "x"};
    const auto held = [&](const char* name, const Grid3& g) {
        d.arrays.push_back({name, grid, std::span<const float>(g.data(), g.size()), kMissing});
    };
    held("U", fields.u);
    held("V", fields.v);
    held("W", fields.w);
    held("REFLECTIVITY", fields.dbz);
    const auto made = [&](const char* name, ValueSource source) {
        d.arrays.push_back({name, grid, {}, kMissing, std::move(source), ni * nj * nk});
    };
    made("WIND_SPEED", derived_wind(ni, nj, [u, v](std::size_t p, std::size_t, std::size_t) {
             return wind_speed(u[p], v[p]);
         }));
    made("RADIAL_WIND", derived_wind(ni, nj, [=](std::size_t p, std::size_t i, std::size_t j) {
             return radial_wind(x[i], y[j], origin_distance(x[i], y[j]), u[p], v[p]);
         }));
    made("TANGENTIAL_WIND", derived_wind(ni, nj, [=](std::size_t p, std::size_t i, std::size_t j) {
             return tangential_wind(x[i], y[j], origin_distance(x[i], y[j]), u[p], v[p]);
         }));
    // Named after its product, with it and the display products.
    write_copy_beside(d, cf_options_for("volcast", a.cf->deflate, a.cf->command), a.dir / output_name, output_name,
                      report, out, &commits);
}

}  // namespace

void writenetcdf(const AnalysisProducts& a, AnalysisGrids& grids, VolumeWorkspace& work, FailureReport& report,
                 CommitBatch& commits, std::ostream& out) {
    const Header& h = a.header;
    compute_coordinates(h.geometry(), work.coordinates);
    const VolumeFields fields{grids.u, grids.v, grids.w, grids.dbz};

    std::optional<VolumeResult> volume;
    const bool copy = a.cf != nullptr && a.cf->wanted;
    std::vector<ProductAttribute> settings;
    std::optional<ProductError> settings_problem;
    const std::string output_name(trim_trailing_blanks(a.output_field));
    try {
        if (output_name.empty()) throw ProductError("outfiles", "line " + std::to_string(a.list_line) + ": no output file name");
        VolumeRequest request{h,
                              a.analysis_name,
                              a.includeincomposite,
                              work.coordinates,
                              a.dir / output_name,
                              output_name,
                              a.dir,
                              report,
                              commits};
        if (copy) {
            // The copy's settings: the product's own attributes after the
            // header's, as written.  Not reading them fails the copy alone.
            request.complete = [&](const NcFile& nc) {
                try {
                    settings = product_settings(nc);
                } catch (const FileError& e) {
                    settings_problem.emplace(cf_copy_path(output_name).string(),
                                             std::string("the product's settings do not read: ") + e.what());
                }
            };
        }
        volume = write_volume_product(request, fields, work, out);
    } catch (const ProductError& e) {
        report.product_failed(e);
    }
    if (copy && volume) {
        if (settings_problem) {
            report.product_failed(*settings_problem);
        } else {
            write_volume_copy(a, output_name, fields, work, std::move(settings), commits, report, out);
        }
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
    DisplayInput display{h,
                         grids.u,
                         grids.v,
                         grids.dbz,
                         work.coordinates,
                         settings_date.value_or(date),
                         settings_date.has_value(),
                         units,
                         a.output_field,
                         a.dir};
    if (copy) {
        const CfOptions options = cf_options_for("volcast", a.cf->deflate, a.cf->command);
        display.written = [&, options](const std::filesystem::path& file, const std::string& name,
                                       const StoredWindRow& rows) {
            write_display_copy_beside(file, name, options, a.dir, commits, report, out, rows);
        };
    }
    write_display_products(display, report, commits, out);
}

}  // namespace radar

#include "volume/volume_product.h"

#include <netcdf.h>

#include <algorithm>
#include <array>

#include "parallel/parallel.h"
#include "volume/allwind.h"
#include "volume/file_order.h"
#include "nc/nc_product.h"
#include "text/diag.h"
#include "volume/settings.h"
#include "product/preamble.h"
#include "product/attributes.h"

namespace radar {

namespace {

constexpr const char* kWindUnits = "meters per second";

// The product names its format twice, the same line each time: a fixed
// pair of diagnostic lines (the format is in fact classic).
constexpr Preamble kVolumePreamble{"NF90_FORMAT_NETCDF4 = ", NC_FORMAT_NETCDF4, "NF90_FORMAT_NETCDF4 = "};

// The seven fields in the order they get their missing value and are
// written; all but REFLECTIVITY carry the wind attributes.
constexpr const char* kFieldNames[] = {"U", "V", "W", "REFLECTIVITY", "WIND_SPEED", "RADIAL_WIND", "TANGENTIAL_WIND"};
enum FieldIndex { kU, kV, kW, kDbz, kWs, kRw, kTw, kFieldCount };

// The classic file is written through the library's buffer of this size
// (its chunk hint).
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// A write puts a slab of whole x-columns of about this size (at least one
// tile of columns).
constexpr std::size_t kSlabBytes = std::size_t{3} << 19;
// What is written, in the file's order: no write lands beyond the end of
// what is written so far, so that the library never reads back a block of
// the file (nor the kernel zero-fills a hole).
enum class Source { grid, speed, radial, tangential, latitude, longitude };
struct FieldWrite {
    int varid;
    Source source;
    const float* grid;  // Source::grid
    bool levels;        // over (x, y, level, time); (x, y, time) otherwise
};

struct Step {
    std::size_t field;  // into the writes
    std::size_t i0, i1;
    bool last;  // of its field
};

}  // namespace

VolumeResult write_volume_product(const VolumeRequest& r, const VolumeFields& fields, VolumeWorkspace& work,
                                  std::ostream& out) {
    const Header& h = r.header;
    const auto ni = static_cast<std::size_t>(h.imax());
    const auto nj = static_cast<std::size_t>(h.jmax());
    const auto nk = static_cast<std::size_t>(h.kmax());

    print_preamble(out, h, kVolumePreamble);
    // The classic-model flag alone: the classic format, an existing file
    // replaced.  Every value is written, so the data are not pre-filled.
    NcProduct product(r.output, NC_CLASSIC_MODEL, r.output_name, kBlockBytes);
    NcFile& nc = product.file();
    print_created(out, nc, kVolumePreamble);
    nc.set_fill(NC_NOFILL);

    const GridCoordinates& c = r.coordinates;

    // Plain variables, not a structured binding: the lambdas below capture
    // them (which clang 14 does not allow for bindings).
    const std::array<int, 4> dim_ids =
        define_dimensions(nc, {{{"time", 1}, {"level", nk}, {"y", nj}, {"x", ni}}}, out);
    const int time_dim = dim_ids[0], level_dim = dim_ids[1], y_dim = dim_ids[2], x_dim = dim_ids[3];

    diag(out, "NCID,IDIMIDS = ", nc.ncid(), time_dim, level_dim, y_dim, x_dim);

    int time_var = 0;
    nc.def_var("time", NC_FLOAT, {time_dim}, time_var);
    const FlightDate date = flight_date(h, r.analysis_name);
    const std::string units = units_text(date);
    out << units << '\n';
    // "WRITCHAR" is the label as the product's log has always had it.
    nc.put_att_text(time_var, "UNITS", units);
    diag(out, "FIRST WRITCHAR ISTAT = ", kNcSucceeded);
    nc.put_att_text(time_var, "STANDARD_NAME", "time");
    nc.put_att_text(time_var, "AXIS", "T");

    const int level_var = define_axis_variable(nc, "level", level_dim, "km", "level", "Z");
    const int y_var = define_axis_variable(nc, "y", y_dim, "km-north-of-center", "y", "YKM");
    const int x_var = define_axis_variable(nc, "x", x_dim, "km-east-of-center", "x", "XKM");

    diag(out, "IXDIMID,IYDIMID,IZDIMID,ITDIMID = ", x_dim, y_dim, level_dim, time_dim);

    int include_var = 0;
    nc.def_var("includeincomposite", NC_INT, {time_dim}, include_var);
    diag(out, "def_var_includeincomposite, ISTAT = ", kNcSucceeded);
    nc.put_att_text(include_var, "1_OR_0", "integer");
    diag(out, "PUT_ATT includeincomposite, ISTAT = ", kNcSucceeded);

    // Definitions interleave with prints and the position grids; attributes
    // and writes then follow the table.
    const std::initializer_list<int> field_dims{x_dim, y_dim, level_dim, time_dim};
    std::array<int, kFieldCount> id{};
    auto define = [&](FieldIndex f) { nc.def_var(kFieldNames[f], NC_FLOAT, field_dims, id[f]); };
    // The dimensions by copy: clang 14 cannot capture a structured binding.
    auto print_ids = [&, t = time_dim, l = level_dim, y = y_dim, x = x_dim](const char* label, FieldIndex f) {
        diag(out, label, kNcSucceeded, t, l, y, x, id[f]);
    };
    define(kU);
    print_ids("ISTAT,IDIMIDS,IUVARID = ", kU);
    put_field_attributes(nc, id[kU], kWindUnits);
    define(kV);
    print_ids("ISTAT,IDIMIDS,IVVARID = ", kV);
    define(kW);
    print_ids("ISTAT,IDIMIDS,IWVARID = ", kW);
    int lat_var = 0, lon_var = 0;
    define(kDbz);
    define(kWs);
    nc.def_var("LATITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lat_var);
    nc.def_var("LONGITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lon_var);
    define(kRw);
    define(kTw);
    print_ids("ISTAT,IDIMIDS,IWSVARID = ", kWs);
    print_ids("ISTAT,IDIMIDS,IRWVARID = ", kRw);
    print_ids("ISTAT,IDIMIDS,ITWVARID = ", kTw);
    print_ids("ISTAT,IDIMIDS,IDBZVARID = ", kDbz);

    for (int f = kV; f < kFieldCount; ++f) {
        if (f == kDbz) {
            // Reflectivity has no UNITS and integer bounds.
            nc.put_att_float(id[kDbz], "valid_range", kValidRange);
            nc.put_att_int(id[kDbz], "valid_min", -31);
            nc.put_att_int(id[kDbz], "valid_max", 100);
        } else {
            put_field_attributes(nc, id[static_cast<std::size_t>(f)], kWindUnits);
        }
    }
    nc.put_att_text(lon_var, "UNITS", "degrees");
    nc.put_att_text(lat_var, "UNITS", "degrees");
    for (int var : id) nc.put_att_float(var, "missing_value", kMissing);

    put_header_attributes(nc, h);
    const SettingsResult settings = write_settings_attributes(nc, r.dir, r.report, out);
    nc.enddef();

    nc.put_vara(x_var, {0}, {ni}, c.x);
    nc.put_vara(y_var, {0}, {nj}, c.y);
    nc.put_vara(level_var, {0}, {nk}, c.z);
    const float tt = time_value(h);
    diag(out, "TT,ETIME1,STIME,ETIME = ", tt, h.etime1(), h.stime(), h.etime());
    nc.put_one(time_var, {0}, {1}, tt);
    nc.put_one(include_var, {0}, {1}, r.includeincomposite);
    diag(out, "PUT_VAR includeincomposite, ISTAT = ", kNcSucceeded);

    storm_relative_positions(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), work.xs, work.ys);
    const std::array<FieldWrite, 9> writes{{
        {id[kU], Source::grid, fields.u.data(), true},
        {id[kV], Source::grid, fields.v.data(), true},
        {id[kW], Source::grid, fields.w.data(), true},
        {id[kDbz], Source::grid, fields.dbz.data(), true},
        {id[kWs], Source::speed, nullptr, true},
        {lat_var, Source::latitude, nullptr, false},
        {lon_var, Source::longitude, nullptr, false},
        {id[kRw], Source::radial, nullptr, true},
        {id[kTw], Source::tangential, nullptr, true},
    }};
    // The slabs of every field, one after the other: while one is written,
    // the next is gathered on the other cores (across fields too).
    std::vector<Step> steps;
    std::size_t slab_values = 0;
    for (std::size_t f = 0; f < writes.size(); ++f) {
        const std::size_t column = nj * (writes[f].levels ? nk : 1);
        std::size_t columns = std::max<std::size_t>(kSlabBytes / (column * sizeof(float)) / kGatherTile, 1) * kGatherTile;
        columns = std::min(columns, ni);
        slab_values = std::max(slab_values, columns * column);
        for (std::size_t i0 = 0; i0 < ni; i0 += columns) steps.push_back({f, i0, std::min(ni, i0 + columns), i0 + columns >= ni});
    }
    for (auto& slab : work.slabs) slab.resize(slab_values);

    const WindSpeedOf speed{fields.u.data(), fields.v.data()};
    const StormRelativeOf<true> radial{fields.u.data(), fields.v.data(), work.xs.data(), work.ys.data()};
    const StormRelativeOf<false> tangential{fields.u.data(), fields.v.data(), work.xs.data(), work.ys.data()};
    const PositionsOf latitude{&c, h.origin_longitude(), false};
    const PositionsOf longitude{&c, h.origin_longitude(), true};
    pipeline(
        steps.size(), nj, 1,
        [&](std::size_t s, int buffer, std::size_t first, std::size_t last) {
            const Step& step = steps[s];
            const FieldWrite& fw = writes[step.field];
            const std::size_t levels = fw.levels ? nk : 1;
            float* slab = work.slabs[static_cast<std::size_t>(buffer)].data();
            const auto gather = [&](const auto& field) {
                gather_rows(field, ni, nj, levels, step.i0, step.i1, first, last, slab);
            };
            switch (fw.source) {
                case Source::grid: gather(GridValuesOf{fw.grid}); break;
                case Source::speed: gather(speed); break;
                case Source::radial: gather(radial); break;
                case Source::tangential: gather(tangential); break;
                case Source::latitude: gather(latitude); break;
                case Source::longitude: gather(longitude); break;
            }
        },
        [&](std::size_t s, int buffer) {
            const Step& step = steps[s];
            const FieldWrite& fw = writes[step.field];
            const std::size_t columns = step.i1 - step.i0;
            const std::span<const float> slab(work.slabs[static_cast<std::size_t>(buffer)].data(),
                                              columns * nj * (fw.levels ? nk : 1));
            if (fw.levels) {
                nc.put_vara(fw.varid, {step.i0, 0, 0, 0}, {columns, nj, nk, 1}, slab);
            } else {
                nc.put_vara(fw.varid, {step.i0, 0, 0}, {columns, nj, 1}, slab);
            }
            // The disk starts on each field as it is complete, so that the
            // flush before the product takes its name has little left.
            if (step.last) product.start_writeback();
        });
    if (r.complete) r.complete(nc);
    product.close_and_batch(r.commits, r.report);
    return {date, settings.flight_date, units};
}

}  // namespace radar

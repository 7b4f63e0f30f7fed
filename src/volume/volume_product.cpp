#include "volume/volume_product.h"

#include <netcdf.h>

#include <algorithm>
#include <array>

#include "grid/reorder.h"
#include "parallel/parallel.h"
#include "volume/allwind.h"
#include "nc/nc_product.h"
#include "text/diag.h"
#include "volume/settings.h"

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

// The classic file is written in blocks of this size (the library's chunk
// hint; it holds two such buffers), and each write puts about half of one.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kWriteBytes = kBlockBytes / 2;

// Writes a field over (x, y, level, time), or over (x, y, time) when `nk` is
// 0, in slabs of whole x-columns, each gathered into the file's order (level
// fastest) on every core; `value(p, i, j)` gives the value at x-fastest
// position p.
template <typename Value>
void write_field(NcFile& nc, int varid, std::size_t ni, std::size_t nj, std::size_t levels,
                 std::array<std::vector<float>, 2>& slabs, const Value& value) {
    const std::size_t nk = levels == 0 ? 1 : levels;
    const std::size_t column = nj * nk;
    const std::size_t columns = std::clamp<std::size_t>(kWriteBytes / (column * sizeof(float)), 1, ni);
    for (auto& slab : slabs) slab.resize(std::max(slab.size(), columns * column));
    // A slab is gathered on every core while the one before it is written.
    pipeline(
        (ni + columns - 1) / columns,
        [&](std::size_t step, int buffer) {
            const std::size_t i0 = step * columns;
            const std::size_t i1 = std::min(ni, i0 + columns);
            float* out = slabs[static_cast<std::size_t>(buffer)].data();
            // Shared by rows: a thread's tiles then span the slab's columns
            // (a cache line of them), not one or two.
            parallel_for(nj, 1, [&](std::size_t first, std::size_t last) {
                gather_level_fastest(ni, nj, nk, i0, i1, first, last, out, value);
            });
        },
        [&](std::size_t step, int buffer) {
            const std::size_t i0 = step * columns;
            const std::size_t i1 = std::min(ni, i0 + columns);
            const float* slab = slabs[static_cast<std::size_t>(buffer)].data();
            if (levels == 0) {
                nc.put_vara_float(varid, {i0, 0, 0}, {i1 - i0, nj, 1}, slab);
            } else {
                nc.put_vara_float(varid, {i0, 0, 0, 0}, {i1 - i0, nj, nk, 1}, slab);
            }
        });
}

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
    compute_positions(h.geometry(), c, work.latitude, work.longitude);

    const auto [time_dim, level_dim, y_dim, x_dim] =
        define_dimensions(nc, {{{"time", 1}, {"level", nk}, {"y", nj}, {"x", ni}}}, out);

    diag(out, "NCID,IDIMIDS = ", nc.ncid(), time_dim, level_dim, y_dim, x_dim);

    int time_var = 0;
    nc.def_var("time", NC_FLOAT, {time_dim}, time_var);
    const FlightDate date = flight_date(h, r.analysis_name);
    const std::string units = units_text(date);
    out << units << '\n';
    // "WRITCHAR" is the label as the product's log has always had it.
    diag(out, "FIRST WRITCHAR ISTAT = ", nc.put_att_text(time_var, "UNITS", units));
    nc.put_att_text(time_var, "STANDARD_NAME", "time");
    nc.put_att_text(time_var, "AXIS", "T");

    const int level_var = define_axis_variable(nc, "level", level_dim, "km", "level", "Z");
    const int y_var = define_axis_variable(nc, "y", y_dim, "km-north-of-center", "y", "YKM");
    const int x_var = define_axis_variable(nc, "x", x_dim, "km-east-of-center", "x", "XKM");

    diag(out, "IXDIMID,IYDIMID,IZDIMID,ITDIMID = ", x_dim, y_dim, level_dim, time_dim);

    int include_var = 0;
    diag(out, "def_var_includeincomposite, ISTAT = ", nc.def_var("includeincomposite", NC_INT, {time_dim}, include_var));
    diag(out, "PUT_ATT includeincomposite, ISTAT = ", nc.put_att_text(include_var, "1_OR_0", "integer"));

    // Definitions interleave with prints and the position grids; attributes
    // and writes then follow the table.
    const std::initializer_list<int> field_dims{x_dim, y_dim, level_dim, time_dim};
    std::array<int, kFieldCount> id{};
    auto define = [&](FieldIndex f) { return nc.def_var(kFieldNames[f], NC_FLOAT, field_dims, id[f]); };
    auto print_ids = [&](const char* label, int status, FieldIndex f) {
        diag(out, label, status, time_dim, level_dim, y_dim, x_dim, id[f]);
    };
    print_ids("ISTAT,IDIMIDS,IUVARID = ", define(kU), kU);
    put_field_attributes(nc, id[kU], kWindUnits);
    print_ids("ISTAT,IDIMIDS,IVVARID = ", define(kV), kV);
    print_ids("ISTAT,IDIMIDS,IWVARID = ", define(kW), kW);
    int lat_var = 0, lon_var = 0;
    define(kDbz);
    define(kWs);
    nc.def_var("LATITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lat_var);
    nc.def_var("LONGITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lon_var);
    define(kRw);
    // These four lines all show the status of the last definition.
    const int st = define(kTw);
    print_ids("ISTAT,IDIMIDS,IWSVARID = ", st, kWs);
    print_ids("ISTAT,IDIMIDS,IRWVARID = ", st, kRw);
    print_ids("ISTAT,IDIMIDS,ITWVARID = ", st, kTw);
    print_ids("ISTAT,IDIMIDS,IDBZVARID = ", st, kDbz);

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

    nc.put_vara_float(x_var, {0}, {ni}, c.x.data());
    nc.put_vara_float(y_var, {0}, {nj}, c.y.data());
    nc.put_vara_float(level_var, {0}, {nk}, c.z.data());
    auto plain = [](const float* grid) { return [grid](std::size_t p, std::size_t, std::size_t) { return grid[p]; }; };
    // The position grids go y fastest, the order of their dimensions (x, y, time).
    const float* latitude = work.latitude.data();
    const float* longitude = work.longitude.data();
    write_field(nc, lat_var, ni, nj, 0, work.slabs, plain(latitude));
    write_field(nc, lon_var, ni, nj, 0, work.slabs, plain(longitude));
    const float tt = time_value(h);
    diag(out, "TT,ETIME1,STIME,ETIME = ", tt, h.etime1(), h.stime(), h.etime());
    nc.put_vara_float(time_var, {0}, {1}, &tt);
    diag(out, "PUT_VAR includeincomposite, ISTAT = ", nc.put_vara_int(include_var, {0}, {1}, &r.includeincomposite));

    const float* u = fields.u.data();
    const float* v = fields.v.data();
    const float* w = fields.w.data();
    const float* dbz = fields.dbz.data();
    storm_relative_positions(h.dx(), h.dy(), h.x0(), h.y0(), h.imax(), h.jmax(), work.xs, work.ys);
    const float* xs = work.xs.data();
    const float* ys = work.ys.data();
    // Each column's distance from the origin, the same on every level.
    work.distance.resize(ni * nj);
    for (std::size_t j = 0; j < nj; ++j) {
        for (std::size_t i = 0; i < ni; ++i) work.distance[i + ni * j] = origin_distance(xs[i], ys[j]);
    }
    const float* dist = work.distance.data();
    const auto speed = [u, v](std::size_t p, std::size_t, std::size_t) { return wind_speed(u[p], v[p]); };
    const auto radial = [=](std::size_t p, std::size_t i, std::size_t j) {
        return radial_wind(xs[i], ys[j], dist[i + ni * j], u[p], v[p]);
    };
    const auto tangential = [=](std::size_t p, std::size_t i, std::size_t j) {
        return tangential_wind(xs[i], ys[j], dist[i + ni * j], u[p], v[p]);
    };
    // After each field the disk starts on what is written, so that the
    // flush before the product takes its name has little left to wait for.
    write_field(nc, id[kU], ni, nj, nk, work.slabs, plain(u));
    product.start_writeback();
    write_field(nc, id[kV], ni, nj, nk, work.slabs, plain(v));
    product.start_writeback();
    write_field(nc, id[kW], ni, nj, nk, work.slabs, plain(w));
    product.start_writeback();
    write_field(nc, id[kDbz], ni, nj, nk, work.slabs, plain(dbz));
    product.start_writeback();
    write_field(nc, id[kWs], ni, nj, nk, work.slabs, speed);
    product.start_writeback();
    write_field(nc, id[kRw], ni, nj, nk, work.slabs, radial);
    product.start_writeback();
    write_field(nc, id[kTw], ni, nj, nk, work.slabs, tangential);
    if (r.complete) r.complete(nc);
    product.close_and_batch(r.commits, r.report);
    return {date, settings.flight_date, units};
}

}  // namespace radar

#include "volume/volume_product.h"

#include <netcdf.h>

#include <algorithm>
#include <array>

#include "grid/reorder.h"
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
struct FieldVariable {
    const char* name;
    LevelFastestView VolumeFields::*grid;
};
constexpr FieldVariable kFields[] = {
    {"U", &VolumeFields::u},
    {"V", &VolumeFields::v},
    {"W", &VolumeFields::w},
    {"REFLECTIVITY", &VolumeFields::dbz},
    {"WIND_SPEED", &VolumeFields::ws},
    {"RADIAL_WIND", &VolumeFields::rw},
    {"TANGENTIAL_WIND", &VolumeFields::tw},
};
enum FieldIndex { kU, kV, kW, kDbz, kWs, kRw, kTw, kFieldCount };

}  // namespace

VolumeFields reorder_for_output(VolumeGrids& g, std::vector<float>& workspace) {
    // The order of the reorderings does not show in the product; it is kept
    // as the system has always done them.
    const LevelFastestView u = reorder_level_fastest(g.analysis.u, workspace);
    const LevelFastestView v = reorder_level_fastest(g.analysis.v, workspace);
    const LevelFastestView w = reorder_level_fastest(g.analysis.w, workspace);
    const LevelFastestView rw = reorder_level_fastest(g.rw, workspace);
    const LevelFastestView tw = reorder_level_fastest(g.tw, workspace);
    const LevelFastestView ws = reorder_level_fastest(g.ws, workspace);
    const LevelFastestView dbz = reorder_level_fastest(g.analysis.dbz, workspace);
    return {u, v, w, dbz, ws, rw, tw};
}

VolumeResult write_volume_product(const VolumeRequest& r, const VolumeFields& fields, VolumeWorkspace& work,
                                  std::ostream& out) {
    const Header& h = r.header;
    const auto ni = static_cast<std::size_t>(h.imax());
    const auto nj = static_cast<std::size_t>(h.jmax());
    const auto nk = static_cast<std::size_t>(h.kmax());

    print_preamble(out, h, kVolumePreamble);
    // The classic-model flag alone: the classic format, an existing file replaced.
    NcProduct product(r.output, NC_CLASSIC_MODEL, r.output_name);
    NcFile& nc = product.file();
    print_created(out, nc, kVolumePreamble);

    const GridCoordinates& c = r.coordinates;
    compute_positions(h.geometry(), c, work.latitude, work.longitude);

    const auto [time_dim, level_dim, y_dim, x_dim] =
        define_dimensions(nc, {{{"time", 1}, {"level", nk}, {"y", nj}, {"x", ni}}}, out);

    // The position grids go y-fastest, the order of their dimensions (x, y, time).
    work.u2.resize(std::max(work.u2.size(), ni * nj));
    u1u2(work.latitude.data(), work.u2.data(), h.imax(), h.jmax(), 1);
    u1u2(work.longitude.data(), work.u2.data(), h.imax(), h.jmax(), 1);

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
    auto define = [&](FieldIndex f) { return nc.def_var(kFields[f].name, NC_FLOAT, field_dims, id[f]); };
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
    const SettingsResult settings = write_settings_attributes(nc, r.dir, out);
    nc.enddef();

    nc.put_vara_float(x_var, {0}, {ni}, c.x.data());
    nc.put_vara_float(y_var, {0}, {nj}, c.y.data());
    nc.put_vara_float(level_var, {0}, {nk}, c.z.data());
    nc.put_vara_float(lat_var, {0, 0, 0}, {ni, nj, 1}, work.latitude.data());
    nc.put_vara_float(lon_var, {0, 0, 0}, {ni, nj, 1}, work.longitude.data());
    const float tt = time_value(h);
    diag(out, "TT,ETIME1,STIME,ETIME = ", tt, h.etime1(), h.stime(), h.etime());
    nc.put_vara_float(time_var, {0}, {1}, &tt);
    diag(out, "PUT_VAR includeincomposite, ISTAT = ", nc.put_vara_int(include_var, {0}, {1}, &r.includeincomposite));
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        nc.put_vara_float(id[f], {0, 0, 0, 0}, {ni, nj, nk, 1}, (fields.*kFields[f].grid).data());
    }
    product.close_and_commit();
    return {date, settings.flight_date, units};
}

}  // namespace radar

#include "volume/volume_product.h"

#include <netcdf.h>

#include <array>

#include "nc/nc_product.h"
#include "text/diag.h"
#include "grid/reorder.h"
#include "volume/settings.h"

namespace radar {

namespace {

constexpr std::array<float, 2> kValidRange{-900.0f, 900.0f};
constexpr const char* kWindUnits = "meters per second";

}  // namespace

VolumeResult write_volume_product(const VolumeRequest& r, VolumeWorkspace& work, std::ostream& out) {
    const Header& h = r.header;
    const int imax = h.imax();
    const int jmax = h.jmax();
    const int kmax = h.kmax();
    const auto ni = static_cast<std::size_t>(imax);
    const auto nj = static_cast<std::size_t>(jmax);
    const auto nk = static_cast<std::size_t>(kmax);

    diag(out, "IMAX,JMAX,KMAX = ", imax, jmax, kmax);
    print_netcdf_constants(out, "NF90_FORMAT_NETCDF4 = ", NC_FORMAT_NETCDF4);

    // The classic-model flag alone: the classic format, an existing file replaced.
    NcProduct product(r.output, NC_CLASSIC_MODEL, r.output_name);
    NcFile& nc = product.file();
    diag(out, "NF90_FORMAT_NETCDF4 = ", NC_FORMAT_NETCDF4);
    diag(out, "CREATE,ISTAT,NCID = ", nc.create_status(), nc.ncid());

    VolumeCoordinates& c = work.coordinates;
    compute_coordinates(h, c);
    compute_positions(h, c, work.latitude, work.longitude);

    int time_dim = 0, level_dim = 0, y_dim = 0, x_dim = 0;
    diag(out, "IDIM1,ISTAT = ", nc.def_dim("time", 1, time_dim));
    diag(out, "IDIM2,ISTAT = ", nc.def_dim("level", nk, level_dim));
    diag(out, "IDIM3,ISTAT = ", nc.def_dim("y", nj, y_dim));
    diag(out, "IDIM4,ISTAT = ", nc.def_dim("x", ni, x_dim));

    // Level fastest, then y, then x: each field is then written as it lies.
    work.u2.resize(ni * nj * nk);
    float* u2 = work.u2.data();
    for (Grid3* g : {&r.fields.u, &r.fields.v, &r.fields.w, &r.fields.rw, &r.fields.tw, &r.fields.ws, &r.fields.dbz}) {
        u1u2(g->data(), u2, imax, jmax, kmax);
    }
    u1u2(work.latitude.data(), u2, imax, jmax, 1);
    u1u2(work.longitude.data(), u2, imax, jmax, 1);

    diag(out, "NCID,IDIMIDS = ", nc.ncid(), time_dim, level_dim, y_dim, x_dim);

    int time_var = 0;
    nc.def_var("time", NC_FLOAT, {time_dim}, time_var);
    const FlightDate date = flight_date(h, r.analysis_name);
    const std::string units = units_text(date);
    out << units << '\n';
    diag(out, "FIRST WRITCHAR ISTAT = ", nc.put_att_text(time_var, "UNITS", units));
    nc.put_att_text(time_var, "STANDARD_NAME", "time");
    nc.put_att_text(time_var, "AXIS", "T");

    int level_var = 0, y_var = 0, x_var = 0;
    nc.def_var("level", NC_FLOAT, {level_dim}, level_var);
    put_axis_attributes(nc, level_var, "km", "level", "Z");
    nc.def_var("y", NC_FLOAT, {y_dim}, y_var);
    put_axis_attributes(nc, y_var, "km-north-of-center", "y", "YKM");
    nc.def_var("x", NC_FLOAT, {x_dim}, x_var);
    put_axis_attributes(nc, x_var, "km-east-of-center", "x", "XKM");

    diag(out, "IXDIMID,IYDIMID,IZDIMID,ITDIMID = ", x_dim, y_dim, level_dim, time_dim);

    int include_var = 0;
    diag(out, "def_var_includeincomposite, ISTAT = ", nc.def_var("includeincomposite", NC_INT, {time_dim}, include_var));
    diag(out, "PUT_ATT includeincomposite, ISTAT = ", nc.put_att_text(include_var, "1_OR_0", "integer"));

    const std::initializer_list<int> field_dims{x_dim, y_dim, level_dim, time_dim};
    int u_var = 0, v_var = 0, w_var = 0;
    int st = nc.def_var("U", NC_FLOAT, field_dims, u_var);
    diag(out, "ISTAT,IDIMIDS,IUVARID = ", st, time_dim, level_dim, y_dim, x_dim, u_var);
    put_field_attributes(nc, u_var, kWindUnits);
    st = nc.def_var("V", NC_FLOAT, field_dims, v_var);
    diag(out, "ISTAT,IDIMIDS,IVVARID = ", st, time_dim, level_dim, y_dim, x_dim, v_var);
    st = nc.def_var("W", NC_FLOAT, field_dims, w_var);
    diag(out, "ISTAT,IDIMIDS,IWVARID = ", st, time_dim, level_dim, y_dim, x_dim, w_var);

    int dbz_var = 0, ws_var = 0, lat_var = 0, lon_var = 0, rw_var = 0, tw_var = 0;
    nc.def_var("REFLECTIVITY", NC_FLOAT, field_dims, dbz_var);
    nc.def_var("WIND_SPEED", NC_FLOAT, field_dims, ws_var);
    nc.def_var("LATITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lat_var);
    nc.def_var("LONGITUDE", NC_FLOAT, {x_dim, y_dim, time_dim}, lon_var);
    nc.def_var("RADIAL_WIND", NC_FLOAT, field_dims, rw_var);
    st = nc.def_var("TANGENTIAL_WIND", NC_FLOAT, field_dims, tw_var);
    diag(out, "ISTAT,IDIMIDS,IWSVARID = ", st, time_dim, level_dim, y_dim, x_dim, ws_var);
    diag(out, "ISTAT,IDIMIDS,IRWVARID = ", st, time_dim, level_dim, y_dim, x_dim, rw_var);
    diag(out, "ISTAT,IDIMIDS,ITWVARID = ", st, time_dim, level_dim, y_dim, x_dim, tw_var);
    diag(out, "ISTAT,IDIMIDS,IDBZVARID = ", st, time_dim, level_dim, y_dim, x_dim, dbz_var);

    put_field_attributes(nc, v_var, kWindUnits);
    put_field_attributes(nc, w_var, kWindUnits);
    nc.put_att_float(dbz_var, "valid_range", kValidRange);
    nc.put_att_int(dbz_var, "valid_min", -31);
    nc.put_att_int(dbz_var, "valid_max", 100);
    put_field_attributes(nc, ws_var, kWindUnits);
    put_field_attributes(nc, rw_var, kWindUnits);
    put_field_attributes(nc, tw_var, kWindUnits);
    nc.put_att_text(lon_var, "UNITS", "degrees");
    nc.put_att_text(lat_var, "UNITS", "degrees");
    for (int var : {u_var, v_var, w_var, dbz_var, ws_var, rw_var, tw_var}) nc.put_att_float(var, "missing_value", kMissing);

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
    const Grid3* written[] = {&r.fields.u, &r.fields.v, &r.fields.w, &r.fields.dbz, &r.fields.ws, &r.fields.rw, &r.fields.tw};
    const int ids[] = {u_var, v_var, w_var, dbz_var, ws_var, rw_var, tw_var};
    for (std::size_t n = 0; n < 7; ++n) nc.put_vara_float(ids[n], {0, 0, 0, 0}, {ni, nj, nk, 1}, written[n]->data());
    product.close_and_commit();

    VolumeResult result{date, false, units};
    if (settings.flight_date) {
        result.flight_date = *settings.flight_date;
        result.settings_date = true;
    }
    return result;
}

}  // namespace radar

#include "profile/profile_product.h"

#include <netcdf.h>

#include <array>
#include <cmath>

#include "files/errors.h"
#include "nc/nc_product.h"
#include "text/diag.h"
#include "product/kit.h"
#include "grid/reorder.h"

namespace radar {

namespace {

// "CLASSIS" is how the product has always spelt the second format line: a
// fixed text, not a typo to mend.
constexpr Preamble kProfilePreamble{"NF90_FORMAT_CLASSIC = ", NC_FORMAT_CLASSIC, "NF90_FORMAT_CLASSIS = "};

// A flight-level variable along radius: its array and its attributes.
struct TrackVariable {
    const char* name;
    const char* units;
    const char* standard_name;
    const TrackArray FlightTrack::*values;
};

constexpr TrackVariable kTrackVariables[] = {
    {"azimuth", "degrees", "azimuth", &FlightTrack::azimuth},
    {"altitude", "km", "altitude", &FlightTrack::altitude},
    {"latitude", "degrees", "latitude", &FlightTrack::latitude},
    {"longitude", "degrees", "longitude", &FlightTrack::longitude},
    {"seconds", "seconds", "seconds since midnight", &FlightTrack::seconds},
    {"u air", "m/s", "flight-level wind u-component", &FlightTrack::u_air},
    {"v air", "m/s", "flight-level wind v-component", &FlightTrack::v_air},
    {"w air", "m/s", "flight-level vertical wind", &FlightTrack::w_air},
    {"vgw air", "m/s", "aircraft vertical motion", &FlightTrack::vgw_air},
    {"ws air", "m/s", "flight-level wind speed", &FlightTrack::ws_air},
};
constexpr std::size_t kTrackVariableCount = std::size(kTrackVariables);

}  // namespace

void check_profile_limits(const Header& h, int inout, const std::string& analysis) {
    if (h.imax() > kTrackPoints) {
        throw ProductError(analysis, "IMAX = " + std::to_string(h.imax()) + " exceeds the " +
                                         std::to_string(kTrackPoints) +
                                         " points of the flight-track file; analysis refused");
    }
    if (h.jmax() >= 1 && h.jmax() < inout) {
        throw ProductError(analysis, "JMAX = " + std::to_string(h.jmax()) + ": an outbound analysis needs row " +
                                         std::to_string(inout) + "; analysis refused");
    }
}

float profile_wind_speed(float u, float v) {
    return (u > -998.0f && v > -998.0f) ? std::sqrt(u * u + v * v) : kMissing;
}

void profile_axes(const Header& h, std::vector<float>& radius, std::vector<float>& height) {
    radius.resize(static_cast<std::size_t>(h.imax()));
    for (int i = 1; i <= h.imax(); ++i) {
        radius[static_cast<std::size_t>(i - 1)] = static_cast<float>(i - 1) * h.dx() + h.x0();
    }
    height.resize(static_cast<std::size_t>(h.kmax()));
    for (int k = 1; k <= h.kmax(); ++k) {
        height[static_cast<std::size_t>(k - 1)] = static_cast<float>(k - 1) * h.dz() + h.z0();
    }
}

void write_profile_product(const ProfileRequest& r, AnalysisGrids& grids, ProfileWorkspace& work, std::ostream& out) {
    const Header& h = r.header;
    const int imax = h.imax();
    const int jmax = h.jmax();
    const int kmax = h.kmax();
    const auto ni = static_cast<std::size_t>(imax);
    const auto nk = static_cast<std::size_t>(kmax);

    print_preamble(out, h, kProfilePreamble);
    NcProduct product(r.output, kProfileCreateMode, r.output_name);
    NcFile& nc = product.file();
    print_created(out, nc, kProfilePreamble);

    const float heading = h.dy();
    profile_axes(h, work.radius, work.height);

    const auto [time_dim, height_dim, heading_dim, radius_dim] =
        define_dimensions(nc, {{{"time", 1}, {"height", nk}, {"heading", 1}, {"radius", ni}}}, out);

    // Wind speed over the whole grid, then row INOUT of every field cut out,
    // height fastest: each field is then written from the start of its array.
    work.ws.resize(imax, jmax, kmax);
    const float* u = grids.u.data();
    const float* v = grids.v.data();
    float* ws = work.ws.data();
    for (std::size_t p = 0; p < work.ws.size(); ++p) ws[p] = profile_wind_speed(u[p], v[p]);
    work.u3.resize(work.ws.size());
    for (Grid3* g : {&grids.u, &grids.v, &grids.w, &work.ws, &grids.dbz}) {
        u1u2(g->data(), work.u3.data(), imax, jmax, kmax, r.inout);
    }

    diag(out, "NCID,IDIMIDS = ", nc.ncid(), time_dim, height_dim, heading_dim, radius_dim);

    int time_var = 0;
    nc.def_var("time", NC_FLOAT, {time_dim}, time_var);
    out << units_text(flight_date(h, r.analysis_name)) << '\n';
    put_axis_attributes(nc, time_var, "seconds", "time", "T");

    int height_var = 0, heading_var = 0, radius_var = 0;
    nc.def_var("height", NC_FLOAT, {height_dim}, height_var);
    put_axis_attributes(nc, height_var, "km", "height", "Z");
    nc.def_var("heading", NC_FLOAT, {heading_dim}, heading_var);
    put_axis_attributes(nc, heading_var, "degrees", "heading", "Y");
    nc.def_var("radius", NC_FLOAT, {radius_dim}, radius_var);
    put_axis_attributes(nc, radius_var, "km", "radius", "X");

    std::array<int, kTrackVariableCount> track_var{};
    for (std::size_t n = 0; n < kTrackVariableCount; ++n) {
        const TrackVariable& t = kTrackVariables[n];
        nc.def_var(t.name, NC_FLOAT, {radius_dim}, track_var[n]);
        put_axis_attributes(nc, track_var[n], t.units, t.standard_name, "X");
    }

    diag(out, "IXDIMID,IZDIMID,ITDIMID = ", radius_dim, height_dim, time_dim);

    const std::initializer_list<int> field_dims{radius_dim, heading_dim, height_dim, time_dim};
    int u_var = 0, v_var = 0, w_var = 0, ws_var = 0, dbz_var = 0;
    int st = nc.def_var("Radial_wind", NC_FLOAT, field_dims, u_var);
    diag(out, "ISTAT,IDIMIDS,IUVARID = ", st, time_dim, height_dim, heading_dim, radius_dim, u_var);
    put_field_attributes(nc, u_var, "m/s");
    st = nc.def_var("Tangential_Wind", NC_FLOAT, field_dims, v_var);
    diag(out, "ISTAT,IDIMIDS,IVVARID = ", st, time_dim, height_dim, heading_dim, radius_dim, v_var);
    st = nc.def_var("Vertical_wind", NC_FLOAT, field_dims, w_var);
    diag(out, "ISTAT,IDIMIDS,IWVARID = ", st, time_dim, height_dim, heading_dim, radius_dim, w_var);
    st = nc.def_var("Wind_Speed", NC_FLOAT, field_dims, ws_var);
    diag(out, "ISTAT,IDIMIDS,IWSVARID = ", st, time_dim, height_dim, heading_dim, radius_dim, ws_var);
    st = nc.def_var("REFLECTIVITY", NC_FLOAT, field_dims, dbz_var);
    diag(out, "ISTAT,IDIMIDS,IDBZVARID = ", st, time_dim, height_dim, heading_dim, radius_dim, dbz_var);
    put_field_attributes(nc, v_var, "m/s");
    put_field_attributes(nc, w_var, "m/s");
    put_field_attributes(nc, ws_var, "m/s");
    put_field_attributes(nc, dbz_var, "dBZ");

    // The fifteen variables with a missing value, in the order they get it
    // (tv in the order of kTrackVariables: azimuth 0 ... seconds 4 ... ws air 9).
    const auto& tv = track_var;
    const int with_missing[] = {tv[4],   u_var, v_var, w_var, tv[0], tv[1], tv[2], tv[3],
                                dbz_var, tv[5], tv[6], tv[7], tv[8], tv[9], ws_var};
    for (int var : with_missing) nc.put_att_float(var, "missing_value", kMissing);
    for (int var : with_missing) nc.put_att_float(var, "undef", kMissing);

    put_header_attributes(nc, h);
    nc.enddef();

    nc.put_vara_float(radius_var, {0}, {ni}, work.radius.data());
    nc.put_vara_float(heading_var, {0}, {1}, &heading);
    nc.put_vara_float(height_var, {0}, {nk}, work.height.data());
    const float tt = time_value(h);
    nc.put_vara_float(time_var, {0}, {1}, &tt);
    for (std::size_t n = 0; n < kTrackVariableCount; ++n) {
        nc.put_vara_float(track_var[n], {0}, {ni}, (r.track.*kTrackVariables[n].values).data());
    }
    const Grid3* fields[] = {&grids.u, &grids.v, &grids.w, &work.ws, &grids.dbz};
    const int field_ids[] = {u_var, v_var, w_var, ws_var, dbz_var};
    for (std::size_t n = 0; n < 5; ++n)
        nc.put_vara_float(field_ids[n], {0, 0, 0, 0}, {ni, 1, nk, 1}, fields[n]->data());
    product.close_and_commit();
}

}  // namespace radar

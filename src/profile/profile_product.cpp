/*
 * Writes one radius-height section of an analysis, with the flight-level track beside it, as a
 * classic netCDF file, and can describe the same data again for a CF copy. The limits check has to
 * pass first, because the writer takes row INOUT and the first IMAX track points without testing
 * them. The writer fills the workspace with axes and section rows, defines every variable and
 * attribute, leaves define mode, writes the data and commits. The copy reads that same workspace,
 * so it must run after the writer and before the next analysis overwrites it.
 */
#include "profile/profile_product.h"

#include <netcdf.h>

#include <array>
#include <cmath>

#include "cf/copy_beside.h"
#include "files/errors.h"
#include "nc/nc_product.h"
#include "text/diag.h"
#include "product/attributes.h"
#include "product/flight_time.h"
#include "product/preamble.h"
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
    // A pointer to member, so one constant table serves any track: the array is picked with
    // r.track.*values when the data is needed.
    const TrackArray FlightTrack::*values;
};

// The position in this table is also the index into track_var, and the missing-value list in
// write_profile_product uses those indices as plain numbers. Moving or inserting a row means
// renumbering that list.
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

// The radius-height section: the cut rows of u, v, w, ws and dbz, in this
// order, each defined with its diagnostic line.
struct SectionField {
    const char* name;
    const char* units;
    const char* label;
};
// The order is shared with ProfileWorkspace::section, the sources array and the fv indices of the
// missing-value list. Entry 3, the wind speed, is the one without a grid of its own.
constexpr SectionField kSectionFields[] = {
    {"Radial_wind", "m/s", "ISTAT,IDIMIDS,IUVARID = "},
    {"Tangential_Wind", "m/s", "ISTAT,IDIMIDS,IVVARID = "},
    {"Vertical_wind", "m/s", "ISTAT,IDIMIDS,IWVARID = "},
    {"Wind_Speed", "m/s", "ISTAT,IDIMIDS,IWSVARID = "},
    {"REFLECTIVITY", "dBZ", "ISTAT,IDIMIDS,IDBZVARID = "},
};
constexpr std::size_t kSectionFieldCount = std::size(kSectionFields);

}  // namespace

void check_profile_limits(const Header& h, int inout, const std::string& analysis) {
    // Each track array has 400 values and the writer takes the first IMAX of them, so 400 passes
    // and 401 would run past the end.
    if (h.imax() > kTrackPoints) {
        throw ProductError(analysis, "IMAX = " + std::to_string(h.imax()) + " exceeds the " +
                                         std::to_string(kTrackPoints) +
                                         " points of the flight-track file; analysis refused");
    }
    // JMAX = 1 is refused for an outbound leg (row 2) but accepted for an inbound one (row 1). A
    // JMAX below 1 is not judged here.
    if (h.jmax() >= 1 && h.jmax() < inout) {
        throw ProductError(analysis, "JMAX = " + std::to_string(h.jmax()) + ": an outbound analysis needs row " +
                                         std::to_string(inout) + "; analysis refused");
    }
}

float profile_wind_speed(float u, float v) {
    // Either component at or below -998 makes the speed missing, and so does NaN, since its
    // comparison is false. u = 3, v = 4 gives 5.
    return (u > -998.0f && v > -998.0f) ? std::sqrt(u * u + v * v) : kMissing;
}

// Each value is computed from its index instead of by repeated addition, so rounding does not
// build up along the axis. With DX = 1.5 and X0 = 2, the third radius is 2 * 1.5 + 2 = 5.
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

void write_profile_product(const ProfileRequest& r, const AnalysisGrids& grids, ProfileWorkspace& work,
                           std::ostream& out) {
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

    // The single value of the heading coordinate comes from the header's DY.
    const float heading = h.dy();
    profile_axes(h, work.radius, work.height);

    // The names bind by position, so they must keep the order of the list passed in.
    const auto [time_dim, height_dim, heading_dim, radius_dim] =
        define_dimensions(nc, {{{"time", 1}, {"height", nk}, {"heading", 1}, {"radius", ni}}}, out);

    // Row INOUT of every field cut out, height fastest (the wind speed
    // computed for that row alone): each field is then written whole.
    const std::size_t row = static_cast<std::size_t>(r.inout - 1);
    const float* u = grids.u.data();
    const float* v = grids.v.data();
    // The null entry marks the wind speed, which the loop computes from u and v instead of copying
    // from a grid.
    const float* sources[kSectionFieldCount] = {u, v, grids.w.data(), nullptr, grids.dbz.data()};
    for (std::size_t n = 0; n < kSectionFieldCount; ++n) {
        std::vector<float>& section = work.section[n];
        // Sets the exact size for this analysis, as the whole vector is later passed to put_vara;
        // capacity left from a larger one is kept.
        section.resize(ni * nk);
        const float* g = sources[n];
        if (g != nullptr) {
            cut_row(ni, static_cast<std::size_t>(jmax), nk, row, section.data(),
                    [g](std::size_t p, std::size_t) { return g[p]; });
        } else {
            // u and v are read at the same grid index p, so each speed belongs to the point being
            // cut.
            cut_row(ni, static_cast<std::size_t>(jmax), nk, row, section.data(),
                    [u, v](std::size_t p, std::size_t) { return profile_wind_speed(u[p], v[p]); });
        }
    }

    diag(out, "NCID,IDIMIDS = ", nc.ncid(), time_dim, height_dim, heading_dim, radius_dim);

    int time_var = 0;
    nc.def_var("time", NC_FLOAT, {time_dim}, time_var);
    // The dated units text goes only to the listing; the time variable's UNITS is plain "seconds".
    // A flight date that does not read throws here, with the file created but not yet committed.
    out << units_text(flight_date(h, r.analysis_name)) << '\n';
    put_axis_attributes(nc, time_var, "seconds", "time", "T");

    const int height_var = define_axis_variable(nc, "height", height_dim, "km", "height", "Z");
    const int heading_var = define_axis_variable(nc, "heading", heading_dim, "degrees", "heading", "Y");
    const int radius_var = define_axis_variable(nc, "radius", radius_dim, "km", "radius", "X");

    std::array<int, kTrackVariableCount> track_var{};
    for (std::size_t n = 0; n < kTrackVariableCount; ++n) {
        const TrackVariable& t = kTrackVariables[n];
        // Axis "X" because these measurements lie along radius, like the radius coordinate itself.
        track_var[n] = define_axis_variable(nc, t.name, radius_dim, t.units, t.standard_name, "X");
    }

    diag(out, "IXDIMID,IZDIMID,ITDIMID = ", radius_dim, height_dim, time_dim);

    // The five fields of the section: the first gets its attributes at once,
    // the others after all are defined.
    const std::initializer_list<int> field_dims{radius_dim, heading_dim, height_dim, time_dim};
    std::array<int, kSectionFieldCount> field_var{};
    for (std::size_t n = 0; n < kSectionFieldCount; ++n) {
        nc.def_var(kSectionFields[n].name, NC_FLOAT, field_dims, field_var[n]);
        diag(out, kSectionFields[n].label, kNcSucceeded, time_dim, height_dim, heading_dim, radius_dim, field_var[n]);
        if (n == 0) put_field_attributes(nc, field_var[n], kSectionFields[n].units);
    }
    for (std::size_t n = 1; n < kSectionFieldCount; ++n) put_field_attributes(nc, field_var[n], kSectionFields[n].units);

    // The fifteen variables with a missing value, in the order they get it
    // (tv in the order of kTrackVariables: azimuth 0 ... seconds 4 ... ws air 9;
    // fv in the order of kSectionFields).
    const auto& tv = track_var;
    const auto& fv = field_var;
    // Ten track variables and five section fields; the four coordinates are left out because they
    // have no missing points. The list starts with seconds, then the three wind components.
    const int with_missing[] = {tv[4], fv[0], fv[1], fv[2], tv[0], tv[1], tv[2], tv[3],
                                fv[4], tv[5], tv[6], tv[7], tv[8], tv[9], fv[3]};
    // Two passes, so that every variable has its missing_value before any gets undef.
    for (int var : with_missing) nc.put_att_float(var, "missing_value", kMissing);
    for (int var : with_missing) nc.put_att_float(var, "undef", kMissing);

    put_header_attributes(nc, h);
    // A classic netCDF file accepts data only outside define mode, so all dimensions, variables
    // and attributes must be in place by now and every write comes after.
    nc.enddef();

    nc.put_vara(radius_var, {0}, {ni}, work.radius);
    nc.put_one(heading_var, {0}, {1}, heading);
    nc.put_vara(height_var, {0}, {nk}, work.height);
    const float tt = time_value(h);
    nc.put_one(time_var, {0}, {1}, tt);
    for (std::size_t n = 0; n < kTrackVariableCount; ++n) {
        // The track holds a value per point of the whole leg; the section its first ni.
        nc.put_vara(track_var[n], {0}, {ni}, std::span<const float>(r.track.*kTrackVariables[n].values).first(ni));
    }
    for (std::size_t n = 0; n < kSectionFieldCount; ++n) {
        // The last dimension varies fastest in netCDF, and time and heading have length 1, so the
        // file expects height to run fastest, just as the section was cut. Point (i, k), counted
        // from 0, is element i * nk + k: with nk = 20, i = 2 and k = 3 it is element 43.
        nc.put_vara(field_var[n], {0, 0, 0, 0}, {ni, 1, nk, 1}, work.section[n]);
    }
    // Comes last, so the product is committed only once every write above has returned.
    product.close_and_commit();
}

void write_profile_copy(const ProfileRequest& r, const ProfileWorkspace& work, const CfOptions& options,
                        FailureReport& report, std::ostream& out) {
    const Header& h = r.header;
    const auto ni = static_cast<std::size_t>(h.imax());
    const float tt = time_value(h);
    const float heading = h.dy();

    ProductDescription d;
    d.kind = ProductKind::profile;
    d.header = h;
    // This span and the heading's point at local variables, so the description may be used only
    // until this function returns.
    d.arrays.push_back({"time", {"time"}, std::span<const float>(&tt, 1), std::nullopt});
    d.arrays.push_back({"height", {"height"}, work.height, std::nullopt});
    d.arrays.push_back({"heading", {"heading"}, std::span<const float>(&heading, 1), std::nullopt});
    d.arrays.push_back({"radius", {"radius"}, work.radius, std::nullopt});
    for (const TrackVariable& t : kTrackVariables) {
        // Limited to the first ni points, as in the product; the rest of the 400 lie beyond the
        // section.
        d.arrays.push_back({t.name, {"radius"}, std::span<const float>((r.track.*t.values).data(), ni), kMissing});
    }
    // The section as cut: height fastest.
    for (std::size_t n = 0; n < kSectionFieldCount; ++n) {
        // Two dimensions are enough for the ni * nk values, since the product's heading and time
        // dimensions have length 1.
        d.arrays.push_back({kSectionFields[n].name, {"radius", "height"}, work.section[n], kMissing});
    }
    write_copy_beside(d, options, r.output, r.output_name, report, out);
}

}  // namespace radar

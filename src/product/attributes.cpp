/*
 * Writes descriptive metadata onto an open netCDF file through NcFile. A fixed table ties each
 * global attribute name to one kind and number of header value, and a single loop walks it in
 * order. Attributes of a variable need its id first, so define_axis_variable defines the variable
 * before attaching them, while put_field_attributes takes an id its caller already holds.
 */
#include "product/attributes.h"

#include <netcdf.h>

#include "text/fields.h"

namespace radar {

namespace {

// Selects both the header accessor and the netCDF type of the attribute, so a table row marked
// with the wrong kind would read a different value.
enum class Source { text, integer, real };

struct HeaderAttribute {
    const char* name;
    Source source;
    int number;  // text n, integer n or real n of the header
};

// In the order of writing.  FLAG comes after the origin; STIME2 (real 22)
// is written before ETIME1 (real 21).
constexpr HeaderAttribute kHeaderAttributes[] = {
    {"KEYWORD", Source::text, 1},
    {"FLTNAME", Source::text, 2},
    {"STMNAME", Source::text, 3},
    {"RADAR", Source::text, 4},
    {"EXPERIMENT", Source::text, 5},
    {"CREATIME", Source::text, 6},
    {"EXTRA1", Source::text, 7},
    {"KOUNT", Source::integer, 4},
    {"NMOSM", Source::integer, 5},
    {"IUNFLD", Source::integer, 6},
    {"IATTEN", Source::integer, 7},
    {"EXTRA2", Source::integer, 9},
    {"EXTRA3", Source::integer, 10},
    {"START_TIME", Source::real, 1},
    {"END_TIME", Source::real, 2},
    {"ORIGIN_LATITUDE", Source::real, 3},
    {"ORIGIN_LONGITUDE", Source::real, 4},
    {"FLAG", Source::integer, 8},
    {"EAST_WEST_RESOLUTION_KM", Source::real, 5},
    {"NORTH_SOUTH_RESOLUTION_KM", Source::real, 6},
    {"VERTICAL_RESOLUTION_KM", Source::real, 7},
    {"ORIGIN_EAST_WEST_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", Source::real, 8},
    {"ORIGIN_NORTH_SOUTH_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", Source::real, 9},
    {"HEIGHT_OF_LOWEST_HORIZONTAL_LEVEL_KM", Source::real, 10},
    {"ROTATION_IN_DEGREES", Source::real, 11},
    {"RA", Source::real, 12},
    {"CO1", Source::real, 13},
    {"CO2", Source::real, 14},
    {"AZMCOR", Source::real, 15},
    {"ELCOR", Source::real, 16},
    {"THRESH", Source::real, 17},
    {"POWERT", Source::real, 18},
    {"BIEL", Source::real, 19},
    {"AZBIEL", Source::real, 20},
    {"STIME2", Source::real, 22},
    {"ETIME1", Source::real, 21},
    {"EXTRA6", Source::real, 23},
    {"EXTRA7", Source::real, 24},
};

}  // namespace

// The row {"FLAG", integer, 8} becomes put_att_int(NC_GLOBAL, "FLAG", h.int_n(8)): numbers go to
// the accessors unchanged. A new Source value needs its own case here, since there is no default
// and its rows would be skipped silently.
void put_header_attributes(NcFile& nc, const Header& h) {
    for (const auto& a : kHeaderAttributes) {
        switch (a.source) {
            case Source::text: nc.put_att_text(NC_GLOBAL, a.name, h.text_n(a.number)); break;
            case Source::integer: nc.put_att_int(NC_GLOBAL, a.name, h.int_n(a.number)); break;
            case Source::real: nc.put_att_float(NC_GLOBAL, a.name, h.real_n(a.number)); break;
        }
    }
}

void put_axis_attributes(NcFile& nc, int varid, const char* units, const char* standard_name, const char* axis) {
    nc.put_att_text(varid, "UNITS", units);
    nc.put_att_text(varid, "STANDARD_NAME", standard_name);
    nc.put_att_text(varid, "AXIS", axis);
}

// `dimid` must belong to a dimension already defined in the same file.
int define_axis_variable(NcFile& nc, const char* name, int dimid, const char* units, const char* standard_name,
                         const char* axis) {
    int varid = 0;
    nc.def_var(name, NC_FLOAT, {dimid}, varid);
    put_axis_attributes(nc, varid, units, standard_name, axis);
    return varid;
}

void put_field_attributes(NcFile& nc, int varid, const char* units) {
    nc.put_att_text(varid, "UNITS", units);
    nc.put_att_float(varid, "valid_range", kValidRange);
    // These two repeat the bounds held in kValidRange, so a change to one must be made to the
    // other.
    nc.put_att_float(varid, "valid_min", -900.0f);
    nc.put_att_float(varid, "valid_max", 900.0f);
}

}  // namespace radar

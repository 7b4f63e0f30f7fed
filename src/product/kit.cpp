/*
 * Gathers the steps for building a product: reading its date and time from the header, putting
 * attributes, defining dimensions and axis variables, and printing diagnostics. print_preamble
 * needs only the header and labels, whereas print_created reads the status and id of a file
 * already created. The ids returned by define_dimensions are what define_axis_variable needs, so
 * dimensions come first. The functions keep no state between calls; everything passes through the
 * NcFile, the header and the output stream.
 */
#include "product/kit.h"

#include <netcdf.h>

#include <array>
#include <cmath>

#include "files/errors.h"
#include "text/diag.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

namespace {

enum class Source { text, integer, real };

// One row of the table that drives put_header_attributes; adding or moving a row changes what is
// written, or its order, without touching the loop.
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

// The input must still be two digits: 50 gives 2050 and 51 gives 1951, but a year that already has
// its century would get another 1900.
int full_year(int yy) { return yy > 50 ? yy + 1900 : yy + 2000; }

// FLTNAME starting "980826" yields 98, 8 and 26, hence {1998, 8, 26}. The first pair that does not
// read as a number throws, so no partly filled date is returned. Month and day are passed on as
// read, without a range check.
FlightDate flight_date(const Header& h, const std::string& analysis) {
    int parts[3] = {};
    for (std::size_t n = 0; n < 3; ++n) {
        const auto field = columns(h.fltname(), 2 * n + 1, 2 * n + 2);
        const auto value = read_int_field(field);
        if (!value) {
            throw InputError(analysis, "FLTNAME '" + h.fltname() + "': columns 1-6 do not hold a date (YYMMDD)");
        }
        parts[n] = *value;
    }
    return {full_year(parts[0]), parts[1], parts[2]};
}

// The date {1998, 8, 26} gives "seconds since 1998-08-26 00:00:00 00:00"; the third argument of
// format_i keeps the leading zero of month and day.
std::string units_text(const FlightDate& d) {
    return "seconds since " + format_i(d.year, 4) + "-" + format_i(d.month, 2, 2) + "-" + format_i(d.day, 2, 2) +
           " 00:00:00 00:00";
}

float time_value(const Header& h) {
    // A NaN in any of the three times makes a comparison false, so control falls through to the
    // mid-time.
    if (h.stime() <= h.etime1() && h.etime1() <= h.etime()) return h.etime1();
    return std::trunc((h.stime() + h.etime()) * 0.5f);
}

void put_header_attributes(NcFile& nc, const Header& h) {
    for (const auto& a : kHeaderAttributes) {
        // The kind decides the attribute's type in the file as well as the accessor, so readers
        // see text, int or float accordingly.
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

int define_axis_variable(NcFile& nc, const char* name, int dimid, const char* units, const char* standard_name,
                         const char* axis) {
    int varid = 0;
    // def_var fills in `varid`, which the attributes below are attached to.
    nc.def_var(name, NC_FLOAT, {dimid}, varid);
    put_axis_attributes(nc, varid, units, standard_name, axis);
    return varid;
}

void put_field_attributes(NcFile& nc, int varid, const char* units) {
    nc.put_att_text(varid, "UNITS", units);
    // The limits are stored twice, as a pair and as two single values, and must stay equal.
    nc.put_att_float(varid, "valid_range", kValidRange);
    nc.put_att_float(varid, "valid_min", -900.0f);
    nc.put_att_float(varid, "valid_max", 900.0f);
}

void print_preamble(std::ostream& out, const Header& h, const Preamble& p) {
    diag(out, "IMAX,JMAX,KMAX = ", h.imax(), h.jmax(), h.kmax());
    // The labels carry the Fortran interface's names, while the values come from the C header
    // netcdf.h.
    diag(out, "NF90_FLOAT = ", NC_FLOAT);
    diag(out, "NF90_NOCLOBBER = ", NC_NOCLOBBER);
    diag(out, "NF90_NETCDF4 = ", NC_NETCDF4);
    diag(out, "NF90_CLASSIC_MODEL = ", NC_CLASSIC_MODEL);
    diag(out, p.format_label, p.format);
}

void print_created(std::ostream& out, const NcFile& nc, const Preamble& p) {
    diag(out, p.created_label, p.format);
    diag(out, "CREATE,ISTAT,NCID = ", nc.create_status(), nc.ncid());
}

// ids[n] belongs to dims[n], so callers can rely on position. Each label goes with one position
// too, and a fifth dimension would need a longer label list and wider arrays.
std::array<int, 4> define_dimensions(NcFile& nc, const std::array<Dimension, 4>& dims, std::ostream& out) {
    static constexpr const char* kLabels[4] = {"IDIM1,ISTAT = ", "IDIM2,ISTAT = ", "IDIM3,ISTAT = ", "IDIM4,ISTAT = "};
    std::array<int, 4> ids{};
    // The dimension is defined inside the argument list: def_dim fills ids[n] and its result is
    // printed after the label. Dropping this diagnostic would drop the definition with it.
    for (std::size_t n = 0; n < dims.size(); ++n) diag(out, kLabels[n], nc.def_dim(dims[n].name, dims[n].length, ids[n]));
    return ids;
}

}  // namespace radar

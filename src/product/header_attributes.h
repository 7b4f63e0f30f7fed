#pragma once
// What the volume and profile products share: the 38 global attributes from
// the header record, the flight date with its units text, and the time value.
#include <ostream>
#include <string>

#include "analysis/header.h"
#include "nc/nc_file.h"

namespace radar {

struct FlightDate {
    int year;  // with century
    int month;
    int day;
};

// Columns 1-6 of FLTNAME as year, month and day (2-column fields, blanks
// ignored); a two-digit year above 50 is 19YY, otherwise 20YY.  Throws
// InputError naming `analysis` when a field is not a number.
FlightDate flight_date(const Header& h, const std::string& analysis);

// The century rule alone: 51..99 → 1951..1999, the rest → 2000 + yy.
int full_year(int yy);

// "seconds since YYYY-MM-DD 00:00:00 00:00" (39 characters).
std::string units_text(const FlightDate& d);

// ETIME1 when START_TIME <= ETIME1 <= END_TIME, otherwise the mid-time
// truncated toward zero.
float time_value(const Header& h);

// Puts the 38 header attributes, KEYWORD to EXTRA7, on the file (global).
void put_header_attributes(NcFile& nc, const Header& h);

// A coordinate variable's UNITS, STANDARD_NAME and AXIS.
void put_axis_attributes(NcFile& nc, int varid, const char* units, const char* standard_name, const char* axis);

// A field's UNITS, valid_range (-900, 900), valid_min and valid_max.
void put_field_attributes(NcFile& nc, int varid, const char* units);

// The five library-constant lines that open a product's diagnostics, the
// last naming the product's format.
void print_netcdf_constants(std::ostream& out, const char* format_label, int format);

}  // namespace radar

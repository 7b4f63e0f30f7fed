#pragma once
// What every product shares: the 38 global attributes from the header
// record, the flight date with its units text, the time value, the attribute
// writers of coordinates and fields, and the preamble every product opens
// with (sizes line, library-constant lines, create line, dimension lines).
#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "analysis/header.h"
#include "nc/nc_file.h"

namespace radar {

// valid_range of every field of every product.
inline constexpr std::array<float, 2> kValidRange{-900.0f, 900.0f};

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

// Defines a float variable along one dimension and puts its UNITS,
// STANDARD_NAME and AXIS; returns its id.
int define_axis_variable(NcFile& nc, const char* name, int dimid, const char* units, const char* standard_name,
                         const char* axis);

// A field's UNITS, valid_range (-900, 900), valid_min and valid_max.
void put_field_attributes(NcFile& nc, int varid, const char* units);

// The opening lines of a classic product, which differ only in how they name
// the product's format.
struct Preamble {
    const char* format_label;   // the fifth library-constant line's label
    int format;                 // and its value
    const char* created_label;  // the format line printed again once the file is created
};

// Before the file is created: "IMAX,JMAX,KMAX = " and the five
// library-constant lines.
void print_preamble(std::ostream& out, const Header& h, const Preamble& p);

// Once it is created: the format line again and "CREATE,ISTAT,NCID = ".
void print_created(std::ostream& out, const NcFile& nc, const Preamble& p);

// Defines the four dimensions in order, each followed by its line
// "IDIMn,ISTAT = " with the status; returns their ids.
struct Dimension {
    const char* name;
    std::size_t length;
};
std::array<int, 4> define_dimensions(NcFile& nc, const std::array<Dimension, 4>& dims, std::ostream& out);

}  // namespace radar

#pragma once
// What the volume and profile products share: the 38 global attributes from
// the header record, the flight date with its units text, and the time value.
#include <string>

#include "input/header.h"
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

}  // namespace radar

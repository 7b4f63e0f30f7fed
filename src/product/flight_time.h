#pragma once
// A product's date and time from its header: the flight date of FLTNAME
// (with its century rule), the units text that counts seconds from it, and
// the time value every product stores.
#include <string>

#include "analysis/header.h"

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

}  // namespace radar

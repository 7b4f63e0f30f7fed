#pragma once
// The valid time of the display products: seconds since 1970-01-01 from the
// flight date and the hour and minute of the analysis identifier, and the
// text "YYYY-MM-DD HH:MM:00" built from the identifier's characters.
#include <cstdint>
#include <ostream>
#include <string>

#include "product/flight_time.h"

namespace radar {

// Day number of the Gregorian date (Fliegel and Van Flandern), divisions
// truncating toward zero: 2440588 for 1970-01-01.  Out-of-range months and
// days run on into the following month or year.
std::int64_t julian_date(std::int64_t iy, std::int64_t im, std::int64_t id);

// Seconds since 1970-01-01 00:00:00 of the date plus `secs` seconds.
double secs1970(std::int64_t iy, std::int64_t im, std::int64_t id, double secs);

struct ValidTime {
    std::string identifier;  // characters 1-13 of the output name
    std::string text;        // 19 characters
    FlightDate date;
    int hour = 0;
    int minute = 0;
    double secs = 0.0;
    double dsecs = 0.0;
};

// The valid time for an output name field (80 characters) and the flight
// date in force.  A two-digit year from the settings gets the century rule
// of the flight name.  Throws InputError naming the output when characters
// 10-13 do not read as hour and minute.
ValidTime valid_time(const std::string& output_field, const FlightDate& date, bool date_from_settings);

// Prints "YYYY = ", "IYEAR,IMONTH,IDAY,IHR,IMIN = " and "SECS,DSECS = ".
void print_valid_time(const ValidTime& v, std::ostream& out);

}  // namespace radar

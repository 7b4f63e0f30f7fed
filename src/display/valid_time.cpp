/*
 * Turns an output name and a flight date into one time in two forms, a count of seconds since 1970
 * and a text. The count takes its day from the flight date, the text from the name's own
 * characters; both share the name's hour and minute.
 */
#include "display/valid_time.h"

#include "files/errors.h"
#include "text/diag.h"
#include "text/fields.h"

namespace radar {

std::int64_t julian_date(std::int64_t iy, std::int64_t im, std::int64_t id) {
    // -1 for January and February, 0 from March on, so those two months count as the end of the
    // previous year and a leap day falls last.
    const std::int64_t a = (im - 14) / 12;
    return (1461 * (iy + 4800 + a)) / 4 + (367 * (im - 2 - 12 * a)) / 12 - (3 * ((iy + 4900 + a) / 100)) / 4 + id -
           32075;
}

double secs1970(std::int64_t iy, std::int64_t im, std::int64_t id, double secs) {
    const std::int64_t d1970 = julian_date(1970, 1, 1);
    const std::int64_t d = julian_date(iy, im, id);
    return static_cast<double>(d - d1970) * 86400.0 + secs;
}

ValidTime valid_time(const std::string& output_field, const FlightDate& date, bool date_from_settings) {
    ValidTime v;
    v.identifier = fixed_field(output_field, 13);
    const std::string& id = v.identifier;
    const auto hour = read_int_field(id.substr(9, 2));
    const auto minute = read_int_field(id.substr(11, 2));
    // Tests whether a number was read, not its value, so hour 00 and minute 00 pass.
    if (!hour || !minute) {
        throw InputError(std::string(trim_trailing_blanks(output_field)),
                         "characters 10-13 of the output name ('" + id.substr(9, 4) +
                             "') do not read as the hour and minute of the analysis");
    }
    v.hour = *hour;
    v.minute = *minute;
    v.date = date;
    if (date_from_settings && date.year < 100) v.date.year = full_year(date.year);
    // 18:30 gives 18 * 3600 + 30 * 60 = 66600.
    v.secs = static_cast<double>(v.hour * 3600 + v.minute * 60);
    v.dsecs = secs1970(v.date.year, v.date.month, v.date.day, v.secs);
    v.text = "20" + id.substr(0, 2) + "-" + id.substr(2, 2) + "-" + id.substr(4, 2) + " " + id.substr(9, 2) + ":" +
             id.substr(11, 2) + ":00";
    return v;
}

void print_valid_time(const ValidTime& v, std::ostream& out) {
    out << "YYYY = " << v.text << '\n';
    diag(out, "IYEAR,IMONTH,IDAY,IHR,IMIN = ", v.date.year, v.date.month, v.date.day, v.hour, v.minute);
    diag(out, "SECS,DSECS = ", v.secs, v.dsecs);
}

}  // namespace radar

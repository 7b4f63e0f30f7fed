/*
 * Derives a product's date and time from its header: flight_date reads the date and widens its
 * year through full_year, units_text turns that into a time origin, and time_value works
 * separately.
 */
#include "product/flight_time.h"

#include <cmath>

#include "files/errors.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

int full_year(int yy) { return yy > 50 ? yy + 1900 : yy + 2000; }

FlightDate flight_date(const Header& h, const std::string& analysis) {
    int parts[3] = {};
    for (std::size_t n = 0; n < 3; ++n) {
        // n = 0, 1, 2 selects columns 1-2, 3-4 and 5-6.
        const auto field = columns(h.fltname(), 2 * n + 1, 2 * n + 2);
        const auto value = read_int_field(field);
        if (!value) {
            throw InputError(analysis, "FLTNAME '" + h.fltname() + "': columns 1-6 do not hold a date (YYMMDD)");
        }
        parts[n] = *value;
    }
    return {full_year(parts[0]), parts[1], parts[2]};
}

std::string units_text(const FlightDate& d) {
    return "seconds since " + format_i(d.year, 4) + "-" + format_i(d.month, 2, 2) + "-" + format_i(d.day, 2, 2) +
           " 00:00:00 00:00";
}

float time_value(const Header& h) {
    // Both ends count as inside; times 100 and 205 with ETIME1 0 give trunc(152.5) = 152.
    if (h.stime() <= h.etime1() && h.etime1() <= h.etime()) return h.etime1();
    return std::trunc((h.stime() + h.etime()) * 0.5f);
}

}  // namespace radar

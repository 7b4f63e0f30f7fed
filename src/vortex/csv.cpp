/*
 * Turns the scalar summary of one analysis into a line of comma-separated text that goes under a
 * fixed header. Names are quoted where needed and numbers get fixed decimals; a missing value
 * leaves its field empty so that later columns keep their place. The centre is converted here,
 * from km offsets to latitude and longitude.
 */
#include "vortex/csv.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "vortex/centres.h"
#include "vortex/vortex_product.h"

namespace radar::vortex {

namespace {

// A number with `decimals` decimals; empty when missing ("-0.000" is 0).
std::string number(const std::optional<double>& v, int decimals) {
    if (!v) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, *v);
    std::string s = buf;
    // A small negative value can round to zero: -0.0004 at 3 decimals prints as -0.000 and becomes
    // 0.000, while -0.010 keeps its sign because of the 1.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace

std::string csv_header() {
    return "product,storm,flight,time,vmax_m_s,rmw_km,max_mean_reflectivity_dbz,max_mean_reflectivity_radius_km,"
           "rmw_slope_km_per_km,vt_wn1_amplitude_m_s,vt_wn1_phase_deg,tilt_km,tilt_bearing_deg,coverage_at_rmw,"
           "centre_latitude,centre_longitude";
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string q = "\"";
    for (char ch : text) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

std::string csv_line(const std::string& product, const Analysis& a, const Summary& s) {
    std::optional<double> lat, lon;
    if (s.centre) {
        const readback::LatLon p = centre_position(a, *s.centre);
        lat = p.lat;
        lon = p.lon;
    }
    // The order must match the names in csv_header() one for one; a column added to one goes at
    // the same place in the other.
    const std::string fields[] = {
        csv_field(product),
        csv_field(a.storm),
        csv_field(a.flight),
        a.valid_time ? iso_time(*a.valid_time) : "",
        number(s.vmax, 3),
        number(s.rmw, 3),
        number(s.max_reflectivity, 3),
        number(s.max_reflectivity_radius, 3),
        number(s.rmw_slope, 4),
        number(s.vt_wn1_amplitude, 3),
        number(s.vt_wn1_phase, 2),
        number(s.tilt_km, 3),
        number(s.tilt_bearing, 2),
        number(s.coverage_at_rmw, 4),
        number(lat, 4),
        number(lon, 4),
    };
    std::string line = fields[0];
    for (std::size_t n = 1; n < std::size(fields); ++n) line += "," + fields[n];
    return line;
}

}  // namespace radar::vortex

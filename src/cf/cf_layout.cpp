/*
 * Holds the constant tables that describe the two kinds of product and their copies, and derives
 * lengths and dates from a product's header. A caller picks a table with cf_layout, turns its
 * symbolic lengths into numbers with dimension_length and splits its dimension strings with
 * dimension_names. For dates, flight_date_problem comes first, because cf_time_units and
 * time_coverage format the date they are given without checking it against the calendar. Calls
 * share no changing state.
 */
#include "cf/cf_layout.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "files/errors.h"
#include "text/fields.h"
#include "text/fortran_format.h"

namespace radar {

namespace {

constexpr CfDimension kVolumeDims[] = {
    {"time", CfLength::one, true},
    {"level", CfLength::kmax, true},
    {"y", CfLength::jmax, true},
    {"x", CfLength::imax, true},
};

// Both strings run slowest first, so the copy's order is the exact reverse of the product's and a
// field has to be transposed on the way.
constexpr const char* kGridField = "x y level time";
constexpr const char* kCfGridField = "time level y x";
constexpr const char* kColumns = "LATITUDE LONGITUDE";

// Storm-relative and earth-relative winds on the analysis grid; the grid
// columns' positions are the 2-D LATITUDE and LONGITUDE.
constexpr CfVariable kVolumeVariables[] = {
    {"time", "time", "time", "time", CfRole::time, nullptr, "time", "time of the analysis", "T", nullptr, nullptr},
    {"level", "level", "level", "level", CfRole::coordinate, "km", "altitude", "altitude of the analysis level", "Z",
     "up", nullptr},
    {"y", "y", "y", "y", CfRole::coordinate, "km", nullptr, "distance north of the storm centre", "Y", nullptr,
     nullptr},
    {"x", "x", "x", "x", CfRole::coordinate, "km", nullptr, "distance east of the storm centre", "X", nullptr,
     nullptr},
    {"LATITUDE", "x y time", "LATITUDE", "y x", CfRole::position, "degrees_north", "latitude",
     "latitude of the grid column", nullptr, nullptr, nullptr},
    {"LONGITUDE", "x y time", "LONGITUDE", "y x", CfRole::position, "degrees_east", "longitude",
     "longitude of the grid column", nullptr, nullptr, nullptr},
    {"includeincomposite", "time", "includeincomposite", "time", CfRole::flag, nullptr, nullptr,
     "analysis may enter the composite", nullptr, nullptr, nullptr},
    {"U", kGridField, "U", kCfGridField, CfRole::field, "m s-1", "eastward_wind", "eastward wind", nullptr, nullptr,
     kColumns},
    {"V", kGridField, "V", kCfGridField, CfRole::field, "m s-1", "northward_wind", "northward wind", nullptr, nullptr,
     kColumns},
    {"W", kGridField, "W", kCfGridField, CfRole::field, "m s-1", "upward_air_velocity", "vertical wind", nullptr,
     nullptr, kColumns},
    {"REFLECTIVITY", kGridField, "REFLECTIVITY", kCfGridField, CfRole::field, "dBZ", "equivalent_reflectivity_factor",
     "radar reflectivity", nullptr, nullptr, kColumns},
    {"WIND_SPEED", kGridField, "WIND_SPEED", kCfGridField, CfRole::field, "m s-1", "wind_speed",
     "horizontal wind speed", nullptr, nullptr, kColumns},
    {"RADIAL_WIND", kGridField, "RADIAL_WIND", kCfGridField, CfRole::field, "m s-1", nullptr,
     "radial wind, positive away from the storm centre", nullptr, nullptr, kColumns},
    {"TANGENTIAL_WIND", kGridField, "TANGENTIAL_WIND", kCfGridField, CfRole::field, "m s-1", nullptr,
     "tangential wind, positive counter-clockwise about the storm centre", nullptr, nullptr, kColumns},
};

// heading stays in this list although the copy leaves it out, because the product's arrays over
// it, such as those with kSection, still need its length.
constexpr CfDimension kProfileDims[] = {
    {"time", CfLength::one, true},
    {"height", CfLength::kmax, true},
    {"heading", CfLength::one, false},
    {"radius", CfLength::imax, true},
};

// The product's flight-level arrays run over radius alone. kTrack puts time, of length 1, in
// front, which leaves the order of the values unchanged.
constexpr const char* kSection = "radius heading height time";
constexpr const char* kCfSection = "time height radius";
constexpr const char* kTrack = "time radius";
constexpr const char* kAircraft = "latitude longitude";

// One radius-height section along a flight leg, and the aircraft's own
// measurements at each radius, placed by the aircraft's latitude and
// longitude.  The leg's heading, a dimension of length 1 in the product, is
// a value per analysis in the copy.
constexpr CfVariable kProfileVariables[] = {
    {"time", "time", "time", "time", CfRole::time, nullptr, "time", "time of the analysis", "T", nullptr, nullptr},
    {"height", "height", "height", "height", CfRole::coordinate, "km", "altitude", "altitude of the analysis level",
     "Z", "up", nullptr},
    {"radius", "radius", "radius", "radius", CfRole::coordinate, "km", nullptr,
     "distance from the storm centre along the leg", "X", nullptr, nullptr},
    {"heading", "heading", "heading", "time", CfRole::per_analysis, "degree", nullptr, "heading of the flight leg",
     nullptr, nullptr, nullptr},
    {"azimuth", "radius", "azimuth", kTrack, CfRole::track, "degree", nullptr,
     "flight-level azimuth, compass bearing clockwise from north", nullptr, nullptr, kAircraft},
    {"altitude", "radius", "altitude", kTrack, CfRole::track, "km", "altitude", "aircraft altitude", nullptr, nullptr,
     kAircraft},
    {"latitude", "radius", "latitude", kTrack, CfRole::track, "degrees_north", "latitude", "aircraft latitude",
     nullptr, nullptr, nullptr},
    {"longitude", "radius", "longitude", kTrack, CfRole::track, "degrees_east", "longitude", "aircraft longitude",
     nullptr, nullptr, nullptr},
    {"seconds", "radius", "seconds", kTrack, CfRole::track_time, nullptr, "time",
     "time of the flight-level measurement", nullptr, nullptr, kAircraft},
    {"u air", "radius", "u_air", kTrack, CfRole::track, "m s-1", "eastward_wind", "flight-level wind, u component",
     nullptr, nullptr, kAircraft},
    {"v air", "radius", "v_air", kTrack, CfRole::track, "m s-1", "northward_wind", "flight-level wind, v component",
     nullptr, nullptr, kAircraft},
    {"w air", "radius", "w_air", kTrack, CfRole::track, "m s-1", "upward_air_velocity", "flight-level vertical wind",
     nullptr, nullptr, kAircraft},
    {"vgw air", "radius", "vgw_air", kTrack, CfRole::track, "m s-1", nullptr, "aircraft vertical motion", nullptr,
     nullptr, kAircraft},
    {"ws air", "radius", "ws_air", kTrack, CfRole::track, "m s-1", "wind_speed", "flight-level wind speed", nullptr,
     nullptr, kAircraft},
    {"Radial_wind", kSection, "Radial_wind", kCfSection, CfRole::field, "m s-1", nullptr, "radial wind", nullptr,
     nullptr, nullptr},
    {"Tangential_Wind", kSection, "Tangential_Wind", kCfSection, CfRole::field, "m s-1", nullptr, "tangential wind",
     nullptr, nullptr, nullptr},
    {"Vertical_wind", kSection, "Vertical_wind", kCfSection, CfRole::field, "m s-1", "upward_air_velocity",
     "vertical wind", nullptr, nullptr, nullptr},
    {"Wind_Speed", kSection, "Wind_Speed", kCfSection, CfRole::field, "m s-1", "wind_speed", "horizontal wind speed",
     nullptr, nullptr, nullptr},
    {"REFLECTIVITY", kSection, "REFLECTIVITY", kCfSection, CfRole::field, "dBZ", "equivalent_reflectivity_factor",
     "radar reflectivity", nullptr, nullptr, nullptr},
};

constexpr CfLayout kVolume{ProductKind::volume, kVolumeDims, kVolumeVariables};
constexpr CfLayout kProfile{ProductKind::profile, kProfileDims, kProfileVariables};

}  // namespace

const char* product_kind_name(ProductKind kind) { return kind == ProductKind::volume ? "volume" : "profile"; }

// The reference is to a static table, so it stays valid for the whole run and can be kept.
const CfLayout& cf_layout(ProductKind kind) { return kind == ProductKind::volume ? kVolume : kProfile; }

std::size_t dimension_length(CfLength length, const Header& h) {
    switch (length) {
        case CfLength::one: return 1;
        case CfLength::imax: return static_cast<std::size_t>(h.imax());
        case CfLength::jmax: return static_cast<std::size_t>(h.jmax());
        case CfLength::kmax: return static_cast<std::size_t>(h.kmax());
    }
    // Reached only by a value outside the enumeration. The writer rejects a length of 0.
    return 0;
}

// Reports in two stages: text that flight_date cannot read comes back as its InputError message,
// and a date that reads but does not exist gets the message built below.
std::optional<std::string> flight_date_problem(const Header& h) {
    FlightDate d{};
    try {
        d = flight_date(h, "");
    } catch (const InputError& e) {
        return e.what();
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // By this rule 2004 and 2000 are leap years, and 1900 is not.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    // A month outside 1 to 12 gives 0 days, so that no day passes the next test and kDays is not
    // indexed out of range. February 2004 gives 28 + 1 = 29.
    const int days = d.month >= 1 && d.month <= 12 ? kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0) : 0;
    if (d.day >= 1 && d.day <= days) return std::nullopt;
    return "FLTNAME '" + std::string(trim_trailing_blanks(h.fltname())) + "': " + format_i(d.year, 4) + "-" +
           format_i(d.month, 2, 2) + "-" + format_i(d.day, 2, 2) + " is not a calendar date, and the time needs one";
}

std::string cf_time_units(const FlightDate& date) {
    // Month and day are padded with a zero to two digits, so August is written as 08.
    return "seconds since " + format_i(date.year, 4) + "-" + format_i(date.month, 2, 2) + "-" +
           format_i(date.day, 2, 2) + " 00:00:00";
}

namespace {

// `seconds` after the midnight that begins `date`, in ISO 8601.
std::string iso_time(const FlightDate& date, double seconds) {
    // Taking the floor leaves a remainder of at least 0 and below 1 for the fraction. The whole
    // seconds must fit an int, which the bound in time_coverage ensures.
    const double whole = std::floor(seconds);
    std::tm t{};
    t.tm_year = date.year - 1900;
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    // All the seconds go into this one field, and timegm carries them into minutes, hours and
    // days. For 90000 seconds after 2005-08-28 the result is 2005-08-29T01:00:00.
    t.tm_sec = static_cast<int>(whole);
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    const std::time_t when = timegm(&t);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::string iso = text;
    if (seconds != whole) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%.3f", seconds - whole);
        // The leading 0 goes here and the trailing zeros in the loop, so 0.25 passes through
        // "0.250" and ".250" to ".25". The loop stops at the point at the latest.
        std::string f = fraction + 1;  // ".250"
        while (f.back() == '0') f.pop_back();
        // A fraction such as 0.0004 prints as ".000" and is reduced to the point alone, which is
        // then left off.
        if (f != ".") iso += f;
    }
    return iso + "Z";
}

}  // namespace

std::optional<TimeCoverage> time_coverage(const Header& h, const FlightDate& date) {
    constexpr double kTenDays = 10 * 86400.0;
    const double start = static_cast<double>(h.stime()), end = static_cast<double>(h.etime());
    // The last second accepted is just under 864000. The finite test turns away infinities and
    // values that are not numbers.
    const auto usable = [&](double s) { return std::isfinite(s) && s >= 0.0 && s < kTenDays; };
    // One unusable time drops both, so a copy does not get a start without an end.
    if (!usable(start) || !usable(end)) return std::nullopt;
    // A start of 84600 (23:30) with an end of 1800 takes the end as 88200, which is 00:30 on the
    // next day. Equal times are left as they are.
    return TimeCoverage{iso_time(date, start), iso_time(date, end < start ? end + 86400.0 : end)};
}

std::vector<std::string> dimension_names(const char* blank_separated) {
    std::vector<std::string> names;
    std::istringstream in(blank_separated);
    // Extraction skips blanks of any number, so doubled blanks add no empty name and an empty
    // string gives an empty list.
    for (std::string name; in >> name;) names.push_back(name);
    return names;
}

}  // namespace radar

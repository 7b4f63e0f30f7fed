/*
 * Decides which product an open file holds from the variables it contains, then gathers what the
 * file says about itself. read_info runs detect_kind first, so an unrecognised file throws before
 * any attribute is read. Absent attributes are tolerated: text fields stay empty and the optional
 * fields stay unset. valid_time does the date arithmetic on its own, without a file, which lets
 * the vortex structure reader share it.
 */
#include "readback/product.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "files/errors.h"
#include "product/flight_time.h"
#include "readback/plan.h"
#include "readback/variables.h"
#include "text/fields.h"

namespace radar::readback {

std::string kind_name(ProductKind kind) {
    switch (kind) {
        case ProductKind::volume: return "volume product";
        case ProductKind::maxdbz_display: return "maximum-reflectivity display product";
        case ProductKind::wind_display: return "wind display product";
        case ProductKind::profile: return "profile product";
    }
    return "product";
}

std::string what_it_is(const ProductInfo& info) {
    return info.copy ? "CF copy of a " + kind_name(info.kind) : kind_name(info.kind);
}

namespace {

// A two-dimensional reflectivity on latitude and longitude axes, as a copy
// of the maximum-reflectivity display product may name it.
bool has_plan_reflectivity(const NcFile& nc) {
    for (const NcVar& v : nc.vars()) {
        // Two dimensions are a bare latitude-longitude plane; a third leaves room for one more,
        // such as time. A LATITUDE variable rules the match out.
        if (v.dimids.size() >= 2 && v.dimids.size() <= 3 &&
            text_att(nc, v.id, "standard_name").value_or("") == "equivalent_reflectivity_factor" &&
            !nc.find_var("LATITUDE")) {
            return true;
        }
    }
    return false;
}

}  // namespace

ProductKind detect_kind(const NcFile& nc) {
    // The order matters. A profile product also holds a REFLECTIVITY, so Radial_wind is tested
    // first, and REFLECTIVITY counts as a volume only together with LATITUDE.
    if (nc.find_var("Radial_wind")) return ProductKind::profile;
    if (nc.find_var("MAXREFLECTIVITY")) return ProductKind::maxdbz_display;
    if (nc.find_var("REFLECTIVITY") && nc.find_var("LATITUDE")) return ProductKind::volume;
    if (!display_levels(nc).empty()) return ProductKind::wind_display;
    // A copy may have renamed MAXREFLECTIVITY, so the standard name is the last resort, and it is
    // tried for CF copies alone.
    if (is_cf_copy(nc) && has_plan_reflectivity(nc)) return ProductKind::maxdbz_display;
    throw InputError(nc.name(), "not a product of this system or a copy of one: no REFLECTIVITY with LATITUDE "
                                "(volume product), MAXREFLECTIVITY, u_NNNNN/v_NNNNN wind levels (display products) "
                                "or Radial_wind (profile product)");
}

std::optional<std::int64_t> valid_time(double time_value, const std::string& units, const std::string& fltname) {
    using namespace std::chrono;
    // A NaN or infinite time has no meaningful rounding to an integer, so it is turned away before
    // any arithmetic.
    if (!std::isfinite(time_value)) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    const std::string u = trimmed(units);
    if (u.rfind("seconds since", 0) == 0) {
        // The 13 skips "seconds since". The separator before the hour, a blank or a T, is matched
        // but not counted, so "2020-09-01" gives 3 and "2020-09-01T12:30:00" gives 6. Three are
        // enough, as the clock fields then keep their zeros.
        const int got = std::sscanf(u.c_str() + 13, " %d-%d-%d%*[ T]%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
        if (got < 3) return std::nullopt;
    } else if (u == "seconds" || u.empty()) {
        int parts[3] = {};
        for (std::size_t n = 0; n < 3; ++n) {
            // Columns count from 1: n = 0, 1, 2 read columns 1-2, 3-4 and 5-6. "200901" gives 20,
            // 9 and 1, which full_year completes to 2020.
            const auto v = read_int_field(columns(fltname, 2 * n + 1, 2 * n + 2));
            if (!v) return std::nullopt;
            parts[n] = *v;
        }
        y = full_year(parts[0]);
        mo = parts[1];
        d = parts[2];
    } else {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Refuses dates the calendar lacks, such as month 13 or 30 February.
    if (!date.ok()) return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    // Days since 1970 become seconds, then the clock time and the offset are added. 1970-01-02
    // 00:00 with a time value of 30 gives 1 * 86400 + 30 = 86430.
    const double total = static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + s + time_value;
    return static_cast<std::int64_t>(std::llround(total));
}

ProductInfo read_info(const NcFile& nc, const std::string& file) {
    ProductInfo info;
    info.file = file;
    info.kind = detect_kind(nc);
    info.copy = is_cf_copy(nc);
    info.storm = trimmed(text_att(nc, NC_GLOBAL, "STMNAME").value_or(""));
    info.flight = trimmed(text_att(nc, NC_GLOBAL, "FLTNAME").value_or(""));
    info.title = trimmed(text_att(nc, NC_GLOBAL, "title").value_or(""));
    if (const auto id = nc.find_var("time")) {
        const NcVar t = nc.var(*id);
        // An empty variable would leave values.front() with nothing to return, and text cannot be
        // read as numbers. In both cases valid_time stays unset.
        if (t.size() >= 1 && t.type != NC_CHAR) {
            std::vector<double> values(nc.checked_size(t));
            nc.get_var(t.id, values);
            const std::string units = text_att(nc, t.id, "units").value_or(text_att(nc, t.id, "UNITS").value_or(""));
            // FLTNAME is passed untrimmed because the date is found by column; dropping leading
            // blanks would shift it.
            info.valid_time = valid_time(values.front(), units, text_att(nc, NC_GLOBAL, "FLTNAME").value_or(""));
        }
    }
    if (info.kind == ProductKind::volume) {
        const auto lat = number_att(nc, NC_GLOBAL, "ORIGIN_LATITUDE");
        const auto lon = number_att(nc, NC_GLOBAL, "ORIGIN_LONGITUDE");
        // A centre needs both coordinates; one alone is ignored.
        if (lat && lon) info.centre = LatLon{*lat, *lon};
        // The settings attributes, as the product and as its copy name them.
        auto setting = [&](const char* product_name, const char* copy_name) {
            const auto v = number_att(nc, NC_GLOBAL, product_name);
            return v ? v : number_att(nc, NC_GLOBAL, copy_name);
        };
        const auto east = setting("EASTWARD STORM MOTION (METERS PER SECOND)", "eastward_storm_motion_meters_per_second");
        const auto north =
            setting("NORTHWARD STORM MOTION (METERS PER SECOND)", "northward_storm_motion_meters_per_second");
        // Both components must be present by the system's rule of values above -900. One missing
        // component leaves the whole motion unset.
        if (east && north && std::isfinite(*east) && std::isfinite(*north) && *east > -900.0 && *north > -900.0) {
            info.motion = StormMotion{*east, *north};
        }
    }
    return info;
}

}  // namespace radar::readback

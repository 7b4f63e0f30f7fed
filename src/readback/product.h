#pragma once
// Which of the system's products a file is, and what it says about itself:
// storm, flight, valid time, storm centre.
#include <cstdint>
#include <optional>
#include <string>

#include "nc/nc_file.h"
#include "readback/earth.h"

namespace radar::readback {

enum class ProductKind { volume, maxdbz_display, wind_display, profile };

// "volume product", "maximum-reflectivity display product", ...
std::string kind_name(ProductKind kind);

// The storm's motion as the analysis settings record it, m/s.
struct StormMotion {
    double eastward = 0.0, northward = 0.0;
};

// Which product `nc` holds; throws InputError naming the file when it is
// none of them.
ProductKind detect_kind(const NcFile& nc);

struct ProductInfo {
    std::string file;  // the name messages and pictures use
    ProductKind kind = ProductKind::volume;
    bool copy = false;   // a CF copy of the product (cfcast's NAME_cf.nc)
    std::string storm;   // STMNAME without trailing blanks; empty when the file has none
    std::string flight;  // FLTNAME likewise
    std::string title;   // the display products' `title` attribute
    std::optional<std::int64_t> valid_time;  // seconds since 1970-01-01 00:00 UTC
    std::optional<LatLon> centre;            // the storm centre, where the file records it
    std::optional<StormMotion> motion;       // where the settings record it
};

// "volume product", or "CF copy of a volume product".
std::string what_it_is(const ProductInfo& info);

ProductInfo read_info(const NcFile& nc, const std::string& file);

// The valid time from a `time` value and its units: "seconds since
// YYYY-MM-DD[ HH:MM[:SS]]..." counts from that moment; plain "seconds"
// counts from midnight of the flight date in columns 1-6 of `fltname`
// (YYMMDD, years above 50 in the 1900s).  Empty when neither reads.
std::optional<std::int64_t> valid_time(double time_value, const std::string& units, const std::string& fltname);

}  // namespace radar::readback

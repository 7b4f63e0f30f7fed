#pragma once
// The layout of a product and of its CF copy, one table per kind: every
// variable of the product with its dimensions, and what it becomes in the
// copy (name, dimensions in CF order, units, standard and long names, axis,
// storage).  The reader recognises a product by the same table the writer
// writes from.
#include <netcdf.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/header.h"
#include "cf/product_description.h"
#include "product/flight_time.h"

namespace radar {

// The length of a product dimension.
enum class CfLength { one, imax, jmax, kmax };

struct CfDimension {
    const char* name;
    CfLength length;
    bool in_copy;  // false: a dimension of length 1 the copy leaves out
};

// What a variable is in the copy, which decides its type and storage.
enum class CfRole {
    time,         // the time coordinate: double, "seconds since" the flight date
    coordinate,   // a coordinate variable: contiguous, no fill value
    position,     // 2-D latitude or longitude: deflated, no fill value
    field,        // a grid field: chunks of one level plane, deflated, fill value
    track,        // a flight-level array along radius: deflated, fill value
    track_time,   // the flight-level time of day: a track in "seconds since" the flight date
    per_analysis, // one value per analysis, along time (the leg's heading)
    flag,         // the composite flag: int, flag_values 0 and 1
};

struct CfVariable {
    const char* original;       // the product's name
    const char* original_dims;  // the product's dimensions, slowest first, blank-separated
    const char* name;           // the copy's name
    const char* dims;           // the copy's dimensions, slowest first (time first)
    CfRole role;
    const char* units;          // UDUNITS text; nullptr for the times (made from the date) and the flag
    const char* standard_name;  // from the CF standard name table; nullptr when none fits
    const char* long_name;
    const char* axis;           // coordinates only, else nullptr
    const char* positive;       // vertical coordinates only, else nullptr
    const char* coordinates;    // a field's auxiliary coordinates, else nullptr
};

struct CfLayout {
    ProductKind kind;
    std::span<const CfDimension> dims;       // the product's, in its order (time first)
    std::span<const CfVariable> variables;   // in the copy's order
};

const CfLayout& cf_layout(ProductKind kind);

// A dimension's length for a header's grid.
std::size_t dimension_length(CfLength length, const Header& h);

// What keeps FLTNAME (columns 1-6, YYMMDD) from giving the copy's time a
// calendar date; nothing when it does.
std::optional<std::string> flight_date_problem(const Header& h);

// The copy's time units: "seconds since YYYY-MM-DD 00:00:00" (UTC).
std::string cf_time_units(const FlightDate& date);

// The analysis's start and end (header reals 1 and 2, seconds from the
// midnight that begins the flight date) in ISO 8601, UTC:
// "2005-08-28T12:30:00Z", with the fraction of a second when there is one.
// An end before the start lies on the next day (the analysis ran past
// midnight).  Nothing when either is not a time of the day after that date
// (negative, beyond ten days, not a number).
struct TimeCoverage {
    std::string start, end;
};
std::optional<TimeCoverage> time_coverage(const Header& h, const FlightDate& date);

// "x y level time" split into its names.
std::vector<std::string> dimension_names(const char* blank_separated);

}  // namespace radar

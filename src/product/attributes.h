#pragma once
// The attributes every product puts the same way: the 38 global attributes
// of the header record, and those of its coordinate variables and fields.
#include <array>

#include "analysis/header.h"
#include "nc/nc_file.h"

namespace radar {

// valid_range of every field of every product.
inline constexpr std::array<float, 2> kValidRange{-900.0f, 900.0f};

// Puts the 38 header attributes, KEYWORD to EXTRA7, on the file (global).
void put_header_attributes(NcFile& nc, const Header& h);

// A coordinate variable's UNITS, STANDARD_NAME and AXIS.
void put_axis_attributes(NcFile& nc, int varid, const char* units, const char* standard_name, const char* axis);

// Defines a float variable along one dimension and puts its UNITS,
// STANDARD_NAME and AXIS; returns its id.
int define_axis_variable(NcFile& nc, const char* name, int dimid, const char* units, const char* standard_name,
                         const char* axis);

// A field's UNITS, valid_range (-900, 900), valid_min and valid_max.
void put_field_attributes(NcFile& nc, int varid, const char* units);

}  // namespace radar

#pragma once
// The checked reading of a product's variables and attributes that every
// reader here shares: a variable of the dimensions expected, its values with
// missing data as NaN, attributes that may be absent.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "nc/nc_file.h"
#include "readback/product.h"

namespace radar::readback {

// The system's rule: a value is present when it is greater than -900.
float present_or_nan(float v);

// What marks a variable's missing values: the system's rule, and in a copy
// (or a file edited by the field's tools) its _FillValue and missing_value.
struct Missing {
    std::optional<float> fill, missing;
    float operator()(float v) const;  // the value, or NaN where it is missing
};
Missing missing_of(const NcFile& nc, const NcVar& v);

// A CF copy says so in its Conventions attribute; the products do not.
bool is_cf_copy(const NcFile& nc);

// The variable's own units (`units`, or the products' `UNITS`), trimmed;
// empty when it has none.
std::string units_of(const NcFile& nc, int varid);

std::string trimmed(std::string s);

// A text attribute, or nothing when there is none or it is not text.
std::optional<std::string> text_att(const NcFile& nc, int varid, const char* name);
// The first value of a numeric attribute, or nothing.
std::optional<double> number_att(const NcFile& nc, int varid, const char* name);

// The variable `name` with exactly the dimensions `dims` (slowest first), no
// dimension empty; throws InputError naming the file otherwise.
NcVar require_var(const NcFile& nc, const ProductInfo& info, const std::string& name,
                  const std::vector<std::string>& dims);

std::vector<float> read_floats(const NcFile& nc, const NcVar& v);
std::vector<double> read_doubles(const NcFile& nc, const NcVar& v);

// The dimension's name, its length in messages: "time (3)".
std::string dim_text(const NcFile& nc, int dimid);

// n finite values first[0], first[stride], ... rising or falling throughout.
bool strictly_monotonic(const double* first, std::size_t n, std::size_t stride);

// The index of the value nearest `want` (the first of equals); 0 for none.
std::size_t nearest(const std::vector<double>& values, double want);

}  // namespace radar::readback

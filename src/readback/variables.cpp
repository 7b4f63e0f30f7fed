/*
 * Shared helpers that turn the loose contents of a file into checked values. An absent or wrongly
 * typed attribute comes back as an empty optional, while a variable of the wrong shape makes
 * require_var throw. Missing data is a separate step: read_floats and read_doubles return the
 * numbers without applying the missing-value rule, and a caller applies a Missing or
 * present_or_nan to them.
 */
#include "readback/variables.h"

#include <cmath>
#include <limits>

#include "files/errors.h"

namespace radar::readback {

namespace {

std::string dims_text(const std::vector<std::string>& names) {
    std::string s = "(";
    for (std::size_t n = 0; n < names.size(); ++n) s += (n ? ", " : "") + names[n];
    return s + ")";
}

}  // namespace

float present_or_nan(float v) {
    // The bound is strict: -900 itself is missing, -899.5 is present. Infinities become NaN too,
    // so callers need test for NaN alone.
    return std::isfinite(v) && v > -900.0f ? v : std::numeric_limits<float>::quiet_NaN();
}

float Missing::operator()(float v) const {
    // Catches markers that the general rule would let through, such as a fill value of 9999. A
    // marker attribute the variable lacks is skipped.
    if ((fill && v == *fill) || (missing && v == *missing)) return std::numeric_limits<float>::quiet_NaN();
    return present_or_nan(v);
}

Missing missing_of(const NcFile& nc, const NcVar& v) {
    Missing m;
    for (const char* name : {"_FillValue", "missing_value"}) {
        // The marker is narrowed to float so that it compares equal to the float data: -999.9 as a
        // double differs from -999.9 as a float.
        if (const auto value = number_att(nc, v.id, name)) {
            (std::string(name) == "_FillValue" ? m.fill : m.missing) = static_cast<float>(*value);
        }
    }
    return m;
}

bool is_cf_copy(const NcFile& nc) {
    const auto conventions = text_att(nc, NC_GLOBAL, "Conventions");
    return conventions && conventions->rfind("CF", 0) == 0;
}

std::string units_of(const NcFile& nc, int varid) {
    return trimmed(text_att(nc, varid, "units").value_or(text_att(nc, varid, "UNITS").value_or("")));
}

std::string dim_text(const NcFile& nc, int dimid) {
    const NcDim d = nc.dim(dimid);
    return d.name + " (" + std::to_string(d.length) + ")";
}

std::string trimmed(std::string s) {
    const auto last = s.find_last_not_of(" \t\r\n");
    // A string of blanks has no last character to keep, so it is erased from 0 and ends up empty.
    // Line ends are stripped at the tail only.
    s.erase(last == std::string::npos ? 0 : last + 1);
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::optional<std::string> text_att(const NcFile& nc, int varid, const char* name) {
    const auto a = nc.find_att(varid, name);
    if (!a || a->type != NC_CHAR) return std::nullopt;
    return nc.att_text(varid, name);
}

std::optional<double> number_att(const NcFile& nc, int varid, const char* name) {
    const auto a = nc.find_att(varid, name);
    // The length test guarantees that front() below has a value.
    if (!a || a->type == NC_CHAR || a->length < 1) return std::nullopt;
    return nc.att_numbers(varid, name).front();
}

NcVar require_var(const NcFile& nc, const ProductInfo& info, const std::string& name,
                  const std::vector<std::string>& dims) {
    const auto id = nc.find_var(name);
    if (!id) throw InputError(info.file, "no variable " + name + " (a " + kind_name(info.kind) + " holds one)");
    NcVar v = nc.var(*id);
    std::vector<std::string> got;
    for (int d : v.dimids) got.push_back(nc.dim(d).name);
    // Order counts as well as names: (height, radius) does not pass for (radius, height).
    if (got != dims) {
        throw InputError(info.file, "variable " + name + " has the dimensions " + dims_text(got) + ", not " +
                                        dims_text(dims));
    }
    // Runs after the comparison above, which makes dims[n] a valid name for each dimension here.
    for (std::size_t n = 0; n < v.shape.size(); ++n) {
        if (v.shape[n] == 0) throw InputError(info.file, "variable " + name + " is empty (dimension " + dims[n] + ")");
    }
    return v;
}

std::vector<float> read_floats(const NcFile& nc, const NcVar& v) {
    std::vector<float> values(nc.checked_size(v));
    nc.get_var(v.id, values);
    return values;
}

std::vector<double> read_doubles(const NcFile& nc, const NcVar& v) {
    std::vector<double> values(nc.checked_size(v));
    nc.get_var(v.id, values);
    return values;
}

bool strictly_monotonic(const double* first, std::size_t n, std::size_t stride) {
    if (n < 2) return true;
    // The first pair fixes the direction. If its values are equal, `up` is false and the loop then
    // fails on b < a, so 2, 2, 3 is rejected, as is 1, 2, 2.
    const bool up = first[stride] > first[0];
    for (std::size_t m = 1; m < n; ++m) {
        const double a = first[(m - 1) * stride], b = first[m * stride];
        // The comparisons are written as negated successes, and infinities are refused separately
        // since they would still compare in order.
        if (!std::isfinite(a) || !std::isfinite(b) || (up ? !(b > a) : !(b < a))) return false;
    }
    return true;
}

std::size_t nearest(const std::vector<double>& values, double want) {
    std::size_t best = 0;
    for (std::size_t n = 1; n < values.size(); ++n) {
        // The strict comparison keeps the earlier of two equal distances: for values 1 and 3 and
        // want = 2 the result is index 0.
        if (std::fabs(values[n] - want) < std::fabs(values[best] - want)) best = n;
    }
    return best;
}

}  // namespace radar::readback

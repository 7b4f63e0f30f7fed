/*
 * Writes reals as text through one template for both types, so a float gets its own shortest
 * digits and not those of its widened double.
 */
#include "text/diag.h"

#include <charconv>
#include <cmath>

namespace radar {

namespace {

template <typename T>
std::string shortest(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, result.ptr);
    // to_chars gives "3" for 3.0, which becomes "3.0"; "1e+20" stays.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string format_real(float value) { return shortest(value); }
std::string format_real(double value) { return shortest(value); }

}  // namespace radar

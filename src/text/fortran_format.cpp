#include "text/fortran_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace radar {

namespace {

std::string fit(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(width);
    if (text.size() > w) return std::string(w, '*');
    return std::string(w - text.size(), ' ') + text;
}

// As fit(), but the optional zero before the point ("0.5", "-0.5E+00") is
// left out when only that makes the number fit, as a Fortran runtime does.
// A number with no digit after the point keeps its zero.
std::string fit_number(std::string text, int width) {
    const auto w = static_cast<std::size_t>(width);
    const std::size_t zero = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == w + 1 && text.compare(zero, 2, "0.") == 0 && text.size() > zero + 2 &&
        text[zero + 2] >= '0' && text[zero + 2] <= '9') {
        text.erase(zero, 1);
    }
    return fit(text, width);
}

// NaN and infinities as a Fortran runtime writes them in a field of `width`.
std::string non_finite(double value, int width) {
    if (std::isnan(value)) return fit("NaN", width);
    const bool negative = value < 0;
    const char* longest = negative ? "-Infinity" : "Infinity";
    const char* shortest = negative ? "-Inf" : "Inf";
    const std::string full(longest);
    return fit(static_cast<int>(full.size()) <= width ? full : std::string(shortest), width);
}

}  // namespace

std::string format_i(std::int64_t value, int width, int min_digits) {
    std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
    if (static_cast<int>(digits.size()) < min_digits) digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
    return fit(value < 0 ? "-" + digits : digits, width);
}

std::string format_f(double value, int width, int decimals) {
    if (!std::isfinite(value)) return non_finite(value, width);
    char buf[512];
    // '#': Fw.0 still writes the point ("2.").
    std::snprintf(buf, sizeof buf, "%#.*f", decimals, value);
    return fit_number(buf, width);
}

std::string format_e(double value, int width, int digits) {
    if (!std::isfinite(value)) return non_finite(value, width);
    std::string out = std::signbit(value) ? "-" : "";
    int exponent = 0;
    std::string mantissa;
    if (value == 0.0) {
        mantissa.assign(static_cast<std::size_t>(digits), '0');
    } else {
        // d.ddddde±xx with `digits` significant digits, then shifted to 0.dddddd.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
        const std::string s(buf);
        const auto e = s.find('e');
        for (std::size_t i = 0; i < e; ++i) {
            if (s[i] != '.') mantissa.push_back(s[i]);
        }
        exponent = std::atoi(s.c_str() + e + 1) + 1;
    }
    out += "0." + mantissa;
    const int magnitude = std::abs(exponent);
    char exp_text[16];
    if (magnitude <= 99) {
        std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', magnitude);
    } else {
        std::snprintf(exp_text, sizeof exp_text, "%c%03d", exponent < 0 ? '-' : '+', magnitude);
    }
    return fit_number(out + exp_text, width);
}

}  // namespace radar

/*
 * Picks round tick steps, lists the ticks of an axis and turns values into labels. The step ties
 * these together: tick_step finds it by counting what ticks returns, and the labels derive their
 * decimals from it. A caller should therefore label with the step the ticks were made with.
 */
#include "quicklook/geo.h"

#include <cmath>
#include <cstdio>

namespace radar::quicklook {

namespace {

// Decimals needed to write multiples of `step` exactly (at most 4).
int decimals_for(double step) {
    // A step of 2.5 fails at d = 0 and passes at d = 1 as 25; the tolerance absorbs the rounding
    // of the product.
    for (int d = 0; d < 4; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return d;
    }
    return 4;
}

std::string fixed(double value, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s(buf);
    // "-0" and "-0.0" read as zero.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

std::string hemisphere_label(double value, double step, const char* positive, const char* negative) {
    const int d = decimals_for(step);
    const std::string magnitude = fixed(std::fabs(value), d);
    // Tested on the rounded text, so a value that merely rounds to zero gets no letter either.
    if (magnitude.find_first_not_of("0.") == std::string::npos) return "0\u00b0";
    return magnitude + "\u00b0" + (value > 0 ? positive : negative);
}

}  // namespace

double tick_step(double lo, double hi, int max_ticks) {
    const double span = std::fabs(hi - lo);
    if (!(span > 0.0) || max_ticks < 2) return 1.0;
    static constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
    // From a step that surely gives too many ticks, up to the first that fits.
    double power = std::pow(10.0, std::floor(std::log10(span / max_ticks)) - 1.0);
    // For 0 to 66 and six ticks the power starts at 1; steps 1 to 10 give seven ticks or more, 20
    // gives four and is returned.
    for (int guard = 0; guard < 40; ++guard, power *= 10.0) {
        for (double m : kMantissas) {
            const double step = m * power;
            if (static_cast<int>(ticks(lo, hi, step).size()) <= max_ticks) return step;
        }
    }
    return span;
}

std::vector<double> ticks(double lo, double hi, double step) {
    std::vector<double> out;
    if (hi < lo) std::swap(lo, hi);
    if (!(step > 0.0)) return out;
    // The slack, in units of the step, keeps an end that misses a multiple by rounding alone.
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    for (double n = first; n <= last && out.size() < 10000; n += 1.0) {
        const double v = n * step;
        out.push_back(v == 0.0 ? 0.0 : v);
    }
    return out;
}

std::string latitude_label(double lat, double step) { return hemisphere_label(lat, step, "N", "S"); }

std::string longitude_label(double lon, double step) {
    double wrapped = std::fmod(lon, 360.0);
    if (wrapped > 180.0 + 1e-9) wrapped -= 360.0;
    if (wrapped <= -180.0 + 1e-9) wrapped += 360.0;
    const int d = decimals_for(step);
    // Compared after rounding: 179.999 with a step of 0.01 reads 180.00 and takes no letter.
    if (fixed(std::fabs(wrapped), d) == fixed(180.0, d)) return fixed(180.0, d) + "\u00b0";
    return hemisphere_label(wrapped, step, "E", "W");
}

std::string step_number(double value, double step) { return fixed(value, decimals_for(step)); }

}  // namespace radar::quicklook

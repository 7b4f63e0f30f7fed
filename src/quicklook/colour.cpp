/*
 * Builds colour scales and sorts values into their classes. Builders fill `edges` in rising order,
 * with one colour more than edges; class_of finds a value's place by binary search and colour uses
 * that index unchecked, so both lists have to change together. Signed winds and ranges spanning
 * zero go through diverging, which mirrors the positive edges and shades a palette outwards on
 * either side. No lookup converts units, so a wind in m/s has to pass through in_unit before it
 * meets a knots scale.
 */
#include "quicklook/colour.h"

#include <algorithm>
#include <cmath>

#include "quicklook/geo.h"

namespace radar::quicklook {

namespace {

constexpr double kKnotsPerMs = 1.94384;

Rgb mix(Rgb a, Rgb b, double t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// Colour t (0..1) along a palette of stops.
Rgb along(const std::vector<Rgb>& stops, double t) {
    const double x = t * static_cast<double>(stops.size() - 1);
    // At t = 1 the index would land on the last stop, which has no successor, so it is held to the
    // last pair and the fraction becomes 1: five stops give x = 4, n = 3. Needs two stops or more.
    const std::size_t n = std::min(static_cast<std::size_t>(x), stops.size() - 2);
    return mix(stops[n], stops[n + 1], x - static_cast<double>(n));
}

// n classes on each side of zero, from the palest next to zero to the
// darkest at the ends.
ColourScale diverging(std::string title, const std::vector<double>& positive_edges) {
    ColourScale s;
    s.title = std::move(title);
    const std::size_t n = positive_edges.size();
    // Taken from the largest down so that the negatives rise, as class_of needs: {2, 5} becomes
    // -5, -2, 0, 2, 5.
    for (std::size_t e = n; e-- > 0;) s.edges.push_back(-positive_edges[e]);
    s.edges.push_back(0.0);
    for (double e : positive_edges) s.edges.push_back(e);
    const std::vector<Rgb> blues = {rgb_hex(0xd1e5f0), rgb_hex(0x92c5de), rgb_hex(0x4393c3), rgb_hex(0x2166ac),
                                    rgb_hex(0x053061)};
    const std::vector<Rgb> reds = {rgb_hex(0xfddbc7), rgb_hex(0xf4a582), rgb_hex(0xd6604d), rgb_hex(0xb2182b),
                                   rgb_hex(0x67001f)};
    // One more than the edges, for the open class beyond the last; n is also the divisor below, so
    // at least one positive edge is needed.
    const std::size_t classes = n + 1;  // per side
    for (std::size_t c = classes; c-- > 0;) {
        s.colours.push_back(along(blues, static_cast<double>(c) / static_cast<double>(classes - 1)));
    }
    for (std::size_t c = 0; c < classes; ++c) {
        s.colours.push_back(along(reds, static_cast<double>(c) / static_cast<double>(classes - 1)));
    }
    return s;
}

// A diverging wind scale whose edges are given in m/s and in knots.
ColourScale diverging_wind(SpeedUnit unit, const std::vector<double>& ms, const std::vector<double>& kt) {
    return diverging(unit_text(unit), unit == SpeedUnit::knots ? kt : ms);
}

}  // namespace

Rgb rgb_hex(std::uint32_t hex) {
    return {static_cast<std::uint8_t>((hex >> 16) & 0xff), static_cast<std::uint8_t>((hex >> 8) & 0xff),
            static_cast<std::uint8_t>(hex & 0xff)};
}

// Counts the edges at or below the value, so 64 kt exactly is class 5, Category 1. NaN compares
// false with each edge and lands in the last class, so missing values have to be caught before the
// call.
std::size_t ColourScale::class_of(double value) const {
    return static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), value) - edges.begin());
}

Rgb ColourScale::colour(double value) const { return colours[class_of(value)]; }

double in_unit(double metres_per_second, SpeedUnit unit) {
    return unit == SpeedUnit::knots ? metres_per_second * kKnotsPerMs : metres_per_second;
}

const char* unit_text(SpeedUnit unit) { return unit == SpeedUnit::knots ? "kt" : "m/s"; }

ColourScale reflectivity_scale() {
    ColourScale s;
    s.title = "dBZ";
    for (int e = 5; e <= 75; e += 5) s.edges.push_back(e);
    for (std::uint32_t hex : {0xe4f6f6u, 0x04e9e7u, 0x019ff4u, 0x0300f4u, 0x02fd02u, 0x01c501u, 0x008e00u, 0xfdf802u,
                              0xe5bc00u, 0xfd9500u, 0xfd0000u, 0xd40000u, 0xbc0000u, 0xf800fdu, 0x9854c6u, 0xffc4ffu}) {
        s.colours.push_back(rgb_hex(hex));
    }
    return s;
}

ColourScale wind_speed_scale(SpeedUnit unit) {
    ColourScale s;
    s.title = unit_text(unit);
    for (double kt : {10.0, 20.0, 34.0, 50.0, 64.0, 83.0, 96.0, 113.0, 137.0}) {
        s.edges.push_back(unit == SpeedUnit::knots ? kt : kt / kKnotsPerMs);
    }
    for (std::uint32_t hex : {0xdcebf5u, 0xa6cee3u, 0x5fa2d0u, 0xb2df8au, 0x33a02cu, 0xffe34du, 0xff9f1cu, 0xe31a1cu,
                              0xb0127au, 0x5b1a8cu}) {
        s.colours.push_back(rgb_hex(hex));
    }
    // Classes 3 and 4 (34 to 64 kt) are the tropical storm, 5 to 9 the
    // hurricane's categories; in m/s their thresholds in knots beside.
    const bool kt = unit == SpeedUnit::knots;
    // The numbers count classes, not edges: class 3 starts at edges[2] and class 4 ends at
    // edges[4]. An edge added or removed above shifts them.
    s.names = {{kt ? "Tropical storm" : "Tropical storm (34 kt)", 3, 4}, {kt ? "Category 1" : "Category 1 (64 kt)", 5, 5},
               {kt ? "Category 2" : "Category 2 (83 kt)", 6, 6},         {kt ? "Category 3" : "Category 3 (96 kt)", 7, 7},
               {kt ? "Category 4" : "Category 4 (113 kt)", 8, 8},        {kt ? "Category 5" : "Category 5 (137 kt)", 9, 9}};
    return s;
}

// Each unit has its own round edges, not converted ones, so a wind can change class with the unit:
// 10 m/s opens the 10 to 20 class, but as 19.4 kt it is still below 20.
ColourScale tangential_wind_scale(SpeedUnit unit) {
    return diverging_wind(unit, {10, 20, 30, 40, 50, 60}, {20, 40, 60, 80, 100, 120});
}

ColourScale radial_wind_scale(SpeedUnit unit) { return diverging_wind(unit, {2, 5, 10, 15, 20}, {5, 10, 20, 30, 40}); }

ColourScale component_wind_scale(SpeedUnit unit) {
    return diverging_wind(unit, {5, 10, 20, 30, 40, 50}, {10, 20, 40, 60, 80, 100});
}

ColourScale vertical_wind_scale() { return diverging("m/s", {0.5, 1, 2, 5, 10}); }

ColourScale scale_for_range(double lo, double hi, const std::string& title) {
    // The negated test also catches a NaN at either end.
    if (!(lo <= hi)) lo = hi = 0.0;
    if (lo < 0.0 && hi > 0.0) {
        const double m = std::max(-lo, hi);
        const double step = tick_step(0.0, m, 5);
        std::vector<double> edges;
        // The half step lets the last edge pass m slightly and absorbs rounding in the running
        // sum: with step 10, m = 46 still gets an edge at 50, while m = 42 stops at 40.
        for (double e = step; e < m + step * 0.5 && edges.size() < 6; e += step) edges.push_back(e);
        return diverging(title, edges);
    }
    ColourScale s;
    s.title = title;
    const double step = hi > lo ? tick_step(lo, hi, 9) : 1.0;
    for (double e : ticks(lo + step * 0.5, hi, step)) s.edges.push_back(e);
    // Without ticks, one edge above lo puts a constant field in the lower of two classes.
    if (s.edges.empty()) s.edges.push_back(lo + 1.0);
    const std::vector<Rgb> stops = {rgb_hex(0x440154), rgb_hex(0x3b528b), rgb_hex(0x21918c), rgb_hex(0x5ec962),
                                    rgb_hex(0xfde725)};
    const std::size_t n = s.edges.size() + 1;
    for (std::size_t c = 0; c < n; ++c) {
        s.colours.push_back(along(stops, n > 1 ? static_cast<double>(c) / static_cast<double>(n - 1) : 0.0));
    }
    return s;
}

}  // namespace radar::quicklook
